// The pencil passes plan through `entry`: a macro that loads the stepped block, makes its boundary and pencil
// passes and archives them; the archived passes lie where a ball dropped on every triangle rests, touching
// two faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "DatabasePlanTestSupport.h"
#include "Machining/ToolpathClasses.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "support/ToolRun.h"
#include "tests/Machining/DropCutterOracle.h"

#if defined(KERNEL_RUN_PATH)

namespace {

using namespace plan_test;

class PencilPassesArchiveTest : public PlanDatabaseTest {
protected:
  PencilPassesArchiveTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
  }
};

TEST_F(PencilPassesArchiveTest, ArchivedPencilPassesRestOnTwoFacesOfTheModel) {
  const std::string source = MILLROOK_SOURCE_DIR;
  const std::string model = source + "/examples/stepped_block.stl";
  const std::string archive = (folder / "pencil.kra").string();
  std::string macro = ReadWholeFile(source + "/examples/raster_plans.mco.in");
  macro = std::regex_replace(macro, std::regex("@MODEL@"), model);
  macro = std::regex_replace(
      macro, std::regex("entity ekPlan4 = CreatePlan\\(5124[^\\n]*\\n"),
      "entity ekPlan4 = CreatePlan(5135, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
      "[s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"PosContactOnly\", \"ToolBodyLength\", "
      "\"ToolFluteLength\", \"ToolShankDiameter\", \"ToolCutterDiameter\"], [s: \"3.0000\", \"-19.5000\", "
      "\"60.0000\", \"false\", \"100\", \"55\", \"6.0000\", \"6.0000\"], bDisplayDialogs);\n");
  macro = std::regex_replace(
      macro, std::regex("return ekPlan4;"),
      "entity ekPlan5 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan4, "
      "GetPlanOutputByIndex(ekPlan4, 0)], [s: \"FileName\"], [s: \"\\\"" + archive + "\\\"\"], bDisplayDialogs);\n"
      "return ekPlan3;");
  std::ofstream(folder / "pencil.mco") << macro;
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "pencil.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("200 5135 "), std::string::npos) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) EXPECT_TRUE(line.rfind("100 ", 0) != 0) << line;

  const CEntityKey loader = MakeLoader(db, Quoted(archive));
  EvaDatabaseLoaderPlan evaluator(&db, loader);
  ASSERT_TRUE(evaluator.Run(nullptr));
  EntityList listed;
  db.GetKeysOfType(listed, 5076);
  ASSERT_GT(listed.GetCount(), 0);

  const std::vector<drop_oracle::Triangle> triangles = drop_oracle::ReadBinaryStl(model);
  const drop_oracle::Cutter ball{3.0, 3.0};
  int points = 0, twoFaces = 0, lifted = 0;
  for (int i = 0; i < listed.GetCount(); ++i) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, listed[i], true);
    for (const GridC& polyline : toolpath->polylines)
      for (int k = 0; k < polyline.count; ++k) {
        const CVector3f f = toolpath->points.Get(GridVal::Index(polyline.GetVertex(k)));
        const std::optional<double> z = drop_oracle::Drop(ball, f.x, f.y, triangles);
        ASSERT_TRUE(z);
        // Never below where the ball rests (within the float positions' reach on the steep flanks); above it
        // only where a pass lifts over a jump of the resting height.
        EXPECT_GE(f.z, *z - 1e-3) << f.x << " " << f.y;
        if (f.z > *z + 1e-3) {
          ++lifted;
          continue;
        }
        ++points;
        // The ball there touches faces that are not coplanar: a corner, not a single surface.
        std::vector<CVector3f> normals;
        const CVector3d centre(f.x, f.y, *z + ball.R);
        for (const drop_oracle::Triangle& t : triangles) {
          if (drop_oracle::DistanceToTriangle(centre, t) > ball.R + 0.02) continue;
          const CVector3f u = t.p[1] - t.p[0], v = t.p[2] - t.p[0];
          CVector3f n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
          const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
          if (len == 0.0f) continue;
          n = CVector3f(n.x / len, n.y / len, n.z / len);
          bool known = false;
          for (const CVector3f& m : normals) known = known || std::fabs(m.x * n.x + m.y * n.y + m.z * n.z) > 0.999f;
          if (!known) normals.push_back(n);
        }
        if (normals.size() >= 2) ++twoFaces;
      }
  }
  EXPECT_GT(points, 0);
  // A band of 0.02 around the ball also takes in faces it only nears; most points lie in a corner.
  EXPECT_GT(twoFaces, points * 9 / 10) << twoFaces << " of " << points;
  EXPECT_LT(lifted, points / 10) << lifted << " lifted of " << points;
}

}  // namespace

#endif
