// The guide's detected-holes road on a part whose hole axes are not exactly the tool's, as axes fitted to a CAD
// model's surfaces never are: a plate with two blind holes, one off vertical by 0.0001 rad (well inside the
// Detect Holes plan's angle tolerance), one tilted 5 degrees, in millimetres and in metres. Both are found as
// built at either scale; the nearly vertical hole is drilled where it opens, in a program LinuxCNC's rs274
// runs; the tilted one is left out with a warning that names it and says why.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HolePlate.h"
#include "tests/support/LinuxCncInterpreter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNearlyVertical = 1e-4;  // radians
constexpr double kTilted = 5.0 * std::numbers::pi / 180.0;

// A 60 x 40 x 20 plate with blind holes of diameter 6, 12 deep with a drill point, whose axes lean in x by the
// given angles from their top centres (15, 20, 20) and (45, 20, 20); all lengths times `scale`.
hole_plate::Plate LeaningHolesPlate(double scale) {
  hole_plate::Plate plate;
  const auto s = [scale](double x, double y, double z) { return CVector3d(x * scale, y * scale, z * scale); };
  plate.Patch(s(0, 0, 20), s(60, 0, 20), s(0, 13, 20), s(60, 13, 20));
  plate.Patch(s(0, 27, 20), s(60, 27, 20), s(0, 40, 20), s(60, 40, 20));
  plate.Patch(s(0, 13, 20), s(8, 13, 20), s(0, 27, 20), s(8, 27, 20));
  plate.Patch(s(22, 13, 20), s(38, 13, 20), s(22, 27, 20), s(38, 27, 20));
  plate.Patch(s(52, 13, 20), s(60, 13, 20), s(52, 27, 20), s(60, 27, 20));
  plate.Patch(s(0, 0, 0), s(60, 0, 0), s(0, 40, 0), s(60, 40, 0));
  for (const auto& [x, lean] : {std::pair{15.0, kNearlyVertical}, std::pair{45.0, kTilted}}) {
    const CVector3d down(std::sin(lean), 0, -std::cos(lean));
    const CVector3d top = s(x, 20, 20), floor = top + down * (12 * scale);
    plate.Revolved(top, floor, 3 * scale, 3 * scale);
    plate.Revolved(floor, floor + down * (3 * scale / std::tan(59 * std::numbers::pi / 180)), 3 * scale, 0);
  }
  return plate;
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

struct Units {
  const char* name;
  double scale;    // file units per millimetre
  int unitFlag;    // IGES: 2 millimetres, 6 metres
  const char* unitName;
};

class DetectedHolesDrilling : public ::testing::TestWithParam<Units> {};

TEST_P(DetectedHolesDrilling, DrillsTheHoleWhoseFittedAxisIsTheToolsAndSaysWhyTheTiltedOneIsLeftOut) {
  const Units& u = GetParam();
  TempFolder folder;
  hole_plate::Plate plate = LeaningHolesPlate(u.scale);
  plate.file.global = iges_testing::GlobalSection(u.unitFlag);
  if (u.unitFlag != 2) Replace(plate.file.global, "2HMM", std::string("1H") + u.unitName);
  const fs::path model = folder.Write("plate.igs", plate.file.Text());
  std::string macro = ReadFileText(fs::path(MILLROOK_SOURCE_DIR) / "examples" / "guide" / "detected-holes.mco");
  Replace(macro, "examples/drilled_plate.igs", model.string());
  Replace(macro, "build/guide-detected.ngc", (folder.path() / "holes.ngc").string());
  const fs::path path = folder.Write("detected-holes.mco", macro);
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--verbose", "--summary", path.string()},
                               {"MILLROOK_KERNEL_SETTINGS=" MILLROOK_KERNEL_SETTINGS_FILE});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Both are found as they are built, at either scale: a bore with a drill point, 12 + 3 / tan 59 deep.
  for (const char* top : {"(15.000,  20.000,  20.000), (", "(45.000,  20.000,  20.000), ("}) {
    const std::size_t found = run.err.find(top);
    ASSERT_NE(found, std::string::npos) << top << "\n" << run.err;
    EXPECT_NE(run.err.substr(found, run.err.find('\n', found) - found).find("dep = 13.803"), std::string::npos)
        << run.err;
  }
  // The warning names the tilted hole by its label (which holds its top centre), once.
  const std::string why = " is not drilled: its axis is 5 degrees off the tool axis, more than the 0.5 degrees of the "
                          "Detect Holes plan's DetectHolesAngleTolerance.";
  const std::size_t said = run.err.find(why);
  ASSERT_NE(said, std::string::npos) << run.err;
  const std::size_t line = run.err.rfind('\n', said) + 1;
  EXPECT_EQ(run.err.compare(line, 9, "warning: "), 0) << run.err;
  EXPECT_NE(run.err.substr(line, said - line).find("(45.000,  20.000,  20.000)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(why, said + 1), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("(15.000,  20.000,  20.000) dia = 6.000"), std::string::npos) << run.err;

  const linuxcnc::Interpretation posted = linuxcnc::Interpret(folder, folder.path() / "holes.ngc");
  if (posted.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  ASSERT_EQ(posted.exitCode, 0) << posted.err;
  // One spot drilling plunge, 3 mm deep at the nearly vertical hole's top centre, and none near the other.
  int plunges = 0;
  for (const CVector3d& p : posted.feedEnds) {
    EXPECT_LT(std::hypot(p.x - 15, p.y - 20), 1e-3) << p.x << ", " << p.y;
    if (std::fabs(p.z - 17) < 1e-3) ++plunges;
  }
  EXPECT_EQ(plunges, 1) << ReadFileText(folder.path() / "holes.ngc");
}

INSTANTIATE_TEST_SUITE_P(Units, DetectedHolesDrilling,
                         ::testing::Values(Units{"Millimetres", 1.0, 2, "MM"}, Units{"Metres", 0.001, 6, "M"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
