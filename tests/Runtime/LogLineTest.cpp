/*
 * Checks that a log line is gathered piece by piece in a CLogFilePtr and delivered whole when that
 * object is destroyed. The line reaches its sink through the database it was given, or through the
 * calling thread's database when none was named, and the sink passes it to the attached receiver,
 * here a collector. Tests therefore close a line's scope, or end the statement that made it,
 * before they read the collector.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogOncePerPlan.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace {

class LogLine : public ::testing::Test {
protected:
  LogLine() {
    database.SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
    database.GetLogSink()->AttachReceiver(&collector);
  }
  ~LogLine() override { database.GetLogSink()->DetachReceiver(); }

  // Expects exactly one line since the last Clear; with none it returns an empty string, so the
  // test fails without reading past the end.
  std::string OnlyLine() const {
    const auto lines = collector.Lines();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.front().text.ToUtf8();
  }

  CLogLineCollector collector;
  CThreadDatabaseBase database;
};

TEST_F(LogLine, PrefixFollowsSeverityAndSeverityTravelsUnchanged) {
  struct Row {
    int severity;
    const char* prefix;
  };
  // The low values 1, 2 and 3 choose the word, and the added 0x8000000 does not change that. Any
  // other value here leaves just the colon and space, and the receiver still gets the number as it
  // was passed.
  const Row rows[] = {
      {1, "information: "}, {2, "warning: "}, {3, "error: "},
      {0x8000001, "information: "}, {0x8000002, "warning: "}, {0x8000003, "error: "},
      {7, ": "}, {0, ": "}, {-1, ": "},
  };
  for (const Row& row : rows) {
    collector.Clear();
    { CLogFilePtr line(row.severity, &database); }
    const auto lines = collector.Lines();
    ASSERT_EQ(lines.size(), 1u) << row.severity;
    EXPECT_EQ(lines[0].severity, row.severity);
    EXPECT_EQ(lines[0].text.ToUtf8(), std::string(row.prefix) + "\n") << row.severity;
  }
}

TEST_F(LogLine, ValuesAreAppendedInTheirForms) {
  struct Row {
    std::function<void(CLogFilePtr&)> append;
    const char* text;
  };
  // A null text adds nothing. Hexadecimal shows a negative int as its 32-bit pattern, so -1 is
  // $FFFFFFFF. 1e-16 comes out as 0, and a float is written to float precision, so 0.1f does not
  // show the digits it gains as a double.
  const Row rows[] = {
      {[](CLogFilePtr& l) { l.AppendText(u"plan"); }, "plan"},
      {[](CLogFilePtr& l) { l.AppendText(nullptr); }, ""},
      {[](CLogFilePtr& l) { l.AppendString(CString(u"Z-level")); }, "Z-level"},
      {[](CLogFilePtr& l) { l.AppendInt(-42); }, "-42"},
      {[](CLogFilePtr& l) { l.AppendUnsigned(4000000000u); }, "4000000000"},
      {[](CLogFilePtr& l) { l.AppendLong(-5000000000LL); }, "-5000000000"},
      {[](CLogFilePtr& l) { l.AppendUnsignedLong(18000000000000000000ULL); }, "18000000000000000000"},
      {[](CLogFilePtr& l) { l.AppendHex(255); }, "$FF"},
      {[](CLogFilePtr& l) { l.AppendHex(-1); }, "$FFFFFFFF"},
      {[](CLogFilePtr& l) { l.AppendDouble(0.5); }, "0.5"},
      {[](CLogFilePtr& l) { l.AppendDouble(-1.25); }, "-1.25"},
      {[](CLogFilePtr& l) { l.AppendDouble(1e-16); }, "0"},
      {[](CLogFilePtr& l) { l.AppendFloat(2.0f); }, "2"},
      {[](CLogFilePtr& l) { l.AppendFloat(0.1f); }, "0.1"},
  };
  for (const Row& row : rows) {
    collector.Clear();
    {
      CLogFilePtr line(LogSeverity::Information, &database);
      row.append(line);
    }
    EXPECT_EQ(OnlyLine(), std::string("information: ") + row.text + "\n");
  }
}

TEST_F(LogLine, AppendsChainIntoOneLine) {
  // The temporary lives to the end of the full statement, so the line is delivered at the
  // semicolon with both pieces in it.
  CLogFilePtr(LogSeverity::Warning, &database).AppendText(u"Pass ").AppendInt(3);
  const auto lines = collector.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 2);
  EXPECT_EQ(lines[0].text.ToUtf8(), "warning: Pass 3\n");
}

TEST_F(LogLine, LinesWithNobodyListeningAreDropped) {
  CThreadDatabaseBase withoutSink;
  // Without a database, or with one that has no sink, the line is inert, and appending to it must
  // still work and chain.
  CLogFilePtr noDatabase(LogSeverity::Error, nullptr);
  CLogFilePtr noSink(LogSeverity::Error, &withoutSink);
  EXPECT_TRUE(noDatabase.IsInert());
  EXPECT_TRUE(noSink.IsInert());
  noDatabase.AppendText(u"x").AppendInt(1).AppendDouble(2.0);
  noSink.AppendString(CString(u"y")).AppendHex(3);

  // The fixture's destructor detaches once more after this, so detaching twice has to be harmless.
  database.GetLogSink()->DetachReceiver();
  { CLogFilePtr(LogSeverity::Error, &database).AppendText(u"unseen"); }
  EXPECT_EQ(collector.Count(), 0u);
}

// Each line keeps its own text, and delivery follows destruction, so the inner line arrives first
// although the outer one was started earlier.
TEST_F(LogLine, LineStartedInsideAnotherOnTheSameThreadKeepsBoth) {
  {
    CLogFilePtr outer(LogSeverity::Information, &database);
    outer.AppendText(u"outer ");
    { CLogFilePtr(LogSeverity::Warning, &database).AppendText(u"inner"); }
    outer.AppendText(u"end");
  }
  const auto lines = collector.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.ToUtf8(), "warning: inner\n");
  EXPECT_EQ(lines[1].text.ToUtf8(), "information: outer end\n");
}

TEST_F(LogLine, ThreadDatabaseIsPerThreadAndUsedByDefault) {
  EXPECT_EQ(GetThreadDatabase(), nullptr);
  {
    const CThreadDatabaseScope scope(&database);
    EXPECT_EQ(GetThreadDatabase(), &database);
    // Starts out non-null, so finding null afterwards proves that the other thread ran and saw an
    // empty slot of its own.
    CThreadDatabaseBase* seenElsewhere = &database;
    std::thread([&] { seenElsewhere = GetThreadDatabase(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    CLogFilePtr(LogSeverity::Error).AppendText(u"via slot");
  }
  EXPECT_EQ(GetThreadDatabase(), nullptr);
  EXPECT_EQ(OnlyLine(), "error: via slot\n");
}

TEST_F(LogLine, ConcurrentLinesArriveWholeAndSeparate) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // The slot belongs to the thread, so every worker has to set it for itself.
      const CThreadDatabaseScope scope(&database);
      for (int i = 0; i < kLinesEach; ++i)
        CLogFilePtr(LogSeverity::Information).AppendText(u"thread ").AppendInt(t).AppendText(u" line ").AppendInt(i);
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = collector.Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
  // The 8 * 250 = 2000 texts all differ by thread and number, so a set of equal size shows that
  // none came twice.
  std::set<std::string> distinct;
  for (const auto& line : lines) distinct.insert(line.text.ToUtf8());
  ASSERT_EQ(distinct.size(), lines.size());
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kLinesEach; i += 61)
      EXPECT_TRUE(distinct.count("information: thread " + std::to_string(t) + " line " + std::to_string(i) + "\n"));
}

// A line said over and over in a plan's run comes once when the outermost run ends, with its count and the plan;
// one said once comes as it was; outside a run each comes at once, as many times as it was said.
TEST_F(LogLine, RepeatedLinesAreSaidOncePerPlanWithTheirCount) {
  // No tally is open, so a count of 2 gives two lines at once.
  LogOncePerPlan(LogSeverity::Warning, u"Edge found.", u"Edge found.", 2, &database);
  EXPECT_EQ(collector.Lines().size(), 2u);
  collector.Clear();
  CLogSink& sink = *database.GetLogSink();
  // Tallies nest. The inner end only steps out and its plan 5136 appears nowhere; the outer end
  // delivers everything under plan 5124.
  sink.BeginTally();
  sink.BeginTally();
  for (int i = 0; i < 3; ++i) LogOncePerPlan(LogSeverity::Warning, u"Kink.", u"Kink.  0.5", 1, &database);
  LogOncePerPlan(LogSeverity::Warning, u"Edge found.", u"Edge found.", 4, &database);
  // Same key as the warning but another severity, so it is counted apart and stays a single line.
  LogOncePerPlan(LogSeverity::Information, u"Kink.", u"Kink.  0.25", 1, &database);
  LogOncePerPlan(LogSeverity::Warning, u"Once.", u"Once.  7", 1, &database);
  sink.EndTally(5136, u"Rest Area Detection Plan");
  EXPECT_TRUE(collector.Lines().empty());
  sink.EndTally(5124, u"Raster Passes Plan");
  std::vector<std::string> lines;
  for (const auto& line : collector.Lines()) lines.push_back(line.text.ToUtf8());
  // Lines come in the order they were first said. Repeated ones show the short key with the summed
  // count, three calls of 1 or one call of 4, while a single one shows its full text.
  EXPECT_EQ(lines, (std::vector<std::string>{"warning: Kink. (3 times in plan 5124 Raster Passes Plan)\n",
                                             "warning: Edge found. (4 times in plan 5124 Raster Passes Plan)\n",
                                             "information: Kink.  0.25\n", "warning: Once.  7\n"}));
  collector.Clear();
  LogOncePerPlan(LogSeverity::Warning, u"Kink.", u"Kink.  0.5", 1, &database);
  EXPECT_EQ(OnlyLine(), "warning: Kink.  0.5\n");
}

// This sink writes by itself and needs no attached receiver. Pieces are joined without a
// separator, so "6" and 0.25 read as 60.25.
TEST(LogSinkStderr, WritesEachLineToStandardError) {
  CThreadDatabaseBase database;
  database.SetLogSink(MakeStderrLogSink());
  ::testing::internal::CaptureStderr();
  CLogFilePtr(LogSeverity::Warning, &database).AppendText(u"Werkzeug \u00d8 6").AppendDouble(0.25);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: Werkzeug \xc3\x98 60.25\n");
}

}  // namespace
