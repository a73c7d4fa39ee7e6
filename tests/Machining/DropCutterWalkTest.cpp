/*
 * Drops ball, flat and bull cutters onto generated meshes and holds the kernel's heights against
 * the brute-force oracle. Queries start at the machining floor height and contact raises their z,
 * so a query that touches nothing ends where it began. The same points go through a fully built
 * box set, one with just its edge tables, the all-areas path and threaded batches, and these must
 * agree to the bit. The later tests pin down the border result of a drop and the restart of the
 * visit stamps, which must leave the edge flags intact.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "BoxSetTestSupport.h"
#include "DropCutterOracle.h"
#include "Machining/DropCutter.h"
#include "Machining/MachiningModel.h"

namespace {

using drop_oracle::Triangle;

using boxset_testing::BoxOf;
using boxset_testing::FillTriangles;

struct Mesh {
  const char* name;
  std::vector<Triangle> triangles;
};

struct Kind {
  const char* name;
  // Radius and corner radius, in the order both CCutterShape and the oracle's Cutter take them.
  double R, c;
};

class DropCutterWalk : public boxset_testing::BoxSetFixture {
protected:
  // With build false the cutter is ignored and the set gets no machining model, which gives a
  // reference that does not depend on it.
  std::unique_ptr<EvaBoxSet> ModelOf(const std::vector<Triangle>& triangles, const CCutterShape& cutter, bool build) {
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { FillTriangles(s, triangles); });
    auto set = std::make_unique<EvaBoxSet>(db.get(), Collection({surface}), CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    if (build) {
      BuildMachiningModel(*set, cutter, BoxOf(triangles), silent);
    } else {
      set->Prepare();
      set->BuildEdgeTables(false, silent);
    }
    return set;
  }
};

// Corner radius equal to R, zero and in between: the oracle's EdgeDrop solves these by a
// quadratic, by the segment's end values and by bisection.
const Kind kKinds[] = {{"ball", 3, 3}, {"flat", 3, 0}, {"bull", 3, 1}};

TEST_F(DropCutterWalk, GridWalkSlowPathAndBatchesEqualTheBruteForce) {
  const Mesh meshes[] = {
      {"terrain with holes and walls", drop_oracle::Terrain(16, 32, 5, true, true)},
      {"soup", drop_oracle::Soup(150, 30, 6)},
  };
  for (const Mesh& mesh : meshes) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(mesh.name) + " " + kind.name);
      const CCutterShape cutter(kind.R, kind.c);
      const drop_oracle::Cutter oracle{kind.R, kind.c};
      auto set = ModelOf(mesh.triangles, cutter, true);
      ASSERT_TRUE(set->Built());
      auto unbuilt = ModelOf(mesh.triangles, cutter, false);
      const CBox3f box = BoxOf(mesh.triangles);
      // The oracle knows no floor, so this start must not lie above any height it returns, or the
      // comparison below fails.
      const double start = MachiningFloorHeight(box, cutter);
      std::mt19937 random(17);
      // The margin of 5 exceeds the radius of 3, so some points can be out of reach of the whole
      // mesh.
      std::uniform_real_distribution<double> x(box.xmin - 5, box.xmax + 5), y(box.ymin - 5, box.ymax + 5);
      std::vector<CDropPoint> points;
      for (int i = 0; i < 400; ++i) points.push_back({x(random), y(random)});
      // Over vertices and edges exactly, and at the grid's own limits.
      for (int i = 0; i < 40; ++i) {
        // The stride of 7 spreads the picks and the modulo wraps them: in the soup of 150, i = 22
        // gives 154, hence triangle 4.
        const Triangle& t = mesh.triangles[static_cast<std::size_t>(i * 7) % mesh.triangles.size()];
        points.push_back({t.p[0].x, t.p[0].y});
        // Widening before the sum keeps the midpoint from being rounded to float.
        points.push_back({0.5 * (double(t.p[1].x) + t.p[2].x), 0.5 * (double(t.p[1].y) + t.p[2].y)});
      }
      const BoxSetGrid& grid = set->Grid();
      points.push_back({grid.xHi, 0.5 * (grid.yLo + grid.yHi)});  // on the upper limit: outside
      points.push_back({grid.xLo, grid.yLo});                      // on the lower limits: inside
      std::vector<double> heights(points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const CDropPoint p = points[i];
        // The copies are taken before any drop, because a drop changes its query.
        CDropCutterQuery walk(p.x, p.y, start, cutter), slow = walk, plain = walk;
        DropCutter(walk, *set);
        DropCutter(plain, *unbuilt);
        DropCutterOnAllAreas(slow, *set);
        heights[i] = walk.z;
        const auto expected = drop_oracle::Drop(oracle, p.x, p.y, mesh.triangles);
        if (!expected) {
          ASSERT_EQ(walk.z, start) << i << " at " << p.x << ", " << p.y;
        } else {
          // The oracle reaches the height through different arithmetic, hence a tolerance here and
          // exact equality between the kernel's own paths below.
          ASSERT_NEAR(walk.z, *expected, 1e-9) << i << " at " << p.x << ", " << p.y;
        }
        ASSERT_EQ(slow.z, walk.z) << i;
        ASSERT_EQ(plain.z, walk.z) << i;
      }
      for (const int threads : {1, 2, 4}) {
        std::vector<double> batch(points.size());
        DropCutterBatch(*set, cutter, start, points, batch, threads);
        // Exact comparison in point order, so a result that depended on how threads share the work
        // would show.
        EXPECT_EQ(batch, heights) << threads << " threads";
      }
    }
  }
}

TEST_F(DropCutterWalk, ResultSaysWhenTheReachCrossedTheBorder) {
  const std::vector<Triangle> terrain = drop_oracle::Terrain(8, 16, 3, false, false);
  const CCutterShape ball(3, 3);
  auto set = ModelOf(terrain, ball, true);
  auto unbuilt = ModelOf(terrain, ball, false);
  const BoxSetGrid& grid = set->Grid();
  const double start = MachiningFloorHeight(BoxOf(terrain), ball);
  // With a reach of 3, the middle query spans 5 to 11 of a terrain running from 0 to 16, while the
  // border one extends 2.5 past xLo.
  CDropCutterQuery middle(8, 8, start, ball), border(grid.xLo + 0.5, 8, start, ball), outside(grid.xHi, 8, start, ball);
  EXPECT_FALSE(DropCutter(middle, *set));
  EXPECT_TRUE(DropCutter(border, *set));
  EXPECT_FALSE(DropCutter(outside, *set));  // outside the grid: every surface, but no border was reached
  CDropCutterQuery again(8, 8, start, ball);
  EXPECT_FALSE(DropCutter(again, *unbuilt));
  EXPECT_EQ(again.z, middle.z);
  // Starting above everything leaves the query as it was.
  CDropCutterQuery high(8, 8, 100, ball);
  // The terrain stays below 3 + 0.5 + 6 = 9.5, so a tip at 100 clears it.
  DropCutter(high, *set);
  EXPECT_EQ(high.z, 100.0);
  EXPECT_EQ(high.contactPoint, CVector3d(8, 8, 100));
}

TEST_F(DropCutterWalk, StampWrapFindsEveryElementAgain) {
  const std::vector<Triangle> terrain = drop_oracle::Terrain(8, 16, 4, false, false);
  const CCutterShape bull(3, 1);
  auto set = ModelOf(terrain, bull, true);
  const double start = MachiningFloorHeight(BoxOf(terrain), bull);
  CDropCutterQuery before(7.3, 8.1, start, bull);
  DropCutter(before, *set);
  // The top four bits of the edge words, saved in area order; the check after the wrap walks the
  // areas in the same order.
  std::vector<std::uint32_t> flags;
  for (int i = 0; i < set->AreaCount(); ++i)
    for (std::uint32_t w : set->Area(i)->EdgeFlags()) flags.push_back(w & 0xF0000000u);
  // The largest value that fits in the 28 bits the flag mask leaves free, so the next drop has to
  // restart the count. Marks left by the first drop must then not pass for fresh ones.
  set->SetQueryStamp((1 << 28) - 1);
  CDropCutterQuery after(7.3, 8.1, start, bull), twice(7.3, 8.1, start, bull);
  DropCutter(after, *set);
  EXPECT_LT(set->QueryStamp(), 4);
  // A second drop after the restart, now over marks that the previous one has just written.
  DropCutter(twice, *set);
  EXPECT_EQ(after.z, before.z);
  EXPECT_EQ(twice.z, before.z);
  std::size_t k = 0;
  for (int i = 0; i < set->AreaCount(); ++i)
    for (std::uint32_t w : set->Area(i)->EdgeFlags()) EXPECT_EQ(w & 0xF0000000u, flags[k++]);
  // A worker's own marks wrap the same way.
  CDropVisitStamps stamps(*set);
  stamps.SetStamp((1u << 28) - 1);
  CDropCutterQuery worker(7.3, 8.1, start, bull);
  DropCutterOnBoxSet(worker, *set, stamps);
  EXPECT_EQ(worker.z, before.z);
}

}  // namespace
