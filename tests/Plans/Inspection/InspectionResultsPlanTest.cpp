// The results plan: which rows of a filled point table become results, their signed deviations and classes,
// runs that replace earlier results, a table that cannot be read, and the circle tasks of shared labels.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "Plans/Inspection/InspectionResultsTable.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "tests/Plans/Inspection/InspectionResultsFixture.h"

namespace {

using namespace inspection_test;

// Checks the way from the text of a filled point table to stored results, at two levels. The first
// tests call the row parser and the line walker directly and need no database. The others write a
// table through the fixture, run the plan on it and read back the results, the log or the circle
// tasks. This shared row tail holds start (10, 20, 14), end (10, 20, 5), measured point (10, 20,
// 5.5) and four further numbers, 13 items that follow the row number and the name.
const std::string kNumbers = " 10 20 14 10 20 5 10 20 5.5 0 0 0 0";

// A row is taken from 15 items on: number, name, nine coordinates and four more numbers. A
// sixteenth item is the label, and what follows it is ignored.
TEST(InspectionResultsTableTest, TakesFilledRowsOnly) {
  struct Case {
    std::string line;
    bool taken;
    std::string name, label;
  };
  // The 77 blanks stand where the measured values would be, so the label comes right after the end
  // point as the ninth item.
  const std::string unfilled = "1       MP1    10         20         14         10         20         5         " +
                               std::string(77, ' ') + "C1\r";
  const Case cases[] = {
      {"0       DIR    2\r", false, "", ""},
      {unfilled, false, "", ""},                               // as the CNC-file plan wrote it: 9 items
      {"1 MP1" + kNumbers + "\r", true, "MP1", ""},            // 15 items: no label
      {"2 MP4" + kNumbers + " C1\r", true, "MP4", "C1"},       // 16 items
      {"3 MP5" + kNumbers + " two words\r", true, "MP5", "two"},  // the scan splits at white space
      {"0 MP1" + kNumbers, false, "", ""},                     // row number 0
      {"-3 MP1" + kNumbers, false, "", ""},
      {" 1 MP1" + kNumbers, false, "", ""},                    // starts with a space
      {"BEGIN part.tab\r", false, "", ""},
      {"[END]\r", false, "", ""},
      {"", false, "", ""},
      {"1 MP1 10 20 14 10 20 5 10 20 5.5 0 0 0", false, "", ""},  // truncated: 14 items
      {"1 MP1 10 20 14 10 20 5 abc 20 5.5 0 0 0 0", false, "", ""},
      {"1 MP1 10 20 14 10 20 5 nan 20 5.5 0 0 0 0", false, "", ""},
      {"1 MP1 10 20 14 10 20 5 inf 20 5.5 0 0 0 0", false, "", ""},
      {"1 MP1 10 20 14 10 20 5 1e999 20 5.5 0 0 0 0", false, "", ""},
      {"1 MP1 10 20 14 10 20 5 1e39 20 5.5 0 0 0 0", false, "", ""},  // beyond single precision
      {"1 MP1 10 20 14 10 20 5 10,5 20 5.5 0 0 0 0", false, "", ""},  // not the kernel's separator
      {"99999999999 MP1" + kNumbers, false, "", ""},
      {"1x MP1" + kNumbers, false, "", ""},
      {"7 MP1" + kNumbers + " L extra tokens ignored", true, "MP1", "L"},
  };
  for (const Case& c : cases) {
    CInspectionResultRow row;
    ASSERT_EQ(ParseInspectionResultRow(c.line, row), c.taken) << c.line;
    // A refused line is judged by the return value alone; the contents of its row are not checked.
    if (!c.taken) continue;
    EXPECT_EQ(row.name, c.name) << c.line;
    EXPECT_EQ(row.label, c.label) << c.line;
    EXPECT_EQ(row.start, CVector3f(10, 20, 14));
    EXPECT_EQ(row.end, CVector3f(10, 20, 5));
    // 5.5 is exact in single precision, so comparing for equality holds.
    EXPECT_EQ(row.measured, CVector3f(10, 20, 5.5f));
  }
}

// Five numbered or overlong lines lie between the first and the last marker, and three of them
// must come out as rows: MP1, MP3 and MP4.
TEST(InspectionResultsTableTest, BadLinesLoseNothingAroundThem) {
  std::string table = "BEGIN part.tab\r\n1 MP1" + kNumbers + " A\r\n";
  table += std::string(1000000, '7') + "\r\n";                // one line of a million digits
  // The zero byte is added as a string of length one, because inside a plain literal it would end
  // the text there.
  table += "2 MP2 1 2 3" + std::string(1, '\0') + " 4 5 6 7 8 9 0 0 0 0\r\n";
  table += "3 MP3" + kNumbers + " " + std::string(5000, 'x') + "\r\n";  // the label beyond the first 1023 characters
  // The last line has no line break, so the walker must also cope with a table that ends in the
  // middle of a line.
  table += "4 MP4" + kNumbers + "\r\n[END]";
  std::vector<CInspectionResultRow> rows;
  ForEachInspectionResultRow(table, [&](const CInspectionResultRow& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "A");
  EXPECT_EQ(rows[1].name, "MP3");
  // The row is kept with the part of the label that fits, and the rest of the long line must not
  // turn up as a row of its own.
  EXPECT_LT(rows[1].label.size(), 1023u);
  EXPECT_EQ(rows[2].number, 4);
}

TEST_F(InspectionResultsTest, MakesOneResultPerFilledRowWithItsClass) {
  const CVector3f s(0, 0, 14), e(0, 0, 5);
  const std::string table = "BEGIN part.tab\r\n; header\r\n0       DIR    2\r\n" +
                            FilledRow(1, "MP1", s, e, e, "") +  // on the surface
                            "2       MP3    0          0          14         0          0          5\r\n" +
                            FilledRow(3, "MP4", s, e, {0, 0, 4.98f}, "C1") +  // inside the material
                            FilledRow(4, "MP5", s, e, {0, 0, 5.2f}, "") + "[END]\r\n";
  const CEntityKey plan = ResultsPlan(&table);
  ASSERT_TRUE(Run(plan)) << Log();
  const auto results = Results(plan);
  // Four rows are numbered from 1, but MP3 has no measured point and gives no result.
  ASSERT_EQ(results.size(), 3u);
  struct Expected {
    const char* name;
    const char* label;
    double deviation;
    bool oversize, inTolerance;
  };
  // The deviation is measured against the end point and is positive towards the start: 4.98 - 5 =
  // -0.02 and 5.2 - 5 = 0.2. The class depends on the side as well as the size, as -0.02 is
  // already out of tolerance here while the display test counts +0.05 as within it.
  const Expected expected[] = {{"MP1", "", 0.0, true, true},  // deviation 0 is oversize and in tolerance
                               {"MP4", "C1", -0.02, false, false},
                               {"MP5", "", 0.2, true, false}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].name, expected[i].name);
    EXPECT_EQ(results[i].label, expected[i].label);
    EXPECT_NEAR(results[i].deviation, expected[i].deviation, 1e-6) << i;
    EXPECT_EQ(results[i].oversize, expected[i].oversize) << i;
    EXPECT_EQ(results[i].inTolerance, expected[i].inTolerance) << i;
  }
}

// The calibration vector shifts the end point along the axes and the offset shifts it towards the
// start, here straight up: x = 0 + 0.5 and z = 5 + 0.01 + 0.05 = 5.06. The sideways shift counts
// in the deviation too, which makes it about 0.5016 and not 0.04.
TEST_F(InspectionResultsTest, CalibrationAndOffsetMoveTheNominalPoint) {
  const std::string table = FilledRow(1, "MP1", {0, 0, 14}, {0, 0, 5}, {0, 0, 5.1f}, "");
  const CEntityKey plan = ResultsPlan(&table);
  SetParameter(plan, ParameterId::InspectionResultsCalibrationVectorZ, u"0.01");
  SetParameter(plan, ParameterId::InspectionResultsCalibrationVectorX, u"0.5");
  SetParameter(plan, ParameterId::InspectionOffset, u"0.05");
  ASSERT_TRUE(Run(plan)) << Log();
  const auto results = Results(plan);
  ASSERT_EQ(results.size(), 1u);
  // Nominal (0.5, 0, 5.06) against the measured (0, 0, 5.1): the distance, on the start side.
  EXPECT_NEAR(results[0].deviation, std::sqrt(0.25 + 0.04 * 0.04), 1e-6);
  EXPECT_NEAR(results[0].correctedEnd.x, 0.5, 1e-6);
  EXPECT_NEAR(results[0].correctedEnd.z, 5.06, 1e-6);
}

TEST_F(InspectionResultsTest, RunningAgainReplacesTheResults) {
  std::string table;
  // All three rows share the label T, so they also form one circle task.
  for (int i = 1; i <= 3; ++i) table += FilledRow(i, "MP" + std::to_string(i), {0, 0, 9}, {float(i), 0, 0}, {float(i), 0, 0}, "T");
  const CEntityKey plan = ResultsPlan(&table);
  ASSERT_TRUE(Run(plan));
  ASSERT_TRUE(Run(plan));
  EXPECT_EQ(Members(plan).GetCount(), 3);
  // This evaluator is not executed, so the circle tasks must come from the results stored by the
  // runs before.
  EvaInspectionResultsPlan evaluator(&db, plan);
  EvaInspectionResultsPlan::CircleTasks tasks;
  evaluator.GetCircleTasks(tasks);
  // One entry per result; results left over from the first run would make it six.
  EXPECT_EQ(tasks.size(), 3u);
}

TEST_F(InspectionResultsTest, TableThatCannotBeReadFailsAndLeavesNoResults) {
  const std::string table = FilledRow(1, "MP1", {0, 0, 9}, {0, 0, 0}, {0, 0, 0}, "");
  const CEntityKey plan = ResultsPlan(&table, "gone.tab");
  // The first run has to leave a result behind, otherwise the empty collection after the failed
  // run would prove nothing.
  ASSERT_TRUE(Run(plan));
  ASSERT_EQ(Members(plan).GetCount(), 1);
  std::filesystem::remove(folder / "gone.tab");
  EXPECT_FALSE(Run(plan));
  EXPECT_EQ(Members(plan).GetCount(), 0);
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().severity, LogSeverity::Error);
  EXPECT_NE(lines.back().text.ToUtf8().find("Could not find file " + (folder / "gone.tab").string()), std::string::npos);
}

// A table with no measured row the plan can read, or one that is no table file at all, fails the plan with the
// reason in the log instead of making no results in silence.
TEST_F(InspectionResultsTest, TablesWithoutAReadableMeasuredRowAreRefusedWithTheReason) {
  // Both rows have the full 15 items and fail only on the measured x, so they count as measured
  // rows that cannot be read.
  const std::string bad = "1 MP1 10 20 14 10 20 5 nan 20 5.5 0 0 0 0\r\n2 MP2 10 20 14 10 20 5 inf 20 5.5 0 0 0 0\r\n";
  std::string binary;
  // The bytes follow from the index, so each run sees the same data. As the factor is odd, every
  // 256 bytes in a row hold each byte value once, zero bytes and line breaks included.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xff);
  const struct {
    const char* name;
    std::string table;
    const char* reason;
  } cases[] = {
      {"non-numbers", "BEGIN part.tab\r\n" + bad + "[END]\r\n", "holds no row of a point table the plan can read"},
      {"binary", binary, "holds no row of a point table the plan can read"},
      {"empty", "", "holds no row of a point table the plan can read"},
      {"blank rows", "\r\n\r\n\r\n", "holds no row of a point table the plan can read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey plan = ResultsPlan(&c.table);
    EXPECT_FALSE(Run(plan));
    EXPECT_EQ(Members(plan).GetCount(), 0);
    const auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // The reason must be the last line logged, so nothing may be logged after it.
    EXPECT_EQ(lines.back().severity, LogSeverity::Error);
    EXPECT_NE(lines.back().text.ToUtf8().find(c.reason), std::string::npos) << lines.back().text.ToUtf8();
  }
  // A table the control has not filled yet makes no results, and is no failure.
  const std::string unfilled = "BEGIN part.tab\r\n1       MP1    10         20         14         10         20         5\r\n[END]\r\n";
  const CEntityKey waiting = ResultsPlan(&unfilled);
  // The difference from the cases above is that this row is recognised as a point table row that
  // has no measured point yet, so the run succeeds with zero results.
  EXPECT_TRUE(Run(waiting)) << Log();
  EXPECT_EQ(Members(waiting).GetCount(), 0);
  // Beside good rows, an unreadable measured row is left out with a warning naming its line.
  const std::string mixed = FilledRow(1, "MP1", {0, 0, 9}, {0, 0, 0}, {0, 0, 0}, "") + bad;
  const CEntityKey plan = ResultsPlan(&mixed);
  ASSERT_TRUE(Run(plan)) << Log();
  EXPECT_EQ(Members(plan).GetCount(), 1);
  EXPECT_NE(Log().find("line 2 is a measured row whose numbers cannot be read"), std::string::npos) << Log();
}

// Reading a pipe without a writer would block and reading /dev/zero would not end, so the plan has
// to refuse these paths by their file type before it reads. Otherwise this test would hang instead
// of failing.
TEST_F(InspectionResultsTest, AFolderAPipeOrAnEndlessDeviceIsNoTable) {
  const std::string fifo = (folder / "table.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "table.dir");
  for (const std::string& path : {fifo, (folder / "table.dir").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const std::string table = FilledRow(1, "MP1", {0, 0, 9}, {0, 0, 0}, {0, 0, 0}, "");
    const CEntityKey plan = ResultsPlan(&table);
    // The plan first points at a readable table and is then redirected, so the path alone causes
    // the refusal. The inner quotes make the path a text expression.
    SetParameter(plan, ParameterId::InspectionResultsFileName, CString::FromUtf8("\"" + path + "\""));
    EXPECT_FALSE(Run(plan));
    EXPECT_EQ(Members(plan).GetCount(), 0);
    EXPECT_NE(Log().find(path + " is not a regular file"), std::string::npos) << Log();
  }
}

// Label A occurs at positions 0, 2 and 5 and forms a task. B occurs twice, which is too few, and
// the row without a label belongs to no task.
TEST_F(InspectionResultsTest, CircleTasksHoldLabelsOfThreeOrMoreResults) {
  std::string table;
  const char* labels[] = {"A", "B", "A", "", "B", "A"};
  // The points (i, i * i) lie on a parabola, where no three are in line, so a circle through those
  // of A exists: (0, 0), (2, 4) and (5, 25).
  for (int i = 0; i < 6; ++i)
    table += FilledRow(i + 1, "MP", {0, 0, 9}, {float(i), float(i * i), 0}, {float(i), float(i * i), 0}, labels[i]);
  const CEntityKey plan = ResultsPlan(&table);
  EvaInspectionResultsPlan evaluator(&db, plan);
  ASSERT_TRUE(evaluator.Execute(nullptr));
  EvaInspectionResultsPlan::CircleTasks tasks;
  evaluator.GetCircleTasks(tasks);
  std::vector<int> positions;
  for (const auto& [label, position] : tasks) {
    EXPECT_EQ(label, CString(u"A"));
    positions.push_back(position);
  }
  // Positions count from zero over the results, and the comparison also fixes their ascending
  // order.
  EXPECT_EQ(positions, (std::vector<int>{0, 2, 5}));

  CCircleTaskFit fit;
  EXPECT_TRUE(evaluator.ComputeCircleTask(u"A", fit));
  // B has two results, so the fit is refused. The log is read after this call, which makes the
  // warning its last line.
  EXPECT_FALSE(evaluator.ComputeCircleTask(u"B", fit));
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().severity, LogSeverity::Warning);
  EXPECT_NE(lines.back().text.ToUtf8().find("Circle task requires 3 or more inspection vectors"), std::string::npos);
}

}  // namespace
