// The pencil passes plan through `entry`: a macro that loads the stepped block, makes its boundary and pencil
// passes and archives them; the archived passes lie where a ball dropped on every triangle rests, touching
// two faces. The main program's Pencil macro, its passes archived, on the bundled block placed as the program
// writes it and on a round pocket with an island: every pass point within 1e-3 of two faces of a corner.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Machining/ToolpathClasses.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "support/ToolRun.h"
#include "tests/Entry/slow/PencilModels.h"
#include "tests/Entry/slow/StrategyModels.h"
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

// The closest point of a closed triangle to p (by the triangle's regions: vertices, edges, inside).
CVector3d ClosestPointOnTriangle(const CVector3d& p, const drop_oracle::Triangle& t) {
  const CVector3d a = drop_oracle::D(t.p[0]), b = drop_oracle::D(t.p[1]), c = drop_oracle::D(t.p[2]);
  const CVector3d ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0.0 && d2 <= 0.0) return a;
  const CVector3d bp = p - b;
  const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0.0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + ab * (d1 / (d1 - d3));
  const CVector3d cp = p - c;
  const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0.0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  if (sum == 0.0) return a;  // degenerate: any vertex is as near as the triangle gets
  return a + ab * (vb / sum) + ac * (vc / sum);
}

// The directions from the ball's centre to every point where it touches the part within `gap`: one per
// triangle, from the triangle's closest point. Two touching faces of a corner give directions apart; the two
// triangles of one convex edge touched on that edge give the same direction.
std::vector<CVector3d> ContactDirections(double R, const CVector3d& tip, double gap,
                                         const std::vector<drop_oracle::Triangle>& triangles) {
  const CVector3d centre(tip.x, tip.y, tip.z + R);
  std::vector<CVector3d> out;
  for (const drop_oracle::Triangle& t : triangles) {
    const CVector3d d = ClosestPointOnTriangle(centre, t) - centre;
    const double l = std::sqrt(d.Dot(d));
    if (l <= R + gap && l > 0.0) out.push_back(d / l);
  }
  return out;
}

// Whether the directions hold two apart by more than the angle whose cosine is given.
bool TwoApart(const std::vector<CVector3d>& directions, double cosine) {
  for (std::size_t i = 0; i < directions.size(); ++i)
    for (std::size_t j = i + 1; j < directions.size(); ++j)
      if (directions[i].Dot(directions[j]) < cosine) return true;
  return false;
}

struct PencilModel {
  const char* name;
  std::vector<drop_oracle::Triangle> (*make)();
};
void PrintTo(const PencilModel& model, std::ostream* os) { *os << model.name; }

std::vector<drop_oracle::Triangle> BundledBlockInBillet() {
  return strategy_models::PlacedInBillet(
      strategy_models::ReadBinaryStl(std::filesystem::path(MILLROOK_SOURCE_DIR) / "examples" / "stepped_block.stl"));
}

// The main program's Pencil macro with its pencil passes archived: every archived pass point stands where the
// ball, dropped over every triangle, rests, and touches two faces of a concave corner there within 1e-3 (a
// pencil pass belongs only where the cutter touches two faces; beside a convex edge it touches one).
class PencilMacroPassesTest : public PencilPassesArchiveTest, public ::testing::WithParamInterface<PencilModel> {};

TEST_P(PencilMacroPassesTest, EveryPassPointTouchesTwoFacesOfACorner) {
  const std::vector<drop_oracle::Triangle> triangles = GetParam().make();
  const std::filesystem::path model = folder / "temp.stl";
  strategy_models::WriteBinaryStl(model, triangles);
  const std::string archive = (folder / "pencil.kra").string();
  std::string macro = ReadWholeFile(std::string(MILLROOK_SOURCE_DIR) + "/tests/data/main/macros/temp_Pencil.mco");
  macro = std::regex_replace(macro, std::regex("/home/user/\\.local/share/Quarrow/temp\\.stl"), model.string());
  macro = std::regex_replace(
      macro, std::regex("return \\[e: ekPlan5\\];"),
      "entity ekPlan6 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan4, "
      "GetPlanOutputByIndex(ekPlan4, 0)], [s: \"FileName\"], [s: \"\\\"" + archive + "\\\"\"], bDisplayDialogs);\n"
      "return [e: ekPlan3];");
  std::ofstream(folder / "pencil.mco") << macro;
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "pencil.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const CEntityKey loader = MakeLoader(db, Quoted(archive));
  EvaDatabaseLoaderPlan evaluator(&db, loader);
  ASSERT_TRUE(evaluator.Run(nullptr));
  EntityList listed;
  db.GetKeysOfType(listed, 5076);
  ASSERT_GT(listed.GetCount(), 0);

  const drop_oracle::Cutter ball{3.0, 3.0};
  // Faces of a corner meet at far more than this; the facets of one curved face at less.
  const double apart = std::cos(10.0 * 3.14159265358979 / 180.0);
  int points = 0, twoFaces = 0, offPart = 0, offHeight = 0, cutting = 0;
  for (int i = 0; i < listed.GetCount(); ++i) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, listed[i], true);
    for (const GridC& polyline : toolpath->polylines)
      for (int k = 0; k < polyline.count; ++k) {
        const CVector3f f = toolpath->points.Get(GridVal::Index(polyline.GetVertex(k)));
        ++points;
        // The move to the point keeps out of the part: the ball, probed every 0.05, reaches no triangle.
        if (k > 0) {
          const CVector3f e = toolpath->points.Get(GridVal::Index(polyline.GetVertex(k - 1)));
          const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(f.x - e.x, f.y - e.y) / 0.05)));
          for (int j = 1; j < n; ++j) {
            const double t = static_cast<double>(j) / n;
            const CVector3d at(e.x + t * (f.x - e.x), e.y + t * (f.y - e.y), e.z + t * (f.z - e.z));
            if (drop_oracle::BallPenetration(ball.R, at, triangles) > 1e-4) ++cutting;
          }
        }
        const std::optional<double> z = drop_oracle::Drop(ball, f.x, f.y, triangles);
        if (!z) {
          ++offPart;  // nothing under the ball: a pass beside the part
          continue;
        }
        if (std::fabs(f.z - *z) > 1e-3) {
          ++offHeight;
          continue;
        }
        if (TwoApart(ContactDirections(ball.R, CVector3d(f.x, f.y, *z), 1e-3, triangles), apart)) ++twoFaces;
      }
  }
  std::printf("%s: %d of %d pass points touch two faces within 1e-3\n", GetParam().name, twoFaces, points);
  EXPECT_GT(points, 0);
  EXPECT_EQ(offPart, 0);
  EXPECT_EQ(offHeight, 0) << "points away from where the ball rests";
  EXPECT_EQ(cutting, 0) << "probes of moves inside the part";
  EXPECT_EQ(twoFaces, points) << "points touching one face only";
}

const PencilModel kPencilModels[] = {
    {"BundledBlock", BundledBlockInBillet},
    {"FilletedPocketWithIsland", pencil_models::FilletedPocketWithIsland},
};

INSTANTIATE_TEST_SUITE_P(Models, PencilMacroPassesTest, ::testing::ValuesIn(kPencilModels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
