// The raster example with its Post-Processor plan run through kernel-run, with a settings file that registers
// the shipped posts and a few written here. The LinuxCNC program must pass LinuxCNC's own interpreter with
// every feed move ending where the streamed toolpath has a vertex or an arc end; posts that answer only some
// callbacks get every move through the ones they have; the CL data post's file, loaded again and taken over
// by an External Toolpath plan, streams the same toolpath.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Geometry/Coordinates.h"
#include "tests/support/FifoReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"
#include "tests/support/LinuxCncInterpreter.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunTool;

const fs::path kSource = MILLROOK_SOURCE_DIR;
const fs::path kPosts = MILLROOK_POSTS_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Replace(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What one run streamed: vertices (400) and arcs (500) with their ends, and the status lines.
struct Streamed {
  std::vector<CVector3d> vertices;
  struct Arc {
    CVector3d centre, normal, start, end;
    double radius;
  };
  std::vector<Arc> arcs;
  std::vector<std::string> statuses;
  std::string output;

  std::vector<CVector3d> Ends() const {
    std::vector<CVector3d> ends = vertices;
    for (const Arc& a : arcs) ends.push_back(a.end);
    return ends;
  }
};

Streamed ParseStream(const std::string& out) {
  Streamed s;
  s.output = out;
  for (const std::string& line : Lines(out)) {
    std::istringstream in(line);
    int code = 0;
    in >> code;
    if (code == 400) {
      CVector3d p;
      in >> p.x >> p.y >> p.z;
      s.vertices.push_back(p);
    } else if (code == 500) {
      Streamed::Arc a;
      in >> a.centre.x >> a.centre.y >> a.centre.z >> a.radius >> a.normal.x >> a.normal.y >> a.normal.z >> a.start.x >>
          a.start.y >> a.start.z >> a.end.x >> a.end.y >> a.end.z;
      s.arcs.push_back(a);
    } else if (code == 100) {
      s.statuses.push_back(line);
    }
  }
  return s;
}

double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

bool NearOne(const CVector3d& p, const std::vector<CVector3d>& points, double tolerance) {
  for (const CVector3d& q : points)
    if (Distance(p, q) <= tolerance) return true;
  return false;
}

// On the circle of one of the arcs (its plane, its radius).
bool OnAnArc(const CVector3d& p, const std::vector<Streamed::Arc>& arcs, double tolerance) {
  for (const Streamed::Arc& a : arcs) {
    const CVector3d d = p - a.centre;
    const double along = d.Dot(a.normal);
    const CVector3d inPlane = d - a.normal * along;
    if (std::fabs(along) <= tolerance && std::fabs(std::sqrt(inPlane.Dot(inPlane)) - a.radius) <= tolerance)
      return true;
  }
  return false;
}

// On the part of an arc's circle that the tool runs through: from its start, turning about its normal, no
// farther than its end.
bool OnAnArcsSweep(const CVector3d& p, const std::vector<Streamed::Arc>& arcs, double tolerance) {
  const auto turn = [](const CVector3d& n, const CVector3d& from, const CVector3d& to) {
    double angle = std::atan2(n.Dot(CrossProduct(from, to)), from.Dot(to));
    return angle < 0.0 ? angle + 2.0 * std::acos(-1.0) : angle;
  };
  for (const Streamed::Arc& a : arcs) {
    if (!OnAnArc(p, {a}, tolerance)) continue;
    const CVector3d from = a.start - a.centre;
    if (turn(a.normal, from, p - a.centre) <= turn(a.normal, from, a.end - a.centre) + tolerance / a.radius)
      return true;
  }
  return false;
}

// The points of a tape whose lines are "X.. Y.. Z.." (the test posts below write nothing else).
std::vector<CVector3d> TapePoints(const std::string& tape) {
  std::vector<CVector3d> points;
  const std::regex xyz(R"(X(-?[0-9.]+) Y(-?[0-9.]+) Z(-?[0-9.]+))");
  for (const std::string& line : Lines(tape)) {
    std::smatch m;
    if (std::regex_search(line, m, xyz)) points.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
  }
  return points;
}

// Posts that answer only ppGoto, and ppGotoVArc in three ways (besides the user parameters every post lists).
// They open the tape at their first move, by the file name the kernel gives them.
constexpr const char* kGotoOnlyPost = R"(
void ppGetUserParameters(stringList& slCaptions, stringList& slNames) { slCaptions = [s: ]; slNames = [s: ]; }
string __ppFileName;
entity ekTape;
bool bOpen = false;
string Number(const real& r) { return RealToString(r, 6, false, ".", true, false); }
bool ppGoto(const point& pt, const real& rFactor)
{
  if (!bOpen) bOpen = ppOpenTapeFile(__ppFileName, ekTape, false);
  ppWriteTapeBlock(ekTape, "X" + Number(GetXPosition(pt)) + " Y" + Number(GetYPosition(pt)) + " Z" + Number(GetZPosition(pt)));
  return true;
}
)";

// Posts that fail or never end part-way through the tape, after writing some of it.
constexpr const char* kFailingPostStart = R"(
void ppGetUserParameters(stringList& slCaptions, stringList& slNames) { slCaptions = [s: ]; slNames = [s: ]; }
string __ppFileName;
entity ekTape;
bool bOpen = false;
int nGotos = 0;
)";
constexpr const char* kGotoFailsPost = R"(
bool ppGoto(const point& pt, const real& rFactor)
{
  if (!bOpen) bOpen = ppOpenTapeFile(__ppFileName, ekTape, false);
  ppWriteTapeBlock(ekTape, "G1 X1 Y2 Z3");
  nGotos = nGotos + 1;
  int nZero = 0;
  if (nGotos == 50) nGotos = nGotos / nZero;
  return true;
}
)";
constexpr const char* kGotoLoopsPost = R"(
bool ppGoto(const point& pt, const real& rFactor)
{
  if (!bOpen) bOpen = ppOpenTapeFile(__ppFileName, ekTape, false);
  ppWriteTapeBlock(ekTape, "G1 X1 Y2 Z3");
  while (true) { nGotos = nGotos + 1; }
  return true;
}
)";
constexpr const char* kBeginDoublesPost = R"(
void ppTapefileBegin(const entityList& elToolpaths, const int& nUnits, const string& strFileName)
{
  bOpen = ppOpenTapeFile(strFileName, ekTape, false);
  ppWriteTapeBlock(ekTape, "%");
  string s = "G1 X1 Y2 Z3 ";
  while (true) { s = s + s; }
}
)";

// A function of the LinuxCNC post made to answer false in place of what it writes.
struct FalseAnswer {
  const char* function;
  const char* written;
  const char* unwritten;
};
constexpr FalseAnswer kFalseAnswers[] = {
    {"ppGoto", "  Block(\"G1 \" + Coordinates(pt) + FeedWord(rFactor));\n  return true;", "  return false;"},
    {"ppToolpathBegin", "  rZ = rSafeZ;\n  return true;", "  rZ = rSafeZ;\n  return false;"},
    {"ppTapefileEnd", "  return ppCloseTapeFile(ekTape);", "  return false;"},
};

constexpr const char* kVArcHeader = R"(
bool ppGotoVArc(const point& ptStart, const point& ptCentre, const point& ptEnd, const real& rRadius, const real& rSweep,
                const bool& bAbove, const point& ptNormal)
)";

class PostEndToEnd : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    const auto post = [](const std::string& name, const std::string& text) {
      const fs::path path = folder_->Write(name + ".mco", text);
      return "[PostProcessors\\" + name + "]\nType=3\nVisible=1\nDescription=" + name + "\nFilename=" + path.string() + "\n";
    };
    std::string settings = "[PostProcessors\\LinuxCNC]\nType=3\nDescription=LinuxCNC\nFilename=" + (kPosts / "linuxcnc.mco").string() +
                           "\n[PostProcessors\\CLD]\nType=3\nDescription=CLD\nFilename=" + (kPosts / "cld.mco").string() + "\n";
    settings += post("GotoOnly", kGotoOnlyPost);
    settings += post("VArcLinearised", std::string(kGotoOnlyPost) + kVArcHeader + "{ return true; }\n");
    settings += post("VArcDropped", std::string(kGotoOnlyPost) + kVArcHeader + "{ return false; }\n");
    settings += post("VArcFails", std::string(kGotoOnlyPost) + kVArcHeader +
                                       "{ bool b; b = ppGoto(ptEnd, 1.0); }\n");
    settings += post("GotoFails", std::string(kFailingPostStart) + kGotoFailsPost);
    settings += post("GotoLoops", std::string(kFailingPostStart) + kGotoLoopsPost);
    settings += post("BeginDoubles", std::string(kFailingPostStart) + kBeginDoublesPost);
    // Copies of the shipped LinuxCNC post with one function answering false where it wrote nothing.
    const std::string linuxcnc = ReadText(kPosts / "linuxcnc.mco");
    for (const FalseAnswer& answer : kFalseAnswers) {
      std::string copy = linuxcnc;
      EXPECT_NE(copy.find(answer.written), std::string::npos) << answer.function;
      Replace(copy, answer.written, answer.unwritten);
      settings += post(std::string("False") + answer.function, copy);
    }
    const fs::path file = folder_->Write("kernel-settings.ini", settings);
    setenv("MILLROOK_KERNEL_SETTINGS", file.string().c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("MILLROOK_KERNEL_SETTINGS");
    delete folder_;
    folder_ = nullptr;
  }

  // The example, posted by `post` into `tape` in the suite's folder.
  static Streamed RunPosted(const std::string& post, const std::string& tape, std::vector<std::string> options = {}) {
    return Run(post + ".mco", PostedMacro(post, tape), std::move(options));
  }
  static std::string PostedMacro(const std::string& post, const std::string& tape) {
    std::string macro = ReadText(kSource / "examples" / "post_raster.mco.in");
    Replace(macro, "@MODEL@", (kSource / "examples" / "stepped_block.stl").string());
    Replace(macro, "@TAPE@", (folder_->path() / tape).string());
    Replace(macro, "\\\"LinuxCNC\\\"", "\\\"" + post + "\\\"");
    return macro;
  }
  // Temporary files the writers left in the suite's folder.
  static int LeftOverTemporaryFiles() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder_->path()))
      if (entry.path().filename().string().rfind("ZEL", 0) == 0) ++n;
    return n;
  }
  static Streamed Run(const std::string& name, const std::string& macro, std::vector<std::string> options = {}) {
    const fs::path path = folder_->Write("run-" + name, macro);
    options.insert(options.begin(), "--messages");
    options.push_back(path.string());
    const testing_support::ToolRun run = RunTool(MILLROOK_KERNEL_RUN, *folder_, options);
    // kernel-run ends with 1 when the kernel reported a failed run, 0 otherwise.
    const bool failed = std::regex_search(run.out, std::regex("(^|\n)100 -?[0-9]+ 10[1-5]\n"));
    EXPECT_EQ(run.exitCode, failed ? 1 : 0) << run.err;
    Streamed s = ParseStream(run.out);
    s.output += run.err;
    return s;
  }
  static std::string Tape(const std::string& name) { return ReadText(folder_->path() / name); }

  // The main program's area clearance macro on the bundled block, posted by `post` into `tape`.
  static Streamed RunAreaClearancePosted(const std::string& post, const std::string& tape) {
    std::string macro = ReadText(kSource / "tests/data/main/macros/temp_AreaClear.mco");
    Replace(macro, "/home/user/.local/share/Quarrow/temp.stl", (kSource / "examples" / "stepped_block.stl").string());
    const std::size_t end = macro.rfind("return [e: ekPlan5];");
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return {};
    // The main program's macro gives no cutting data: a Cutting Parameters plan with its defaults does.
    macro.insert(end, "entity ekCutting = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan5], [s: ], [s: ], false);\n" +
                          PostPlanLine("ekCutting", post, tape));
    return Run("area-" + post + ".mco", macro);
  }

  // The drilling example with cycle type `cycleType` (pecks of 2 mm), posted by `post` into `tape`.
  static Streamed RunDrillingPosted(const std::string& post, int cycleType, const std::string& tape) {
    std::string macro = ReadText(kSource / "examples" / "drilling.mco.in");
    Replace(macro, "@MODEL@", (kSource / "examples" / "stepped_block.stl").string());
    Replace(macro, "\"DrillingCycleType\", \"DrillingDepth\", \"DrillingSetUpClearance\"], [s: \"0\", \"0\",",
            "\"DrillingCycleType\", \"DrillingPeckDepth\", \"DrillingDepth\", \"DrillingSetUpClearance\"], "
            "[s: \"0\", \"" + std::to_string(cycleType) + "\", \"2\",");
    const std::size_t end = macro.rfind("return [e: ekPlan6];");
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return {};
    macro.insert(end, "entity ekCutting = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan6], [s: ], [s: ], false);\n" +
                          PostPlanLine("ekCutting", post, tape));
    return Run("drill-" + tape + ".mco", macro);
  }

  // A Post-Processor plan over `linking` that writes through `post` into `tape` in the suite's folder.
  static std::string PostPlanLine(const std::string& linking, const std::string& post, const std::string& tape) {
    return "entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: " + linking +
           "], [s: \"PostProcessorName\", \"FileName\"], [s: \"\\\"" + post + "\\\"\", \"\\\"" +
           (folder_->path() / tape).string() + "\\\"\"], false);\n";
  }

  // LinuxCNC's interpreter accepts the tape, reads one arc per streamed arc, ends every feed move on a streamed
  // end and leaves none of them out.
  static void ExpectInterpretedOnTheToolpath(const Streamed& streamed, const std::string& tape) {
    const linuxcnc::Interpretation interpreted = linuxcnc::Interpret(*folder_, folder_->path() / tape);
    if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
    EXPECT_EQ(interpreted.exitCode, 0) << interpreted.err;
    ExpectOnTheToolpath(streamed, interpreted);
  }

  // Every feed move ends on a streamed end, or on a streamed arc the post wrote as chords; every streamed end
  // is reached, or lies on a helix the program cuts as one arc where the stream gives its chords.
  static void ExpectOnTheToolpath(const Streamed& streamed, const linuxcnc::Interpretation& interpreted) {
    const std::vector<CVector3d> ends = streamed.Ends();
    int off = 0;
    for (const CVector3d& p : interpreted.feedEnds)
      if (!NearOne(p, ends, 1e-4) && !OnAnArcsSweep(p, streamed.arcs, 0.006)) ++off;
    EXPECT_EQ(off, 0) << "of " << interpreted.feedEnds.size() << " feed moves";
    std::vector<CVector3d> reached = interpreted.feedEnds;
    reached.insert(reached.end(), interpreted.rapidEnds.begin(), interpreted.rapidEnds.end());
    int missed = 0;
    for (const CVector3d& p : ends)
      if (!NearOne(p, reached, 1e-4) && !interpreted.OnAHelix(p, 1e-3)) ++missed;
    EXPECT_EQ(missed, 0) << "of " << ends.size() << " streamed ends";
  }

  static TempFolder* folder_;
};

TempFolder* PostEndToEnd::folder_ = nullptr;

TEST_F(PostEndToEnd, LinuxCNCProgramPassesTheInterpreterAndEndsEveryFeedMoveOnTheToolpath) {
  const Streamed streamed = RunPosted("LinuxCNC", "raster.ngc");
  ASSERT_FALSE(streamed.vertices.empty());
  ASSERT_FALSE(streamed.arcs.empty());
  const std::string tape = Tape("raster.ngc");
  ASSERT_FALSE(tape.empty()) << streamed.output;
  EXPECT_NE(tape.find("G18"), std::string::npos);
  EXPECT_EQ(tape.substr(tape.size() - 5), "M30\r\n");
  const linuxcnc::Interpretation interpreted = linuxcnc::Interpret(*folder_, folder_->path() / "raster.ngc");
  if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  EXPECT_EQ(interpreted.exitCode, 0) << interpreted.err;
  // Every arc of this toolpath lies in the XZ plane: one G2/G3 each.
  EXPECT_EQ(interpreted.arcs, static_cast<int>(streamed.arcs.size()));
  ExpectOnTheToolpath(streamed, interpreted);
}

TEST_F(PostEndToEnd, LinuxCNCProgramOfHorizontalArcsBothWaysPassesTheInterpreter) {
  const Streamed streamed = RunAreaClearancePosted("LinuxCNC", "area.ngc");
  int clockwise = 0, counterClockwise = 0;
  for (const Streamed::Arc& a : streamed.arcs) {
    if (a.normal.z < -0.5) ++clockwise;
    if (a.normal.z > 0.5) ++counterClockwise;
  }
  ASSERT_GT(clockwise, 0) << streamed.output;
  ASSERT_GT(counterClockwise, 0);
  const std::string tape = Tape("area.ngc");
  EXPECT_NE(tape.find("G2 "), std::string::npos);
  EXPECT_NE(tape.find("G3 "), std::string::npos);
  ExpectInterpretedOnTheToolpath(streamed, "area.ngc");
}

// The drilling example's four holes (top centre) and their depth.
const CVector3d kHoles[] = {{10, 10, 40}, {10, 50, 40}, {75, 15, 20}, {90, 45, 20}};
constexpr double kHoleDepth = 5.0;

struct DrillingCase {
  const char* name;
  int cycleType;
  const char* word;  // the canned cycle the program holds
};

class PostedDrilling : public PostEndToEnd, public ::testing::WithParamInterface<DrillingCase> {};

TEST_P(PostedDrilling, CannedCyclesPlungeAtTheHolesOnlyToTheirDepth) {
  const DrillingCase& c = GetParam();
  const std::string tape = std::string("drill-") + c.name + ".ngc";
  const Streamed streamed = RunDrillingPosted("LinuxCNC", c.cycleType, tape);
  const std::string program = Tape(tape);
  ASSERT_NE(program.find(c.word), std::string::npos) << streamed.output << program;
  const linuxcnc::Interpretation interpreted = linuxcnc::Interpret(*folder_, folder_->path() / tape);
  if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.err << program;
  // Every feed move runs straight up or down a hole's axis, never below its bottom; every hole reaches it.
  std::vector<double> deepest(std::size(kHoles), 1e9);
  int elsewhere = 0;
  for (const CVector3d& p : interpreted.feedEnds) {
    bool atAHole = false;
    for (std::size_t i = 0; i < std::size(kHoles); ++i) {
      if (std::hypot(p.x - kHoles[i].x, p.y - kHoles[i].y) > 1e-4) continue;
      atAHole = true;
      deepest[i] = std::min(deepest[i], p.z);
    }
    if (!atAHole) ++elsewhere;
  }
  EXPECT_EQ(elsewhere, 0);
  for (std::size_t i = 0; i < std::size(kHoles); ++i) EXPECT_NEAR(deepest[i], kHoles[i].z - kHoleDepth, 1e-4) << i;
  // Rapids stay above the higher step's top except on a hole's axis (pecking cycles rapid back into the hole
  // they drill).
  for (const CVector3d& p : interpreted.rapidEnds) {
    bool aboveAHole = false;
    for (const CVector3d& h : kHoles)
      aboveAHole |= std::hypot(p.x - h.x, p.y - h.y) <= 1e-4 && p.z >= h.z - kHoleDepth;
    EXPECT_TRUE(aboveAHole || p.z >= 40.0) << p.x << " " << p.y << " " << p.z;
  }
}

INSTANTIATE_TEST_SUITE_P(Cycles, PostedDrilling,
                         ::testing::Values(DrillingCase{"Spot", 0, "G98 G81"}, DrillingCase{"Deep", 1, "G98 G83"},
                                           DrillingCase{"FastDeep", 2, "G98 G73"}, DrillingCase{"Reaming", 3, "G98 G85"},
                                           DrillingCase{"Boring", 6, "G98 G86"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostEndToEnd, FineBoringStopsTheLinuxCNCPost) {
  const Streamed streamed = RunDrillingPosted("LinuxCNC", 7, "fine.ngc");
  EXPECT_NE(streamed.output.find("100 5140 101"), std::string::npos) << streamed.output;
}

TEST_F(PostEndToEnd, PostWithOnlyGotoGetsEveryMoveAndTheArcsAsChords) {
  const Streamed streamed = RunPosted("GotoOnly", "goto.txt");
  const std::vector<CVector3d> points = TapePoints(Tape("goto.txt"));
  ASSERT_FALSE(points.empty()) << streamed.output;
  const std::vector<CVector3d> ends = streamed.Ends();
  int chords = 0, off = 0;
  for (const CVector3d& p : points) {
    if (NearOne(p, ends, 1e-4)) continue;
    if (OnAnArc(p, streamed.arcs, 0.011))
      ++chords;
    else
      ++off;
  }
  EXPECT_EQ(off, 0);
  EXPECT_GT(chords, 0);
  // Every move's end reaches ppGoto; the toolpath's start is no move's end.
  int missed = 0;
  for (std::size_t i = 1; i < ends.size(); ++i)
    if (!NearOne(ends[i], points, 1e-4)) ++missed;
  EXPECT_EQ(missed, 0) << "of " << ends.size();
}

TEST_F(PostEndToEnd, ChordsOfHorizontalArcsTurnTheArcsOwnWay) {
  // Area clearance offsets turn both ways round their corners; a chord of a clockwise arc taken the
  // counter-clockwise way round would cut through the part.
  const Streamed streamed = RunAreaClearancePosted("GotoOnly", "area.txt");
  int clockwise = 0;
  for (const Streamed::Arc& a : streamed.arcs)
    if (a.normal.z < -0.5) ++clockwise;
  ASSERT_GT(clockwise, 0) << streamed.output;
  const std::vector<CVector3d> points = TapePoints(Tape("area.txt"));
  ASSERT_FALSE(points.empty()) << streamed.output;
  const std::vector<CVector3d> ends = streamed.Ends();
  int off = 0;
  for (const CVector3d& p : points)
    if (!NearOne(p, ends, 1e-4) && !OnAnArcsSweep(p, streamed.arcs, 0.011)) ++off;
  EXPECT_EQ(off, 0) << "of " << points.size() << " points";
}

TEST_F(PostEndToEnd, VerticalArcCallbackChoosesChordsOrNothing) {
  const Streamed linearised = RunPosted("VArcLinearised", "linearised.txt");
  const Streamed dropped = RunPosted("VArcDropped", "dropped.txt");
  const std::vector<CVector3d> withChords = TapePoints(Tape("linearised.txt"));
  const std::vector<CVector3d> without = TapePoints(Tape("dropped.txt"));
  // Asking for chords gives what a post without the callback gets.
  RunPosted("GotoOnly", "goto-only.txt");
  EXPECT_EQ(withChords.size(), TapePoints(Tape("goto-only.txt")).size());
  // Dropping an arc drops its chords, its end among them.
  EXPECT_LT(without.size() + linearised.arcs.size(), withChords.size());
  for (const CVector3d& p : without) EXPECT_TRUE(NearOne(p, dropped.Ends(), 1e-4));
}

TEST_F(PostEndToEnd, VerticalArcCallbackWithoutAResultFailsThePostPlan) {
  const Streamed failed = RunPosted("VArcFails", "failed.txt");
  EXPECT_NE(failed.output.find("100 5140 101"), std::string::npos) << failed.output;
}

// Past a file-size limit (ulimit -f) the post fails by the tape's name and the reason, and the old program stays;
// the limit's signal ended kernel-run without a word.
TEST_F(PostEndToEnd, AFileSizeLimitFailsThePostByTheTapesNameAndKeepsTheOldProgram) {
  const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
  folder_->Write("limited.ngc", old);
  const fs::path macro = folder_->Write("run-limited.mco", PostedMacro("LinuxCNC", "limited.ngc"));
  // 32 blocks (16 or 32 KB): the tape is larger, the kernel's other files are not.
  const testing_support::ToolRun run = RunTool(
      "/bin/sh", *folder_, {"-c", "ulimit -f 32 && exec \"$0\" \"$@\"", MILLROOK_KERNEL_RUN, "--messages", macro.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("error: " + (folder_->path() / "limited.ngc").string() + ": File too large"), std::string::npos)
      << run.err;
  EXPECT_EQ(Tape("limited.ngc"), old);
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

// A tape named through a symbolic link is written into the file the link names, and the link stays.
TEST_F(PostEndToEnd, ATapeNamedThroughALinkIsWrittenIntoTheLinkedFile) {
  fs::create_directories(folder_->path() / "store");
  folder_->Write("store/linked.ngc", "old");
  fs::create_symlink("store/linked.ngc", folder_->path() / "link.ngc");
  RunPosted("LinuxCNC", "link.ngc");
  EXPECT_TRUE(fs::is_symlink(folder_->path() / "link.ngc"));
  const std::string tape = Tape("store/linked.ngc");
  ASSERT_GT(tape.size(), 5u) << tape;
  EXPECT_EQ(tape.substr(tape.size() - 5), "M30\r\n");
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

// A tape named as a FIFO (a DNC sender's port) or a device is written into it, and the node stays; a FIFO that
// no program reads fails the post by the tape's name and the reason.
TEST_F(PostEndToEnd, ATapeNamedAsAFifoOrADeviceIsWrittenIntoItAndTheNodeStays) {
  const auto typeOf = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
  };
  {
    FifoReader reader((folder_->path() / "port.ngc").string());
    ASSERT_TRUE(reader.IsOpen());
    RunPosted("LinuxCNC", "port.ngc");
    const std::string tape = reader.Finish();
    ASSERT_GT(tape.size(), 5u) << tape;
    EXPECT_EQ(tape.substr(tape.size() - 5), "M30\r\n");
    EXPECT_EQ(typeOf(folder_->path() / "port.ngc"), S_IFIFO);
  }
  // A DNC sender that is not running.
  const fs::path unread = folder_->path() / "unread.ngc";
  ASSERT_EQ(::mkfifo(unread.c_str(), 0600), 0);
  const fs::path macro = folder_->Write("run-unread.mco", PostedMacro("LinuxCNC", "unread.ngc"));
  const testing_support::ToolRun run = RunTool(MILLROOK_KERNEL_RUN, *folder_, {"--messages", macro.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("error: " + unread.string() + ": " + std::strerror(ENXIO)), std::string::npos) << run.err;
  EXPECT_EQ(typeOf(unread), S_IFIFO);
  // The null device, made here so that no test touches the machine's own.
  const fs::path null = folder_->path() / "null.ngc";
  if (::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    RunPosted("LinuxCNC", "null.ngc");
    EXPECT_EQ(typeOf(null), S_IFCHR);
  }
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

// A post that fails half-way through the tape fails its plan and leaves the old program as it was.
TEST_F(PostEndToEnd, APostThatFailsHalfWayKeepsTheOldProgram) {
  const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
  folder_->Write("fails.ngc", old);
  const Streamed failed = RunPosted("GotoFails", "fails.ngc");
  EXPECT_NE(failed.output.find("100 5140 101"), std::string::npos) << failed.output;
  EXPECT_EQ(Tape("fails.ngc"), old);
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

// A post that never ends (an endless loop in a move, a string that doubles at the tape's start) ends at the
// host's stop, and the old program stays.
TEST_F(PostEndToEnd, APostThatNeverEndsStopsAtTheHostsStopAndKeepsTheOldProgram) {
  for (const char* post : {"GotoLoops", "BeginDoubles"}) {
    SCOPED_TRACE(post);
    const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
    const std::string tape = std::string(post) + ".ngc";
    folder_->Write(tape, old);
    const Streamed stopped = RunPosted(post, tape, {"--poll-interval", "100", "--stop-on-plan", "5140"});
    EXPECT_NE(stopped.output.find("200 5140"), std::string::npos) << stopped.output;
    EXPECT_NE(stopped.output.find("100 0 104"), std::string::npos) << stopped.output;
    EXPECT_EQ(Tape(tape), old);
    EXPECT_EQ(LeftOverTemporaryFiles(), 0);
  }
}

// A macro's "main" that opens a tape and then fails leaves the old program as it was.
TEST_F(PostEndToEnd, AMainMacroThatFailsWithATapeOpenKeepsTheOldProgram) {
  const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
  folder_->Write("main.ngc", old);
  const std::string macro = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                            "entity ekTape;\nbool bOpen = ppOpenTapeFile(\"" + (folder_->path() / "main.ngc").string() +
                            "\", ekTape, false);\nbool bWritten = ppWriteTapeBlock(ekTape, \"G1 X1\");\n"
                            "int nZero = 0;\nint nFailed = 1 / nZero;\nreturn [e: ];\n}\n";
  const Streamed failed = Run("main-fails.mco", macro);
  EXPECT_NE(failed.output.find("100 0 102"), std::string::npos) << failed.output;
  EXPECT_EQ(Tape("main.ngc"), old);
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

TEST_F(PostEndToEnd, UnregisteredPostWritesNothingAndFailsThePlan) {
  const Streamed missing = RunPosted("NoSuchPost", "missing.txt");
  EXPECT_FALSE(fs::exists(folder_->path() / "missing.txt"));
  EXPECT_NE(missing.output.find("100 5140 101"), std::string::npos) << missing.output;
}

TEST_F(PostEndToEnd, ClDataWrittenByAPostLoadsBackAsTheSameToolpath) {
  const Streamed written = RunPosted("CLD", "raster.cld");
  ASSERT_TRUE(fs::exists(folder_->path() / "raster.cld")) << written.output;
  const std::string load = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                           "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
                           (folder_->path() / "raster.cld").string() +
                           "\\\"\"], false);\n"
                           "entity ekPlan1 = CreatePlan(5214, [s: \"MachiningPasses\"], [e: ekPlan0], [s: ], [s: ], false);\n"
                           "return [e: ekPlan1];\n}\n";
  const Streamed read = Run("load.mco", load);
  ASSERT_FALSE(read.vertices.empty()) << read.output;
  EXPECT_EQ(read.arcs.size(), written.arcs.size());
  const std::vector<CVector3d> writtenEnds = written.Ends();
  int off = 0;
  for (const CVector3d& p : read.Ends())
    if (!NearOne(p, writtenEnds, 1e-4)) ++off;
  EXPECT_EQ(off, 0) << "of " << read.Ends().size();
  int missed = 0;
  const std::vector<CVector3d> readEnds = read.Ends();
  for (const CVector3d& p : writtenEnds)
    if (!NearOne(p, readEnds, 1e-4)) ++missed;
  EXPECT_EQ(missed, 0) << "of " << writtenEnds.size();
  for (std::size_t i = 0; i < std::min(read.arcs.size(), written.arcs.size()); ++i) {
    EXPECT_LT(Distance(read.arcs[i].centre, written.arcs[i].centre), 1e-4) << i;
    EXPECT_NEAR(read.arcs[i].radius, written.arcs[i].radius, 1e-4) << i;
  }
}


// The example's cutting data, as its linking plan gives them: tool, spindle speed, cutting and ramp-down feed.
constexpr const char* kExampleCuttingData = "\"2\", \"12000\", \"1500\", \"600\"]";

struct CuttingDataCase {
  const char* name;
  const char* given;     // in place of kExampleCuttingData
  const char* missing;   // what the refusal names
};

class PostRefusal : public PostEndToEnd, public ::testing::WithParamInterface<CuttingDataCase> {};

TEST_P(PostRefusal, ToolpathWithoutCuttingDataWritesNoTapeAndSaysWhatIsMissing) {
  const CuttingDataCase& c = GetParam();
  const std::string tape = std::string("refused-") + c.name + ".ngc";
  std::string macro = ReadText(kSource / "examples" / "post_raster.mco.in");
  ASSERT_NE(macro.find(kExampleCuttingData), std::string::npos);
  Replace(macro, "@MODEL@", (kSource / "examples" / "stepped_block.stl").string());
  Replace(macro, "@TAPE@", (folder_->path() / tape).string());
  Replace(macro, kExampleCuttingData, c.given);
  const Streamed refused = Run(tape + ".mco", macro);
  EXPECT_NE(refused.output.find("100 5140 101"), std::string::npos) << refused.output;
  // The reason reaches the host as a message before the plan's failure.
  const std::size_t message = refused.output.find(std::string("1300 3 error: The toolpath \"Raster Toolpath "));
  EXPECT_LT(message, refused.output.find("100 5140 101")) << refused.output;
  EXPECT_NE(refused.output.find(std::string("gives no ") + c.missing + ", so the post-processor LinuxCNC wrote no tape file"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(folder_->path() / tape));
}

INSTANTIATE_TEST_SUITE_P(
    CuttingData, PostRefusal,
    ::testing::Values(CuttingDataCase{"Nothing", "\"0\", \"0\", \"0\", \"0\"]",
                                      "ToolpathToolNumber, ToolpathSpindleSpeed, FeedrateRampDown, FeedrateCutting, FeedrateRampUp"},
                      CuttingDataCase{"Spindle", "\"2\", \"0\", \"1500\", \"600\"]", "ToolpathSpindleSpeed"},
                      CuttingDataCase{"Tool", "\"0\", \"12000\", \"1500\", \"600\"]", "ToolpathToolNumber"},
                      CuttingDataCase{"RampDown", "\"2\", \"12000\", \"1500\", \"0\"]", "FeedrateRampDown"},
                      // Above 0, but no feed a program can carry: it was written F0.
                      CuttingDataCase{"FeedBelowAnyProgram", "\"2\", \"12000\", \"pow(10.0, -300.0)\", \"600\"]",
                                      "FeedrateCutting, FeedrateRampUp"}),
    [](const auto& info) { return std::string(info.param.name); });

// One canonical call: its name, its numbers, and its text for messages.
struct CanonicalCall {
  std::string name;
  std::vector<double> values;
  std::string text;
};

CanonicalCall ParseCall(const std::string& text) {
  CanonicalCall call{text.substr(0, text.find('(')), {}, text};
  std::istringstream in(text.substr(text.find('(') + 1));
  for (std::string field; std::getline(in, field, ',');) call.values.push_back(std::atof(field.c_str()));
  return call;
}

// The same calls in the same order with the same numbers: coordinates within `tolerance`, since CL data holds
// them in single precision; tools, spindle speeds and feeds exactly.
void ExpectSameCalls(const std::vector<std::string>& expected, const std::vector<std::string>& actual, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  int differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CanonicalCall e = ParseCall(expected[i]), a = ParseCall(actual[i]);
    const bool exact = e.name.find("FEED_RATE") != std::string::npos || e.name.find("SPINDLE") != std::string::npos ||
                       e.name.find("TOOL") != std::string::npos || e.name == "COMMENT";
    bool same = e.name == a.name && e.values.size() == a.values.size() && (!exact || e.text == a.text);
    for (std::size_t k = 0; same && k < e.values.size(); ++k) same = std::fabs(e.values[k] - a.values[k]) <= tolerance;
    if (!same && ++differing <= 5) ADD_FAILURE() << "call " << i << ": " << e.text << " became " << a.text;
  }
  EXPECT_EQ(differing, 0) << "of " << expected.size() << " calls";
}

bool HasCall(const std::vector<std::string>& calls, const std::string& text) {
  return std::find(calls.begin(), calls.end(), text) != calls.end();
}

TEST_F(PostEndToEnd, ClDataReadBackPostsTheSameProgramWithItsToolSpindleAndFeeds) {
  RunPosted("LinuxCNC", "direct.ngc");
  const Streamed written = RunPosted("CLD", "trip.cld");
  ASSERT_TRUE(fs::exists(folder_->path() / "trip.cld")) << written.output;
  const std::string load = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                           "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
                           (folder_->path() / "trip.cld").string() +
                           "\\\"\"], false);\n"
                           "entity ekPlan1 = CreatePlan(5214, [s: \"MachiningPasses\"], [e: ekPlan0], [s: ], [s: ], false);\n" +
                           PostPlanLine("ekPlan1", "LinuxCNC", "trip.ngc") + "return [e: ekPlan1];\n}\n";
  const Streamed read = Run("trip.mco", load);
  ASSERT_TRUE(fs::exists(folder_->path() / "trip.ngc")) << read.output;
  const std::string tools = "T1 P1 D6.000 Z0\nT2 P2 D6.000 Z0\n";
  const linuxcnc::Interpretation direct = linuxcnc::Interpret(*folder_, folder_->path() / "direct.ngc", tools);
  if (direct.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const linuxcnc::Interpretation trip = linuxcnc::Interpret(*folder_, folder_->path() / "trip.ngc", tools);
  ASSERT_EQ(trip.exitCode, 0) << trip.err;
  // The example's tool, spindle and both feeds are in the program, and every feed move comes back a feed move.
  EXPECT_TRUE(HasCall(direct.calls, "SET_SPINDLE_SPEED(0, 12000.0000)")) << Tape("direct.ngc").substr(0, 400);
  EXPECT_TRUE(HasCall(direct.calls, "SET_FEED_RATE(1500.0000)"));
  EXPECT_TRUE(HasCall(direct.calls, "SET_FEED_RATE(600.0000)"));
  EXPECT_TRUE(HasCall(direct.calls, "CHANGE_TOOL(2)"));
  EXPECT_EQ(trip.feedEnds.size(), direct.feedEnds.size());
  EXPECT_EQ(trip.rapidEnds.size(), direct.rapidEnds.size());
  ExpectSameCalls(direct.calls, trip.calls, 2e-4);
}


// One raster toolpath of a program: its cutter, its passes' direction and the ToolpathToolNumber its Cutting
// Parameters plan is given ("" keeps the plan's default).
struct ProgramToolpath {
  const char* diameter;
  const char* cornerRadius;
  const char* angle;
  const char* number;
};

// The stepped block machined by each toolpath in turn, all written into `tape` through `post` as one program
// (a plan of plans of their Cutting Parameters plans). A toolpath with a null diameter is one with no moves:
// passes that touch only surfaces over ground beside the block, where there are none.
std::string ProgramMacro(const std::vector<ProgramToolpath>& toolpaths, const std::string& post, const fs::path& tape) {
  std::string macro = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                      "entity ekModel = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
                      (kSource / "examples" / "stepped_block.stl").string() +
                      "\\\"\"], false);\n"
                      "entity ekTop = CreatePlan(5155, [s: \"Entities\"], [e: ekModel], [s: ], [s: ], false);\n"
                      "entity ekSurfaces = CreatePlan(5156, [s: \"Geometry\"], [e: ekTop], [s: ], [s: ], false);\n"
                      "entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekSurfaces], [s: ], [s: ], false);\n"
                      "entity ekBeside = CreatePlan(5157, [s: \"Surfaces\"], [e: ekSurfaces], [s: \"XMin\", \"XMax\", "
                      "\"YMin\", \"YMax\"], [s: \"300\", \"340\", \"300\", \"340\"], false);\n";
  std::string collected;
  for (std::size_t i = 0; i < toolpaths.size(); ++i) {
    const ProgramToolpath& t = toolpaths[i];
    const std::string n = std::to_string(i);
    const bool empty = t.diameter == nullptr;
    macro += "entity ekPasses" + n + " = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: " +
             (empty ? "ekBeside" : "ekBox") +
             ", ekSurfaces], [s: \"ToolCutterDiameter\", \"ToolCornerRadius\", \"MachStepover\", \"RasterAngle\", "
             "\"PosContactOnly\"], [s: \"" +
             (empty ? "6" : t.diameter) + "\", \"" + (empty ? "3" : t.cornerRadius) + "\", \"8\", \"" +
             (empty ? "0" : t.angle) + "\", \"" + (empty ? "true" : "false") + "\"], false);\n";
    macro += "entity ekLinked" + n + " = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPasses" + n +
             "], [s: \"LinkSafeZ\", \"LinkRetractStyle\"], [s: \"60\", \"2\"], false);\n";
    const bool numbered = !empty && *t.number;
    macro += "entity ekCutting" + n + " = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekLinked" + n + "], [s: " +
             (numbered ? "\"ToolpathToolNumber\", " : "") + "\"ToolpathSpindleSpeed\", \"FeedrateCutting\"], [s: " +
             (numbered ? "\"" + std::string(t.number) + "\", " : "") + "\"12000\", \"1500\"], false);\n";
    collected += (i ? ", ekCutting" : "ekCutting") + n;
  }
  macro += "entity ekAll = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: " + collected +
           "])], [s: ], [s: ], false);\n"
           "entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: ekAll], [s: \"PostProcessorName\", "
           "\"FileName\"], [s: \"\\\"" + post + "\\\"\", \"\\\"" + tape.string() + "\\\"\"], false);\n"
           "return [e: ekLinked0];\n}\n";
  return macro;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct ToolChangeCase {
  const char* name;
  ProgramToolpath second;
  const char* firstNumber;
  const char* changes;  // the program's tool changes in order; null: no program
  bool warned = false;  // the two cutters posted under one number are said to be
};

class PostedToolChanges : public PostEndToEnd, public ::testing::WithParamInterface<ToolChangeCase> {};

// A toolpath with another cutter than the one before it that would be written under the same tool number only
// because neither was given one is refused, naming both; a toolpath with the tool of the one before it needs no
// tool change; two cutters the macro gave one number are posted under it, with a warning naming both.
TEST_P(PostedToolChanges, EachToolIsChangedToOnceUnderANumberOfItsOwn) {
  const ToolChangeCase& c = GetParam();
  const std::string tape = std::string("tools-") + c.name + ".ngc";
  const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
  folder_->Write(tape, old);
  const ProgramToolpath first{"6", "3", "0", c.firstNumber};
  const Streamed run = Run(tape + ".mco", ProgramMacro({first, c.second}, "LinuxCNC", folder_->path() / tape));
  if (!c.changes) {
    EXPECT_NE(run.output.find("100 5140 101"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("uses another tool than the toolpath \"Raster Toolpath "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("but both would be tool 1: the post-processor LinuxCNC wrote no tape file. Give the "
                              "toolpath a ToolpathToolNumber of its own."),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Tape(tape), old);
    return;
  }
  const std::string program = Tape(tape);
  std::string changes;
  const std::regex change("T([0-9]+) M6");
  for (auto it = std::sregex_iterator(program.begin(), program.end(), change); it != std::sregex_iterator(); ++it)
    changes += (changes.empty() ? "" : " ") + (*it)[0].str();
  EXPECT_EQ(changes, c.changes) << run.output;
  const std::regex warning("warning: The toolpath \"Raster Toolpath [^\"]+\" uses another tool than the toolpath "
                           "\"Raster Toolpath [^\"]+\", but both are given tool [0-9]+: the post-processor LinuxCNC "
                           "writes them under one tool change, so the control cuts both with one tool\\.");
  EXPECT_EQ(std::regex_search(run.output, warning), c.warned) << run.output;
  EXPECT_EQ(Count(run.output, "under one tool change"), c.warned ? 1 : 0) << run.output;
  const linuxcnc::Interpretation interpreted =
      linuxcnc::Interpret(*folder_, folder_->path() / tape, "T1 P1 D6.000 Z0\nT2 P2 D3.000 Z0\n");
  if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  EXPECT_EQ(interpreted.exitCode, 0) << interpreted.err;
  const auto toolChanges = std::count_if(interpreted.calls.begin(), interpreted.calls.end(),
                                         [](const std::string& call) { return call.rfind("CHANGE_TOOL(", 0) == 0; });
  EXPECT_EQ(toolChanges, Count(changes, "M6"));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PostedToolChanges,
    ::testing::Values(ToolChangeCase{"SameToolUnnumbered", {"6", "3", "90", ""}, "", "T1 M6"},
                      ToolChangeCase{"OtherToolUnnumbered", {"3", "1.5", "90", ""}, "", nullptr},
                      ToolChangeCase{"OtherToolUnnumberedAfterANumber", {"3", "1.5", "90", ""}, "1", nullptr},
                      ToolChangeCase{"OtherToolNumbered", {"3", "1.5", "90", "2"}, "1", "T1 M6 T2 M6"},
                      ToolChangeCase{"OtherToolGivenTheSameNumber", {"3", "1.5", "90", "1"}, "", "T1 M6", true},
                      ToolChangeCase{"OtherToolsGivenOneNumber", {"3", "1.5", "90", "2"}, "2", "T2 M6", true},
                      ToolChangeCase{"SameToolGivenOneNumber", {"6", "3", "90", "2"}, "2", "T2 M6"}),
    [](const auto& info) { return std::string(info.param.name); });

// After each tool change the control applies the new tool's length from its tool table before the tool moves:
// without it, tools of different lengths cut off by the difference.
TEST_F(PostEndToEnd, EachToolChangeAppliesTheToolsLengthBeforeItMoves) {
  const ProgramToolpath rough{"6", "3", "0", "1"}, fine{"3", "1.5", "90", "2"};
  const Streamed run = Run("lengths.mco", ProgramMacro({rough, fine}, "LinuxCNC", folder_->path() / "lengths.ngc"));
  const linuxcnc::Interpretation interpreted =
      linuxcnc::Interpret(*folder_, folder_->path() / "lengths.ngc", "T1 P1 D6.000 Z30.000\nT2 P2 D3.000 Z55.000\n");
  if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.err << run.output;
  // rs274 reads the table in inches and gives lengths in the program's millimetres.
  const std::map<int, double> lengths{{1, 30.0 * 25.4}, {2, 55.0 * 25.4}};
  int tool = 0, changes = 0, movesWithoutTheLength = 0;
  double applied = 0.0;
  const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  const auto values = [&](const std::string& call) {
    std::vector<double> v;
    for (auto it = std::sregex_iterator(call.begin(), call.end(), number); it != std::sregex_iterator(); ++it)
      v.push_back(std::stod((*it)[0]));
    return v;
  };
  for (const std::string& call : interpreted.calls) {
    if (call.rfind("CHANGE_TOOL(", 0) == 0) {
      ++changes;
      tool = static_cast<int>(values(call).at(0));
      applied = 0.0;
    } else if (call.rfind("USE_TOOL_LENGTH_OFFSET(", 0) == 0) {
      applied = values(call).at(2);
    } else if (tool != 0 && (call.rfind("STRAIGHT_", 0) == 0 || call.rfind("ARC_FEED(", 0) == 0) &&
               std::fabs(applied - lengths.at(tool)) > 1e-3 && ++movesWithoutTheLength <= 3) {
      ADD_FAILURE() << call << " with tool " << tool << " under a length of " << applied;
    }
  }
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(movesWithoutTheLength, 0);
}

// A toolpath without moves among others is written as nothing, with a warning that names it; the others are
// written whole.
TEST_F(PostEndToEnd, AnEmptyToolpathIsLeftOutOfTheProgramWithAWarning) {
  const ProgramToolpath rough{"6", "3", "0", "1"}, none{nullptr, nullptr, nullptr, ""}, fine{"3", "1.5", "90", "2"};
  const Streamed run = Run("empty-between.mco", ProgramMacro({rough, none, fine}, "LinuxCNC", folder_->path() / "empty.ngc"));
  EXPECT_EQ(run.output.find("100 5140 101"), std::string::npos) << run.output;
  const std::regex warning("warning: The toolpath \"Raster Toolpath [^\"]+\" has no moves: the post-processor LinuxCNC "
                           "writes nothing of it\\.");
  EXPECT_TRUE(std::regex_search(run.output, warning)) << run.output;
  EXPECT_EQ(run.output.find("toolpath plan "), std::string::npos) << run.output;
  const std::string program = Tape("empty.ngc");
  EXPECT_NE(program.find("T1 M6"), std::string::npos) << program;
  EXPECT_NE(program.find("T2 M6"), std::string::npos) << program;
  EXPECT_EQ(program.substr(program.size() - 5), "M30\r\n");
  const linuxcnc::Interpretation interpreted =
      linuxcnc::Interpret(*folder_, folder_->path() / "empty.ngc", "T1 P1 D6.000 Z0\nT2 P2 D3.000 Z0\n");
  if (interpreted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  EXPECT_EQ(interpreted.exitCode, 0) << interpreted.err;
  EXPECT_FALSE(interpreted.feedEnds.empty());
}

class PostFunctionAnsweringFalse : public PostEndToEnd, public ::testing::WithParamInterface<FalseAnswer> {};

// A post function that answers false has not written its part: the post fails naming it, and the old program
// stays as it was.
TEST_P(PostFunctionAnsweringFalse, FailsThePostNamingItAndKeepsTheOldProgram) {
  const FalseAnswer& answer = GetParam();
  const std::string tape = std::string("false-") + answer.function + ".ngc";
  const std::string old = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";
  folder_->Write(tape, old);
  const Streamed failed = RunPosted(std::string("False") + answer.function, tape);
  EXPECT_NE(failed.output.find("100 5140 101"), std::string::npos) << failed.output;
  EXPECT_NE(failed.output.find(std::string("its function ") + answer.function +
                               " failed or returned false. No tape file was written, and an old one stays as it was."),
            std::string::npos)
      << failed.output;
  EXPECT_EQ(Tape(tape), old);
  EXPECT_EQ(LeftOverTemporaryFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Functions, PostFunctionAnsweringFalse, ::testing::ValuesIn(kFalseAnswers),
                         [](const auto& info) { return std::string(info.param.function); });

// Cutting Parameters over read-back CL data takes its tool, spindle and feeds from the External Toolpath plan as
// their defaults: the CL data's tool (a tip: radius and corner) passes its checks, and a spindle speed given over
// them is the one posted.
TEST_F(PostEndToEnd, CuttingParametersOverClDataReadBackPostTheReadTool) {
  const Streamed written = RunPosted("CLD", "cutting.cld");
  ASSERT_TRUE(fs::exists(folder_->path() / "cutting.cld")) << written.output;
  const std::string load = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                           "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
                           (folder_->path() / "cutting.cld").string() +
                           "\\\"\"], false);\n"
                           "entity ekPlan1 = CreatePlan(5214, [s: \"MachiningPasses\"], [e: ekPlan0], [s: ], [s: ], false);\n"
                           "entity ekCutting = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan1], "
                           "[s: \"ToolpathSpindleSpeed\"], [s: \"9000\"], false);\n" +
                           PostPlanLine("ekCutting", "LinuxCNC", "cutting.ngc") + "return [e: ekPlan1];\n}\n";
  const Streamed read = Run("cutting.mco", load);
  EXPECT_EQ(read.output.find("Validation of parameter"), std::string::npos) << read.output;
  ASSERT_TRUE(fs::exists(folder_->path() / "cutting.ngc")) << read.output;
  const linuxcnc::Interpretation posted =
      linuxcnc::Interpret(*folder_, folder_->path() / "cutting.ngc", "T1 P1 D6.000 Z0\nT2 P2 D6.000 Z0\n");
  if (posted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(posted.exitCode, 0) << posted.err;
  EXPECT_TRUE(HasCall(posted.calls, "CHANGE_TOOL(2)")) << Tape("cutting.ngc").substr(0, 400);
  EXPECT_TRUE(HasCall(posted.calls, "SET_SPINDLE_SPEED(0, 9000.0000)"));
  EXPECT_TRUE(HasCall(posted.calls, "SET_FEED_RATE(1500.0000)"));
  EXPECT_FALSE(posted.feedEnds.empty());
}

// Feeds given over read-back CL data: the toolpath keeps the feeds its file recorded (the example's 600 down the
// ramps at entry 1 of ToolpathFeedrates, its 1500 at entry 4), so a ToolpathFeedrates with a feed at each of those
// entries is what is posted, and a single feed (which has no moves of its own there) or a list without them is
// refused naming the toolpath by its label and what is wrong, with no tape written.
struct ReadBackFeedCase {
  const char* name;
  const char* names;
  const char* values;
  const char* refusal;  // nullptr: posted
};

class ReadBackFeeds : public PostEndToEnd, public ::testing::WithParamInterface<ReadBackFeedCase> {};

TEST_P(ReadBackFeeds, AreTheGivenOnesOrARefusalNamingWhatDoesNotApply) {
  const ReadBackFeedCase& c = GetParam();
  const std::string cld = std::string("feeds-") + c.name + ".cld", tape = std::string("feeds-") + c.name + ".ngc";
  const Streamed written = RunPosted("CLD", cld);
  ASSERT_TRUE(fs::exists(folder_->path() / cld)) << written.output;
  const std::string load = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                           "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
                           (folder_->path() / cld).string() +
                           "\\\"\"], false);\n"
                           "entity ekPlan1 = CreatePlan(5214, [s: \"MachiningPasses\"], [e: ekPlan0], [s: ], [s: ], false);\n"
                           "entity ekCutting = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan1], [s: " +
                           c.names + "], [s: " + c.values + "], false);\n" +
                           PostPlanLine("ekCutting", "LinuxCNC", tape) + "return [e: ekPlan1];\n}\n";
  const Streamed read = Run(std::string("feeds-") + c.name + ".mco", load);
  if (c.refusal) {
    // Named by its label, as the plan list shows it.
    EXPECT_NE(read.output.find("1300 3 error: The toolpath \"External Toolpath 1 [6x3] [:1]\" is read back"),
              std::string::npos)
        << read.output;
    EXPECT_NE(read.output.find(c.refusal), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("its entries 1 (F600), 4 (F1500) of ToolpathFeedrates"), std::string::npos) << read.output;
    EXPECT_EQ(read.output.find("Plan 3"), std::string::npos) << read.output;
    EXPECT_EQ(read.output.find("stopped"), std::string::npos) << read.output;
    EXPECT_FALSE(fs::exists(folder_->path() / tape));
    return;
  }
  ASSERT_TRUE(fs::exists(folder_->path() / tape)) << read.output;
  const linuxcnc::Interpretation posted =
      linuxcnc::Interpret(*folder_, folder_->path() / tape, "T1 P1 D6.000 Z0\nT2 P2 D6.000 Z0\n");
  if (posted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(posted.exitCode, 0) << posted.err;
  EXPECT_TRUE(HasCall(posted.calls, "SET_SPINDLE_SPEED(0, 9000.0000)")) << Tape(tape).substr(0, 400);
  EXPECT_TRUE(HasCall(posted.calls, "SET_FEED_RATE(400.0000)"));
  EXPECT_TRUE(HasCall(posted.calls, "SET_FEED_RATE(1000.0000)"));
  // No recorded feed is left (the interpreter's own reset sets 0).
  for (const std::string& call : posted.calls)
    if (call.rfind("SET_FEED_RATE(", 0) == 0 && call != "SET_FEED_RATE(0.0000)")
      EXPECT_TRUE(call == "SET_FEED_RATE(400.0000)" || call == "SET_FEED_RATE(1000.0000)") << call;
}

INSTANTIATE_TEST_SUITE_P(
    Given, ReadBackFeeds,
    ::testing::Values(
        ReadBackFeedCase{"Cutting", "\"FeedrateCutting\", \"ToolpathSpindleSpeed\"", "\"1000\", \"9000\"",
                         "so the FeedrateCutting given over it does not apply and the post-processor LinuxCNC wrote no "
                         "tape file"},
        ReadBackFeedCase{"RampDown", "\"FeedrateRampDown\"", "\"400\"",
                         "so the FeedrateRampDown given over it does not apply"},
        ReadBackFeedCase{"FourFeeds", "\"ToolpathFeedrates\"", "\"[r: 10000, 400, 1000, 1300]\"",
                         "but the ToolpathFeedrates given over it has no positive feed at entry 4, so the "
                         "post-processor LinuxCNC wrote no tape file"},
        ReadBackFeedCase{"EveryEntry", "\"ToolpathFeedrates\", \"ToolpathSpindleSpeed\"",
                         "\"[r: 10000, 400, 1000, 1300, 1000]\", \"9000\"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
