// The planar patch plan through the kernel's entry (kernel-run): a macro loads an IGES part, boxes its
// surfaces, lays a planar patch over the box's boundary at a height above the part, tessellates the patch and
// machines it with raster passes and their linking. The run ends without a failed plan (no 62240), and the
// linked toolpath's cutting moves ride on the patch over the whole box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/Formats/IGES/Evaluators/IGESNurbsPart.h"
#include "tests/Plans/PlanTestSupport.h"
#include "support/ToolRun.h"

namespace {

constexpr double kPatchHeight = 10.0;

class PlanarPatchEntryTest : public plan_test::PlanDatabaseTest {};

TEST_F(PlanarPatchEntryTest, RasterOverAPlanarPatchLinksThroughTheEntry) {
  const auto model = folder.path() / "part.igs";
  std::ofstream(model, std::ios::binary) << iges_testing::nurbs_part::NurbsPart().Text();
  const std::string macro =
      "// KESTRUM v5.0.14\nentityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model.string() + "\\\"\"], false);\n"
      "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], false);\n"
      "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], false);\n"
      "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n"
      "entity ekPlan4 = CreatePlan(5180, [s: \"ConstraintBoundaries\"], [e: ekPlan3], [s: \"PlanarPatchZHeight\"], "
      "[s: \"10.0000\"], false);\n"
      "entity ekPlan5 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan4], [s: ], [s: ], false);\n"
      "entity ekPlan6 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan5], "
      "[s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ContactAngleLo\", \"ContactAngleHi\", \"RasterAngle\", "
      "\"MachStepover\", \"PosContactOnly\", \"ToolBodyLength\", \"ToolFluteLength\", \"ToolShankDiameter\", "
      "\"ToolCutterDiameter\", \"ToolThickness\"], [s: \"3.0000\", \"-20.0000\", \"60.0000\", \"0.0000\", "
      "\"90.0000\", \"0\", \"2.0000\", \"false\", \"100\", \"55\", \"6.0000\", \"6.0000\", \"0.0000\"], false);\n"
      "entity ekPlan7 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan6], [s: \"LinkSafeZ\", "
      "\"LinkZClearance\", \"LinkVerticalLeadInRadius\", \"LinkRetractStyle\", \"LinkRampHeightOffset\", "
      "\"LinkDirectionStyle\"], [s: \"60.0000\", \"60.0000\", \"3.0000\", \"2\", \"60.0000\", \"1\"], false);\n"
      "return [e: ekPlan7];\n}\n";
  std::ofstream(folder.path() / "patch.mco") << macro;
  const testing_support::ToolRun run = testing_support::RunTool(
      KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder.path() / "patch.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("62240"), std::string::npos) << run.out.substr(0, 2000);
  bool status = false;
  int cutting = 0, offPatch = 0;
  double xmin = 1e9, xmax = -1e9;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    status |= line.rfind("100 ", 0) == 0;
    if (line.rfind("400 ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    double x, y, z;
    int feed;
    fields >> x >> y >> z >> feed;
    if (feed != 2) continue;
    ++cutting;
    offPatch += std::abs(z - kPatchHeight) > 0.02;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
  }
  EXPECT_FALSE(status) << run.out.substr(0, 2000);
  EXPECT_NE(run.out.find("\n700"), std::string::npos);
  // A pass over the flat patch is one cutting move: 29 of them, 2 mm apart across the box's 60 mm.
  EXPECT_EQ(cutting, 29) << run.out.substr(run.out.size() > 6000 ? run.out.size() - 6000 : 0);
  EXPECT_EQ(offPatch, 0);
  // The passes span the box of the part, x 0..110.
  EXPECT_LE(xmin, 1.0);
  EXPECT_GE(xmax, 109.0);
}

}  // namespace
