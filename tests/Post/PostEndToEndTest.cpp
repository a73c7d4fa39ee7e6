// The raster example with its Post-Processor plan run through kernel-run, with a settings file that registers
// the shipped posts and a few written here. The LinuxCNC program must pass LinuxCNC's own interpreter with
// every feed move ending where the streamed toolpath has a vertex or an arc end; posts that answer only some
// callbacks get every move through the ones they have; the CL data post's file, loaded again and taken over
// by an External Toolpath plan, streams the same toolpath.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/Coordinates.h"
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
    const fs::path file = folder_->Write("kernel-settings.ini", settings);
    setenv("MILLROOK_KERNEL_SETTINGS", file.string().c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("MILLROOK_KERNEL_SETTINGS");
    delete folder_;
    folder_ = nullptr;
  }

  // The example, posted by `post` into `tape` in the suite's folder.
  static Streamed RunPosted(const std::string& post, const std::string& tape) {
    std::string macro = ReadText(kSource / "examples" / "post_raster.mco.in");
    Replace(macro, "@MODEL@", (kSource / "examples" / "stepped_block.stl").string());
    Replace(macro, "@TAPE@", (folder_->path() / tape).string());
    Replace(macro, "\\\"LinuxCNC\\\"", "\\\"" + post + "\\\"");
    return Run(post + ".mco", macro);
  }
  static Streamed Run(const std::string& name, const std::string& macro) {
    const fs::path path = folder_->Write("run-" + name, macro);
    const testing_support::ToolRun run = RunTool(MILLROOK_KERNEL_RUN, *folder_, {path.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Streamed s = ParseStream(run.out);
    s.output += run.err;
    return s;
  }
  static std::string Tape(const std::string& name) { return ReadText(folder_->path() / name); }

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
  EXPECT_EQ(interpreted.arcs, static_cast<int>(streamed.arcs.size()));
  const std::vector<CVector3d> ends = streamed.Ends();
  int off = 0;
  for (const CVector3d& p : interpreted.feedEnds)
    if (!NearOne(p, ends, 1e-4)) ++off;
  EXPECT_EQ(off, 0) << "of " << interpreted.feedEnds.size() << " feed moves";
  // And nothing of the toolpath is left out.
  std::vector<CVector3d> reached = interpreted.feedEnds;
  reached.insert(reached.end(), interpreted.rapidEnds.begin(), interpreted.rapidEnds.end());
  int missed = 0;
  for (const CVector3d& p : ends)
    if (!NearOne(p, reached, 1e-4)) ++missed;
  EXPECT_EQ(missed, 0) << "of " << ends.size() << " streamed ends";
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

}  // namespace
