// One model written as binary STL, RAW, TRI, DMT (little-endian floats and big-endian doubles) and TTR, each
// run through `entry` with the raster chain and its linking plan: every format streams the boundary and the
// linked toolpath of the STL run, move for move.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "MeshFileBytes.h"
#include "STLBytes.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#if defined(KERNEL_RUN_PATH)

using namespace mesh_testing;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The raster chain of the example macro with its linking plan, the boundary taken from the model's extents and
// a cutter sized to the small model; it returns the linking plan, or the bounding-box plan for the boundary.
std::string Macro(const std::string& model, bool boundary) {
  std::string macro = ReadText(std::string(MILLROOK_SOURCE_DIR) + "/examples/raster_linking.mco.in");
  macro = std::regex_replace(macro, std::regex("@MODEL@"), model);
  macro = std::regex_replace(macro, std::regex(R"(\[s: "XMin", "XMax", "YMin", "YMax"\], \[s: "0.0000", "100.0000", "0.0000", "60.0000"\])"),
                             "[s: ], [s: ]");
  macro = std::regex_replace(macro, std::regex(R"("3.0000", "-1.0000", "60.0000", "0.0000", "90.0000", "0", "2.0000")"),
                             R"("0.5000", "-1.0000", "60.0000", "0.0000", "90.0000", "0", "0.2500")");
  macro = std::regex_replace(macro, std::regex(R"("6.0000", "6.0000", "0.0000"\])"), R"("1.0000", "1.0000", "0.0000"])");
  if (boundary) macro = std::regex_replace(macro, std::regex(R"(return \[e: ekPlan5\];)"), "return ekPlan3;");
  return macro;
}

struct Streams {
  std::string boundary;  // 800 ... 1100
  std::string toolpath;  // 300 ... 700
  std::string all;
};

std::string RunOne(const TempFolder& folder, const std::string& model, bool boundary) {
  const std::string macroPath = (folder / (model + (boundary ? ".boundary.mco" : ".mco"))).string();
  std::ofstream(macroPath) << Macro((folder / model).string(), boundary);
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", macroPath});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

Streams RunMacro(const TempFolder& folder, const std::string& model) {
  Streams s;
  std::istringstream lines(RunOne(folder, model, true) + RunOne(folder, model, false));
  std::string line;
  bool inBoundary = false, inToolpath = false;
  while (std::getline(lines, line)) {
    const std::string code = line.substr(0, line.find(' '));
    if (code == "200") continue;  // progress depends on timing
    s.all += line + "\n";
    if (code == "800") inBoundary = true;
    if (code == "300") inToolpath = true;
    if (inBoundary) s.boundary += line + "\n";
    if (inToolpath) s.toolpath += line + "\n";
    if (code == "1100") inBoundary = false;
    if (code == "700") inToolpath = false;
  }
  return s;
}

TEST(MeshReadersEndToEnd, EveryFormatStreamsTheBoundaryAndToolpathOfTheSameSTL) {
  TempFolder folder;
  const Model m = SteppedGrid(10, 2.0, 0.5);
  ASSERT_EQ(m.triangles.size(), 200u);
  std::vector<stl_testing::Facet> facets;
  for (const Triangle& t : m.triangles) {
    stl_testing::Facet f;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) f.corners[k][c] = static_cast<float>(m.points[static_cast<std::size_t>(t[k])][c]);
    facets.push_back(f);
  }
  folder.Write("model.stl", stl_testing::BinarySTL("stepped", facets));
  folder.Write("model.raw", RAWText({{"stepped", m}}));
  folder.Write("model.tri", TRIText("stepped", {m}));
  folder.Write("little.dmt", DMTFileBytes("stepped", false, false, {{m}}));
  folder.Write("big.dmt", DMTFileBytes("stepped", true, true, {{m}}));
  folder.Write("model.ttr", TTRFileBytes("stepped", m));

  const Streams stl = RunMacro(folder, "model.stl");
  // The boundary is the box of the written points.
  EXPECT_EQ(stl.boundary, "800\n900 0 0 0\n900 0 2 0\n900 2 2 0\n900 2 0 0\n900 0 0 0\n1100\n") << stl.all;
  ASSERT_NE(stl.toolpath.find("300 "), std::string::npos) << stl.all;
  ASSERT_NE(stl.toolpath.find("\n400 "), std::string::npos) << stl.all;
  ASSERT_NE(stl.toolpath.find("\n700\n"), std::string::npos) << stl.all;
  for (const char* model : {"model.raw", "model.tri", "little.dmt", "big.dmt", "model.ttr"}) {
    SCOPED_TRACE(model);
    const Streams s = RunMacro(folder, model);
    EXPECT_EQ(s.all.find("not supported yet"), std::string::npos) << s.all;
    EXPECT_EQ(s.all.find("\n100 "), std::string::npos) << s.all;
    EXPECT_EQ(s.boundary, stl.boundary) << s.all;
    EXPECT_EQ(s.toolpath, stl.toolpath);
  }
}

}  // namespace

#endif
