/*
 * Checks the kernel's C entry point, its settings, the performance summary and the stream that
 * turns toolpath fragments into callback codes and payloads. The stream tests feed scripted
 * fragments to a CResultStream whose callback, Record, appends every code with a copy of its
 * payload to one shared list. They then compare the order of codes and copy single payloads back
 * out of the stored bytes. Because that list outlives each test, a test has to clear it before it
 * sends anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Entry/PerformanceSummary.h"
#include "Entry/ResultStream.h"
#include "Geometry/Quaternion.h"
#include "Runtime/KernelSettings.h"

namespace {

// Each entry holds a code and its payload's bytes. The bytes are copied during the callback, so a
// test can look at them after the stream has sent more.
std::vector<std::pair<int, std::vector<unsigned char>>> received;

// Gives each code that carries data its payload size in bytes. The tests copy whole payload
// structs out of the stored vectors, so a size smaller than its struct would make them read past
// the end. Other codes, and null payloads, are stored with no bytes.
void Record(int code, void* payload) {
  std::size_t size = 0;
  switch (code) {
    case 100: size = 8; break;
    case 900: size = 24; break;
    case 1000: size = 104; break;
    case 400: size = 28; break;
    case 500: size = 108; break;
    default: break;
  }
  const auto* bytes = static_cast<const unsigned char*>(payload);
  received.emplace_back(code, std::vector<unsigned char>(bytes, bytes + (payload ? size : 0)));
}

// Reduces the recording to its codes, so that one comparison checks the number, kind and order of
// callbacks.
std::vector<int> Codes() {
  std::vector<int> codes;
  for (const auto& [code, payload] : received) codes.push_back(code);
  return codes;
}

// Without a callback there is nobody to tell, so the call just returns. With one, a null path is
// answered by a single code 100 whose status is 103.
TEST(Entry, NullPathGivesOneNoPathStatusAndNullCallbackNothing) {
  received.clear();
  entry(nullptr, nullptr);
  EXPECT_TRUE(received.empty());
  entry(nullptr, Record);
  ASSERT_EQ(received.size(), 1u);
  StatusPayload status;
  std::memcpy(&status, received[0].second.data(), sizeof status);
  EXPECT_EQ(received[0].first, 100);
  EXPECT_EQ(status.value, 0);
  EXPECT_EQ(status.status, 103);
}

TEST(Entry, ResultRolesAndFeedTypes) {
  EXPECT_EQ(ResultRoleOfPlanType(5157), ResultRole::Boundaries);
  EXPECT_EQ(ResultRoleOfPlanType(5163), ResultRole::LinkedToolpath);
  EXPECT_EQ(ResultRoleOfPlanType(5150), ResultRole::Other);  // a linking plan of another role
  EXPECT_EQ(ResultRoleOfPlanType(1), ResultRole::Other);
  // Classes 0 to 3 pass through unchanged and anything outside that range becomes 2, the value the
  // scripted fragments below get for their class of -1.
  for (int moveClass : {0, 1, 2, 3}) EXPECT_EQ(MoveClassToFeedType(moveClass), moveClass);
  for (int moveClass : {-1, 4, 100}) EXPECT_EQ(MoveClassToFeedType(moveClass), 2);
}

TEST(Entry, OnlyAWholeShorterPollIntervalIsTakenFromTheEnvironment) {
  // Accepted values are whole numbers from 1 up to just under the default of 2000. Zero,
  // negatives, longer intervals, trailing letters as in "12x", empty text and an unset variable
  // all give 2000.
  const std::pair<const char*, long> cases[] = {{nullptr, 2000}, {"1", 1},    {"150", 150},  {"0", 2000},
                                                {"-5", 2000},    {"2000", 2000}, {"9000", 2000}, {"12x", 2000},
                                                {"", 2000},      {"fast", 2000}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(EntryOptionsFromEnvironment(text).pollInterval.count(), expected) << (text ? text : "(unset)");
}

TEST(KernelSettingsTest, ProductionStoreGivesTheDefaultsAndRefusesWrites) {
  KernelSettings& settings = KernelSettings::Get();
  EXPECT_EQ(settings.GetTokenBufferSize(), 1024);
  EXPECT_EQ(settings.GetMaxMRUCutters(), 20);
  EXPECT_EQ(settings.GetMaxMRUDrillingTools(), 20);
  EXPECT_TRUE(settings.GetRestrainNegativeThickness());
  EXPECT_FALSE(settings.GetAutoSaveAsDefaults());
  EXPECT_FALSE(settings.GetDrawSurfaceNormals());
  // The colour has its top bit set, so it is cast to the signed type the getter is compared in;
  // without the cast the comparison would mix signed and unsigned.
  EXPECT_EQ(settings.GetEntityDefaultColor(), static_cast<std::int32_t>(0xffe68034u));
  EXPECT_EQ(settings.GetEntityColor(5087, 0), settings.GetEntityDefaultColor());  // not the overlay colour
  EXPECT_EQ(settings.GetEntityColorCount(5087), 1);
  EXPECT_TRUE(settings.GetDefaultPlanDefaults().IsEmpty());
  EXPECT_EQ(settings.GetAxesDepth(), 2);
  EXPECT_EQ(settings.GetRulerLength(), 20.0);
  EXPECT_EQ(settings.GetMacroSearchPath().str().front(), u';');
  EXPECT_FALSE(settings.WriteInt(SettingsRoot::Maker, u"6.0\\Settings", u"Token Buffer Size", 5));
  EXPECT_FALSE(settings.DeleteSubKey(SettingsRoot::Maker, u"6.0\\Settings"));
  // Read again after the refused write of 5 to show that the value did not change.
  EXPECT_EQ(settings.GetTokenBufferSize(), 1024);
  EXPECT_EQ(settings.GetTemporaryFilesFolder().str().back(), u'/');
}

// Uses a settings object of its own over an in-memory store, so the writes succeed here and do not
// touch the shared instance. A style of 2 is returned as stored, while 7 is out of range and reads
// as 0. A temporary folder that does not exist is passed over for another path ending in a slash.
TEST(KernelSettingsTest, StoredValuesAreReadAndOutOfRangeStylesFallBack) {
  auto backend = std::make_shared<CMapSettingsBackend>();
  KernelSettings settings(backend);
  EXPECT_TRUE(settings.WriteInt(SettingsRoot::Host, u"6.0\\Options\\Graphics", u"HolesRenderStyle", 2));
  EXPECT_EQ(settings.GetHolesRenderStyle(), 2);
  EXPECT_TRUE(settings.WriteInt(SettingsRoot::Host, u"6.0\\Options\\Graphics", u"HolesRenderStyle", 7));
  EXPECT_EQ(settings.GetHolesRenderStyle(), 0);
  EXPECT_TRUE(settings.WriteString(SettingsRoot::Host, u"6.0\\Settings", u"TemporaryFilesFolder", u"/no/such/folder"));
  EXPECT_EQ(settings.GetTemporaryFilesFolder().str().back(), u'/');
  EXPECT_NE(settings.GetTemporaryFilesFolder(), CString(u"/no/such/folder/"));
}

TEST(PerformanceSummaryTest, ColumnsRoundingAndMemoryText) {
  // Times are counted in units of 100 ns, so 2,000,000 is 0.2 s. Any such fraction counts as a
  // full second, while exactly zero stays 0.
  EXPECT_EQ(CPerformanceSummary::RoundedSeconds(2'000'000), 1);  // 0.2 s
  EXPECT_EQ(CPerformanceSummary::RoundedSeconds(0), 0);
  EXPECT_EQ(CPerformanceSummary::MemoryText(2 * 1048576), CString(u"2"));
  // 1572864 is 1.5 times 1048576; a whole number of megabytes, as above, is written without
  // decimals.
  EXPECT_EQ(CPerformanceSummary::MemoryText(1572864), CString(u"1.5"));
  const CString line = CPerformanceSummary::FormatLine(u"Plan Name", u"State", u"Time(sec)", u"Memory(Mb)");
  // The four columns take 50, 10, 10 and 12 characters, 82 together, which is also the length of
  // the dashed separator in the written file.
  EXPECT_EQ(line.GetLength(), 50 + 10 + 10 + 12 + 2);
}

TEST(PerformanceSummaryTest, FileIsUtf16LittleEndianWithoutByteOrderMark) {
  const std::string path = ::testing::TempDir() + "summary.txt";
  CPerformanceSummary summary;
  summary.Arm(path);
  summary.AddLine(u"Bounding Box 1", PlanState::Completed, 2'000'000, 1572864);
  // std::tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so 126, 11, 15
  // and 2 stand for Tuesday 15 December 2026. The zeroed time fields give 00:00:00.
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 15;
  when.tm_wday = 2;
  ASSERT_TRUE(summary.Write(when));
  // Writing disarms the summary, so it has to be armed again before another one.
  EXPECT_FALSE(summary.IsArmed());
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::u16string text;
  // Joins each pair of bytes with the low one first. Going through unsigned char keeps bytes of
  // 0x80 and above from being sign-extended into the high half.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  const std::u16string separator = std::u16string(82, u'-') + u"\r\n";
  // The text starts straight with the two line breaks; a byte order mark would sit at index 0 and
  // fail this.
  EXPECT_EQ(text.substr(0, 4), u"\r\n\r\n");
  EXPECT_EQ(text.substr(4, separator.size()), separator);
  EXPECT_NE(text.find(u"Performance macro summary created on Tuesday 15 December 2026 at 00:00:00\r\n"), std::u16string::npos);
  const std::u16string planLine = CPerformanceSummary::FormatLine(u"Bounding Box 1", u"Completed", u"1", u"1.5").str();
  EXPECT_NE(text.find(planLine), std::u16string::npos);
  EXPECT_NE(text.find(u"Total time (sec): 1\r\n" + separator), std::u16string::npos);
}

TEST(PerformanceSummaryTest, BareNameGoesIntoTheProjectFolderAndAMissingReportProgramLeavesNoReport) {
  CPerformanceSummary summary;
  // A name without a folder is joined to the project folder, while a path that has one is kept as
  // given.
  summary.ArmFile(u"perf.txt", u"/projects/part/");
  EXPECT_EQ(summary.GetPath(), "/projects/part/perf.txt");
  summary.ArmFile(u"/elsewhere/perf.txt", u"/projects/part/");
  EXPECT_EQ(summary.GetPath(), "/elsewhere/perf.txt");

  const std::string folder = ::testing::TempDir();
  // The report path is set even though the program cannot be run, and the summary must still be
  // written afterwards.
  summary.MakeSystemReport(CString::FromUtf8(folder), "no-such-system-information-program");
  EXPECT_FALSE(summary.GetSystemReportPath().empty());
  summary.Arm(folder + "summary-without-report.txt");
  ASSERT_TRUE(summary.Write());
  std::ifstream file(folder + "summary-without-report.txt", std::ios::binary);
  char start[8] = {};
  file.read(start, sizeof start);
  // The length is given explicitly because the expected UTF-16 bytes contain zeros, at the first
  // of which a plain C string would end.
  EXPECT_EQ(std::string(start, 8), std::string("\r\0\n\0\r\0\n\0", 8));
}

// One arc and the normal expected for it; the name becomes the suffix of the generated test's
// name.
struct NormalCase {
  const char* name;
  CStreamMove move;
  CStreamPoint normal;
};

class ArcNormals : public ::testing::TestWithParam<NormalCase> {};

TEST_P(ArcNormals, FollowThePlaneAndTheDirection) {
  const CStreamPoint normal = ArcNormal(GetParam().move);
  EXPECT_DOUBLE_EQ(normal.x, GetParam().normal.x);
  EXPECT_DOUBLE_EQ(normal.y, GetParam().normal.y);
  EXPECT_DOUBLE_EQ(normal.z, GetParam().normal.z);
}

// Sets only the flags and the plane direction, leaving the points at their defaults, so the
// expected normals must follow from these alone. With direction (1, 0), a vertical anticlockwise
// arc gives +y, and clockwise flips the sign.
CStreamMove Arc(bool vertical, bool clockwise) {
  CStreamMove move;
  move.straight = false;
  move.verticalArc = vertical;
  move.clockwise = clockwise;
  move.planeDirectionX = 1;
  move.planeDirectionY = 0;
  return move;
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcNormals,
    ::testing::Values(NormalCase{"PlanarAnticlockwise", Arc(false, false), {0, 0, 1}},
                      NormalCase{"PlanarClockwise", Arc(false, true), {0, 0, -1}},
                      // A half circle in the plane y = const still has its plane's normal.
                      NormalCase{"VerticalAnticlockwise", Arc(true, false), {0, 1, 0}},
                      NormalCase{"VerticalClockwise", Arc(true, true), {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hands out a fixed list of moves in order. The position is never rewound, so an object can be
// sent once only; a second pass would find no moves.
class ScriptedFragment final : public CStreamFragment {
public:
  explicit ScriptedFragment(std::vector<CStreamMove> moves, bool rapidBreak = false, bool horizontal = true)
      : moves_(std::move(moves)), rapidBreak_(rapidBreak), horizontal_(horizontal) {}
  bool NextMove(CStreamMove& move) override {
    if (next_ == moves_.size()) return false;
    move = moves_[next_++];
    return true;
  }
  bool IsHorizontal() const override { return horizontal_; }
  bool IsRapidBreak() const override { return rapidBreak_; }
  std::int32_t MoveClass() const override { return -1; }

private:
  std::vector<CStreamMove> moves_;
  bool rapidBreak_;
  bool horizontal_;
  std::size_t next_ = 0;
};

CStreamMove Line(double x0, double x1) {
  CStreamMove move;
  move.start = {x0, 0, 0};
  move.end = {x1, 0, 0};
  return move;
}

// In boundary mode each fragment is a curve of its own, opened by 800 and closed by 1100. The
// first sends points 0, 1 and 2, the invalid move adding none; the second sends 10 and 11. Entry 6
// is therefore the second curve's start, at x = 10.
TEST(ResultStreamTest, EveryBoundaryCurveSendsItsStartPointAndSkipsEmptyMoves) {
  received.clear();
  CResultStream stream(Record, true);
  CStreamMove empty = Line(5, 5);
  empty.valid = false;
  ScriptedFragment first({Line(0, 1), empty, Line(1, 2)});
  ScriptedFragment second({Line(10, 11)});
  stream.SendFragment(first);
  stream.SendFragment(second);
  stream.Finish();
  EXPECT_EQ(Codes(), (std::vector<int>{800, 900, 900, 900, 1100, 800, 900, 900, 1100}));
  BoundaryPointPayload start;
  std::memcpy(&start, received[6].second.data(), sizeof start);
  EXPECT_EQ(start.x, 10.0);
}

// The first fragment sends points 0 and 1. The next two carry on from there and send only their
// ends, 2 and 3, each after a 600 because they are marked horizontal. The rapid break brings 1200,
// so the last fragment starts anew with its own start 7 and end 8, and Finish adds 700. Entry 7 is
// that new start.
TEST(ResultStreamTest, LinkedToolpathIsOneChainBrokenOnlyAfterARapidBreak) {
  received.clear();
  CResultStream stream(Record, false);
  ScriptedFragment first({Line(0, 1)}, false, false);
  ScriptedFragment second({Line(1, 2)});
  ScriptedFragment rapid({Line(2, 3)}, true);
  ScriptedFragment after({Line(7, 8)}, false, false);
  for (ScriptedFragment* fragment : {&first, &second, &rapid, &after}) stream.SendFragment(*fragment);
  stream.Finish();
  EXPECT_EQ(Codes(), (std::vector<int>{400, 400, 600, 400, 600, 400, 1200, 400, 400, 700}));
  PointPayload restart;
  std::memcpy(&restart, received[7].second.data(), sizeof restart);
  EXPECT_EQ(restart.x, 7.0);
  EXPECT_EQ(restart.feedType, 2);  // a fragment without a move class cuts at the default feed
}

// The program's first point is reached from wherever the machine stands: it goes as a rapid even when the
// first fragment is a lead, and the lead's own moves keep their feed; later chains' first points keep theirs.
TEST(ResultStreamTest, TheProgramsFirstPointIsARapid) {
  received.clear();
  CResultStream stream(Record, false);
  ScriptedFragment lead({Line(0, 1), Line(1, 2)}, false, false);
  ScriptedFragment rapid({Line(2, 3)}, true, false);
  ScriptedFragment after({Line(7, 8)}, false, false);
  for (ScriptedFragment* fragment : {&lead, &rapid, &after}) stream.SendFragment(*fragment);
  std::vector<std::int32_t> feeds;
  for (const auto& [code, bytes] : received) {
    if (code != 400) continue;
    PointPayload p;
    std::memcpy(&p, bytes.data(), sizeof p);
    feeds.push_back(p.feedType);
  }
  // The six points are x = 0, 1, 2, 3, 7 and 8. Only the first is a rapid, feed 0; the restart at
  // 7 keeps feed 2 although it also opens a chain.
  EXPECT_EQ(feeds, (std::vector<std::int32_t>{0, 2, 2, 2, 2, 2}));
}

// The move is a half turn of radius 1 that climbs from z = 0 to z = 1. A toolpath gets it as
// points alone, with no arc code, and the last point must land on the helix's end. A boundary
// still opens and closes its curve but sends no point in between.
TEST(ResultStreamTest, HelixArrivesAsPointsEndingAtItsEndAndNotAtAllInABoundary) {
  CStreamMove helix;
  helix.straight = false;
  helix.start = {1, 0, 0};
  helix.centre = {0, 0, 0};
  helix.end = {-1, 0, 1};
  helix.radius = 1;
  for (const bool boundaries : {false, true}) {
    received.clear();
    CResultStream stream(Record, boundaries);
    ScriptedFragment fragment({helix}, false, false);
    stream.SendFragment(fragment);
    if (boundaries) {
      EXPECT_EQ(Codes(), (std::vector<int>{800, 1100}));
      continue;
    }
    ASSERT_GT(received.size(), 1u);
    for (const auto& [code, payload] : received) EXPECT_EQ(code, 400);
    PointPayload last;
    std::memcpy(&last, received.back().second.data(), sizeof last);
    EXPECT_NEAR(last.x, -1.0, 1e-9);
    EXPECT_NEAR(last.z, 1.0, 1e-9);
  }
}

// A quarter turn about z takes (x, y) to (-y, x): the start (2, 1) becomes (-1, 2) and the centre
// (1, 1) becomes (-1, 1). The normal lies along the axis and stays put. Turned values are compared
// with a tolerance because the rotation rounds, the radius exactly because it is passed on
// unturned.
TEST(ResultStreamTest, RotationTurnsCentresAndNormalsButNotRadii) {
  received.clear();
  CResultStream stream(Record, false, CQuaternion(CRotationAngles(0, 0, 3.14159265358979323846 / 2)));
  CStreamMove arc;
  arc.straight = false;
  arc.start = {2, 1, 0};
  arc.centre = {1, 1, 0};
  arc.end = {1, 2, 0};
  arc.radius = 1;
  ScriptedFragment fragment({arc}, false, false);
  stream.SendFragment(fragment);
  // The chain opens with the arc: its start goes first, turned like the rest.
  ASSERT_EQ(Codes(), (std::vector<int>{400, 500}));
  PointPayload start;
  std::memcpy(&start, received[0].second.data(), sizeof start);
  EXPECT_NEAR(start.x, -1.0, 1e-12);
  EXPECT_NEAR(start.y, 2.0, 1e-12);
  ArcPayload sent;
  std::memcpy(&sent, received[1].second.data(), sizeof sent);
  EXPECT_NEAR(sent.centre[0], -1.0, 1e-12);
  EXPECT_NEAR(sent.centre[1], 1.0, 1e-12);
  EXPECT_EQ(sent.radius, 1.0);
  EXPECT_NEAR(sent.normal[2], 1.0, 1e-12);
}

}  // namespace
