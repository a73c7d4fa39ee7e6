// The bundled raster macro through `entry`, with an archiver waiting for the raster plan: the raster plan
// reports progress, the rectangle streams, and the archived passes lie on the model. Every stored point is at
// the cutter height that brute force over all triangles of the STL file gives, and between stored points the
// moves stay within the machining and thinning tolerances of that height.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Machining/ToolpathClasses.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "support/ToolRun.h"
#include "tests/Machining/DropCutterOracle.h"

namespace {

// A step of the bundled part in small: an upper level at z 40 for x < 60, a riser at x 60 and a lower level at
// z 20 beyond, 20 wide in y.
std::vector<drop_oracle::Triangle> TinyStep() {
  using V = CVector3f;
  auto quad = [](V a, V b, V c, V d) {
    return std::vector<drop_oracle::Triangle>{{{a, b, c}}, {{a, c, d}}};
  };
  std::vector<drop_oracle::Triangle> mesh;
  for (const auto& q : {quad(V(50, -10, 40), V(60, -10, 40), V(60, 10, 40), V(50, 10, 40)),
                        quad(V(60, -10, 20), V(60, -10, 40), V(60, 10, 40), V(60, 10, 20)),
                        quad(V(60, -10, 20), V(70, -10, 20), V(70, 10, 20), V(60, 10, 20))})
    mesh.insert(mesh.end(), q.begin(), q.end());
  return mesh;
}

struct ClosedFormCase {
  const char* name;
  double x;
  double drop;   // the ball's tip height over (x, 0)
  double below;  // a tip that far below the drop...
  double depth;  // ...reaches this deep into the step
};

// The brute force of the archive test against closed forms: on the level the ball sits on the plane; over the
// riser it rolls on the edge (60, 40), its tip at 37 + sqrt(9 - (x - 60)^2); beyond x = 63 it is on the lower
// level. Lowered on the rolling part, its depth is measured from the edge, not vertically.
TEST(GridPassesBruteForce, DropAndDepthMatchClosedFormsOnAStep) {
  const std::vector<drop_oracle::Triangle> step = TinyStep();
  const drop_oracle::Cutter ball{3.0, 3.0};
  auto rolling = [](double x) { return 37.0 + std::sqrt(9.0 - (x - 60.0) * (x - 60.0)); };
  auto fromEdge = [](double x, double tip) { return 3.0 - std::hypot(x - 60.0, tip + 3.0 - 40.0); };
  const ClosedFormCase cases[] = {
      {"upper level", 55.0, 40.0, 0.01, 0.01},
      {"on the edge", 60.0, 40.0, 0.01, 0.01},
      {"rolling, shallow", 60.5, rolling(60.5), 0.01, fromEdge(60.5, rolling(60.5) - 0.01)},
      {"rolling, steep", 62.98168, rolling(62.98168), 0.06, fromEdge(62.98168, rolling(62.98168) - 0.06)},
      {"lower level", 65.0, 20.0, 0.01, 0.01},
  };
  for (const ClosedFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> z = drop_oracle::Drop(ball, c.x, 0.0, step);
    ASSERT_TRUE(z);
    EXPECT_NEAR(*z, c.drop, 1e-9);
    EXPECT_NEAR(drop_oracle::BallPenetration(ball.R, {c.x, 0.0, c.drop}, step), 0.0, 1e-9);
    EXPECT_NEAR(drop_oracle::BallPenetration(ball.R, {c.x, 0.0, c.drop - c.below}, step), c.depth, 1e-9);
  }
  // Six hundredths below the drop on the steep part is six thousandths into the part.
  EXPECT_LT(fromEdge(62.98168, rolling(62.98168) - 0.06), 0.007);
}

// A tilted plane z = x / 2: the ball's centre lies its radius from the plane along the normal, and a tip lowered
// by d reaches d times the normal's z component into it.
TEST(GridPassesBruteForce, DropAndDepthMatchClosedFormsOnATiltedPlane) {
  const std::vector<drop_oracle::Triangle> plane = {{{{-50, -50, -25}, {50, -50, 25}, {50, 50, 25}}},
                                                    {{{-50, -50, -25}, {50, 50, 25}, {-50, 50, -25}}}};
  const drop_oracle::Cutter ball{3.0, 3.0};
  const double nz = 1.0 / std::sqrt(1.25);
  for (const double x : {-10.0, 0.0, 7.5}) {
    SCOPED_TRACE(x);
    const double drop = x / 2 + 3.0 / nz - 3.0;
    const std::optional<double> z = drop_oracle::Drop(ball, x, 1.0, plane);
    ASSERT_TRUE(z);
    EXPECT_NEAR(*z, drop, 1e-9);
    EXPECT_NEAR(drop_oracle::BallPenetration(ball.R, {x, 1.0, drop - 0.05}, plane), 0.05 * nz, 1e-9);
  }
}

}  // namespace

#if defined(KERNEL_RUN_PATH)

namespace {

using namespace plan_test;

class GridPassesArchiveTest : public PlanDatabaseTest {
protected:
  GridPassesArchiveTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
  }
};

// Runs the raster macro with the archiver and loads the archive; the stored mill toolpaths in `toolpaths`.
void RunAndLoad(CEntityDatabase& db, const TempFolder& folder, std::vector<CEntityKey>& toolpaths) {
  const std::string source = MILLROOK_SOURCE_DIR;
  const std::string model = source + "/examples/stepped_block.stl";
  const std::string archive = (folder / "raster.kra").string();
  std::string macro = ReadWholeFile(source + "/examples/raster_plans.mco.in");
  macro = std::regex_replace(macro, std::regex("@MODEL@"), model);
  macro = std::regex_replace(
      macro, std::regex("return ekPlan4;"),
      "entity ekPlan5 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan4, "
      "GetPlanOutputByIndex(ekPlan4, 0)], [s: \"FileName\"], [s: \"\\\"" + archive + "\\\"\"], bDisplayDialogs);\n"
      "return ekPlan3;");
  std::ofstream(folder / "raster.mco") << macro;
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "raster.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("800\n900 0 0 0\n900 0 60 0\n900 100 60 0\n900 100 0 0\n900 0 0 0\n1100\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("200 "), std::string::npos) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) EXPECT_TRUE(line.rfind("100 ", 0) != 0) << line;

  const CEntityKey loader = MakeLoader(db, Quoted(archive));
  EvaDatabaseLoaderPlan evaluator(&db, loader);
  ASSERT_TRUE(evaluator.Run(nullptr));
  EntityList listed;
  db.GetKeysOfType(listed, 5076);
  for (int i = 0; i < listed.GetCount(); ++i) toolpaths.push_back(listed[i]);
}

TEST_F(GridPassesArchiveTest, RasterRunReportsProgressStreamsTheRectangleAndArchivesOnePassPerLine) {
  std::vector<CEntityKey> toolpaths;
  RunAndLoad(db, folder, toolpaths);
  // The block is 60 deep across the passes, 2 apart: 31 lines, of which the two on the boundary's edges lie
  // wholly within its trim band and are cut away.
  ASSERT_EQ(toolpaths.size(), 29u);
  for (std::size_t i = 0; i < toolpaths.size(); ++i) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, toolpaths[i], true);
    EXPECT_FALSE(toolpath->polylines.empty());
  }
}

// Every stored point lies at the brute-force drop height of its XY, and between stored points the ball never
// reaches deeper into the model than the machining tolerance plus the thinning tolerance. The depth is taken
// along the surface normal (the ball's radius less the distance from its centre to the nearest triangle): on a
// steep move, such as the ball rolling up the riser or onto the hemisphere, the height below the drop is that
// depth divided by the cosine of the slope, and says nothing of how deep the cut goes.
TEST_F(GridPassesArchiveTest, ArchivedRasterPassesLieOnTheModel) {
  std::vector<CEntityKey> toolpaths;
  RunAndLoad(db, folder, toolpaths);
  ASSERT_FALSE(toolpaths.empty());
  const std::string model = std::string(MILLROOK_SOURCE_DIR) + "/examples/stepped_block.stl";

  const std::vector<drop_oracle::Triangle> triangles = drop_oracle::ReadBinaryStl(model);
  const drop_oracle::Cutter ball{3.0, 3.0};
  const double allowance = 0.02 + 0.002;  // machining tolerance and thinning tolerance
  int points = 0, samples = 0, steep = 0;
  double deepest = 0.0;
  for (CEntityKey key : toolpaths) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, key, true);
    for (const GridC& polyline : toolpath->polylines) {
      CVector3d last;
      for (int k = 0; k < polyline.count; ++k) {
        const CVector3f f = toolpath->points.Get(GridVal::Index(polyline.GetVertex(k)));
        const CVector3d p{f.x, f.y, f.z};
        const std::optional<double> z = drop_oracle::Drop(ball, p.x, p.y, triangles);
        ASSERT_TRUE(z);
        EXPECT_NEAR(p.z, *z, 1e-4) << p.x << " " << p.y;
        ++points;
        const double h = std::hypot(p.x - last.x, p.y - last.y);
        if (k > 0 && h > 0.003) {
          if (std::fabs(p.z - last.z) > h) ++steep;
          for (int s = 1; s < 8; ++s) {
            const double t = s / 8.0;
            const CVector3d at = last + (p - last) * t;
            const double depth = drop_oracle::BallPenetration(ball.R, at, triangles);
            deepest = std::max(deepest, depth);
            EXPECT_LE(depth, allowance) << at.x << " " << at.y << " " << at.z;
            ++samples;
          }
        }
        last = p;
      }
    }
  }
  EXPECT_GT(points, 100);
  EXPECT_GT(samples, 100);
  EXPECT_GT(steep, 10);       // the riser and the hemisphere's flanks are crossed
  EXPECT_GT(deepest, 0.005);  // and the moves do touch the model between their ends
}

}  // namespace

#endif
