// The bundled utility example through `entry` by kernel-run: the project settings plan names the folder and
// prefix before anything else runs, so the archiver's default file name is directory + prefix + ".kra"; the
// Select plan over the tessellation with the level switch on feeds the bounding box the same surfaces as the
// plain example, and with both switches off no point is streamed and nothing fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Plans/Lettering/FontGeometryPlan.h"
#include "Render/OutlineFont.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

struct ExampleRun {
  int exitCode = -1;
  std::vector<std::string> toolpathLines;  // 300 to 700 lines as printed
  std::vector<std::string> boundaryLines;  // 800, 900, 1000 and 1100 lines as printed
  std::vector<std::string> failures;       // 100 lines whose status is a failure (101)
  std::string out;
};

// The raster linking example with a shaft profile plan between its raster plan and its linking plan.
std::vector<std::pair<std::string, std::string>> WithShaftProfile(const std::string& names, const std::string& values) {
  return {{"@MODEL@", (kSource / "examples" / "stepped_block.stl").string()},
          {"// Raster Linking Plan",
           "entity ekShaft = CreatePlan(5134, [s: \"SourcePlan\"], [e: ekPlan4], [s: " + names + "], [s: " + values +
               "], bDisplayDialogs);\n// Raster Linking Plan"},
          {"[s: \"MachiningPasses\"], [e: ekPlan4]", "[s: \"MachiningPasses\"], [e: ekShaft]"}};
}

std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values)
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  return text;
}

class UtilityExampleTest : public ::testing::Test {
protected:
  ExampleRun RunExample(const std::string& example, const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(kSource / "examples" / example);
    std::stringstream text;
    text << in.rdbuf();
    const auto path = folder.path() / (example + ".mco");
    std::ofstream(path) << Fill(text.str(), values);
    const testing_support::ToolRun tool =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", path.string()});
    ExampleRun run;
    run.exitCode = tool.exitCode;
    run.out = tool.out;
    std::istringstream lines(tool.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string code = line.substr(0, line.find(' '));
      if (code == "800" || code == "900" || code == "1000" || code == "1100") run.boundaryLines.push_back(line);
      if (code == "300" || code == "400" || code == "500" || code == "600" || code == "700")
        run.toolpathLines.push_back(line);
      std::istringstream fields(line);
      int c = 0, type = 0, status = 0;
      if (fields >> c >> type >> status && c == 100 && status == 101) run.failures.push_back(line);
    }
    return run;
  }

  std::vector<std::pair<std::string, std::string>> Values(const std::string& byLevel, const std::string& byColor) {
    return {{"@MODEL@", (kSource / "examples" / "stepped_block.stl").string()},
            {"@DIRECTORY@", (folder.path() / "project").string()},
            {"@PREFIX@", "block"},
            {"@BYLEVEL@", byLevel},
            {"@BYCOLOR@", byColor}};
  }

  TempFolder folder;
};

TEST_F(UtilityExampleTest, ArchiveFollowsTheProjectAndTheSelectionStreamsThePlainRectangle) {
  std::filesystem::create_directories(folder.path() / "project");
  const ExampleRun plain = RunExample("first_plans.mco.in", Values("true", "false"));
  ASSERT_EQ(plain.exitCode, 0) << plain.out;
  ASSERT_FALSE(plain.boundaryLines.empty()) << plain.out;

  const ExampleRun selected = RunExample("utility_plans.mco.in", Values("true", "false"));
  EXPECT_EQ(selected.exitCode, 0) << selected.out;
  EXPECT_TRUE(selected.failures.empty()) << selected.out;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "project" / "block.kra")) << selected.out;
  EXPECT_EQ(selected.boundaryLines, plain.boundaryLines) << selected.out;
}

// Nothing selected: the bounding box of no surfaces is the degenerate rectangle the box plan makes of empty
// extents, which entry streams as one boundary without points; nothing fails.
TEST_F(UtilityExampleTest, BothSwitchesOffStreamNoPointAndNothingFails) {
  std::filesystem::create_directories(folder.path() / "project");
  const ExampleRun none = RunExample("utility_plans.mco.in", Values("false", "false"));
  EXPECT_EQ(none.exitCode, 0) << none.out;
  EXPECT_EQ(none.boundaryLines, (std::vector<std::string>{"800", "1100"})) << none.out;
  EXPECT_TRUE(none.failures.empty()) << none.out;
}

// The shaft profile plan takes over the raster plan's passes: the linked toolpath is the raster example's.
TEST_F(UtilityExampleTest, ShaftProfileTakesOverTheRasterPasses) {
  const ExampleRun raster = RunExample("raster_linking.mco.in", Values("true", "false"));
  ASSERT_EQ(raster.exitCode, 0) << raster.out;
  ASSERT_GT(raster.toolpathLines.size(), 10u) << raster.out;
  const struct {
    const char* names;
    const char* values;
  } cases[] = {
      {"", ""},
      // Below the cutter's radius: the box set is built with the cutter's.
      {"\"ShaftProfileMinShaftRadius\", \"ShaftProfileMaxShaftRadius\"", "\"0.5\", \"1\""},
      {"\"ShaftProfileEnable\"", "\"false\""},
  };
  for (const auto& c : cases) {
    const ExampleRun shaft = RunExample("raster_linking.mco.in", WithShaftProfile(c.names, c.values));
    EXPECT_EQ(shaft.exitCode, 0) << c.names << shaft.out;
    EXPECT_TRUE(shaft.failures.empty()) << c.names << shaft.out;
    EXPECT_EQ(shaft.toolpathLines, raster.toolpathLines) << c.names;
  }
}

// Trimming to surfaces is refused for this plan type: the run reports a failure and streams no toolpath.
// The shaft profile plan's own check refuses trimming, so CreatePlan refuses the value and the macro with it.
TEST_F(UtilityExampleTest, ShaftProfileWithTrimmingToSurfacesFails) {
  const ExampleRun shaft =
      RunExample("raster_linking.mco.in", WithShaftProfile("\"EnableTrimToSurfaces\"", "\"true\""));
  EXPECT_NE(shaft.out.find("100 0 102"), std::string::npos) << shaft.out;
  EXPECT_TRUE(shaft.toolpathLines.empty()) << shaft.out;
}

// A line of text through entry: the font geometry's curves, tessellated and converted to boundaries, stream
// one closed boundary per contour ("A" two, "B" three) spanning A's box and B's shifted by A's advance.
TEST_F(UtilityExampleTest, FontGeometryStreamsOneClosedBoundaryPerContour) {
  COutlineFont font(FindFontFile("DejaVu Sans", nullptr));
  if (!font.IsUsable()) GTEST_SKIP() << "no DejaVu Sans (scripts/setup.sh installs fonts-dejavu-core)";
  const std::string macro =
      "// KESTRUM v5.0.14\nentityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      "entity ekFont = CreatePlan(5162, [s: ], [e: ], [s: \"Text\", \"FontFaceName\", \"FontHeight\"], "
      "[s: \"\\\"AB\\\"\", \"\\\"DejaVu Sans\\\"\", \"-16\"], false);\n"
      "entity ekCurves = CreatePlan(5190, [s: \"Geometry\"], [e: ekFont], [s: ], [s: ], false);\n"
      "entity ekBoundary = CreatePlan(5168, [s: \"Tessellations\"], [e: ekCurves], [s: ], [s: ], false);\n"
      "return ekBoundary;\n}\n";
  const auto path = folder.path() / "font.mco";
  std::ofstream(path) << macro;
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", path.string()});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::vector<CVector2d>> boundaries;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int code = 0;
    fields >> code;
    if (code == 800) boundaries.emplace_back();
    double x = 0, y = 0;
    if (code == 900 && fields >> x >> y) boundaries.back().push_back({x, y});
    EXPECT_NE(code, 100) << line;
  }
  ASSERT_EQ(boundaries.size(), 5u) << run.out;
  COutlineDesignGlyph a, b;
  ASSERT_TRUE(font.DesignGlyph(U'A', a));
  ASSERT_TRUE(font.DesignGlyph(U'B', b));
  const double scale = EvaFontGeometryPlan::Scale(-16, font.UnitsPerEm());
  double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
  for (const auto& boundary : boundaries) {
    ASSERT_GT(boundary.size(), 2u);
    EXPECT_NEAR(boundary.front().x, boundary.back().x, 1e-6);
    EXPECT_NEAR(boundary.front().y, boundary.back().y, 1e-6);
    for (const CVector2d& p : boundary)
      xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y), xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
  }
  // Within the curve tessellation's tolerance: the glyph boxes hold the controls, the curves run inside them.
  constexpr double kTolerance = 0.02;
  EXPECT_NEAR(xMin, a.xMin * scale, kTolerance);
  EXPECT_NEAR(xMax, (a.advance + b.xMax) * scale, kTolerance);
  EXPECT_NEAR(yMin, std::min(a.yMin, b.yMin) * scale, kTolerance);
  EXPECT_NEAR(yMax, std::max(a.yMax, b.yMax) * scale, kTolerance);
}

}  // namespace
