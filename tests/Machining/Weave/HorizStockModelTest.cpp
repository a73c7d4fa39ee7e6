// The horizontal stock model's terraces: level tables, containment by ray parity with and without the grid,
// drops onto nested terraces against the brute-force maximum over levels, and tilted tools on one wide terrace
// against the closed-form touch height.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolBoxFixtures.h"

using namespace toolbox_test;

namespace {

using Loop = std::vector<CVector2d>;

struct Terrace {
  double level;
  std::vector<Loop> loops;
};

// A model over closed loops, one frag per loop, each at its terrace's height.
std::unique_ptr<EvaToolBoxHorizStockModel> Model(const std::vector<Terrace>& terraces,
                                                 const CQuaternion& rotation = CQuaternion()) {
  auto model = std::make_unique<EvaToolBoxHorizStockModel>(nullptr, CEntityKey(), 0);
  for (const Terrace& t : terraces)
    for (const Loop& loop : t.loops) {
      auto frag = std::make_unique<ListedFrag>();
      frag->hasLevel = true;
      frag->level = t.level;
      for (size_t i = 0; i < loop.size(); ++i) {
        const CVector2d& a = loop[i];
        const CVector2d& b = loop[(i + 1) % loop.size()];
        frag->moves.push_back(ListedFrag::Straight({a.x, a.y, t.level}, {b.x, b.y, t.level}));
        frag->box.AddPoint(CVector3f(float(a.x), float(a.y), float(t.level)));
      }
      model->box.AddBox(frag->box);
      model->frags.push_back(std::move(frag));
    }
  model->Setup(0.02f, rotation, nullptr);
  return model;
}

Loop Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Brute force: parity of the loops' crossings with the upward ray, and the distance to the loops.
bool InsideLoops(const std::vector<Loop>& loops, const CVector2d& p) {
  bool inside = false;
  for (const Loop& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const CVector2d& a = loop[i];
      const CVector2d& b = loop[(i + 1) % loop.size()];
      if ((a.x > p.x) != (b.x > p.x) && a.y + (p.x - a.x) / (b.x - a.x) * (b.y - a.y) > p.y) inside = !inside;
    }
  return inside;
}
double DistanceToLoops(const std::vector<Loop>& loops, const CVector2d& p) {
  double best = INFINITY;
  for (const Loop& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const CVector2d& a = loop[i];
      const CVector2d& b = loop[(i + 1) % loop.size()];
      const CVector2d e = b - a;
      const double t = std::clamp((p - a).Dot(e) / e.Dot(e), 0.0, 1.0);
      const CVector2d q = a + e * t - p;
      best = std::min(best, std::sqrt(q.Dot(q)));
    }
  return best;
}
// The height of a (radius, corner radius) cutter's underside at distance d from its axis; NaN beyond it.
double ProfileHeight(double R, double rc, double d) {
  const double rf = R - rc;
  if (d <= rf) return 0.0;
  if (d > R) return NAN;
  return rc - std::sqrt(rc * rc - (d - rf) * (d - rf));
}

const std::vector<Terrace> kNested = {
    {2.0, {Square(-15, -15, 15, 15)}},
    // An L and, apart from it, a small square: one level of two frags.
    {6.0, {{{-12, -12}, {4, -12}, {4, -2}, {-4, -2}, {-4, 12}, {-12, 12}}, Square(7, -12, 12, -7)}},
    {10.0, {{{-11, -11}, {2, -11}, {-11, 8}}}},
};

TEST(HorizStockModelTerraces, LevelTablesJoinFragsOfOneHeight) {
  auto model = Model(kNested);
  EXPECT_EQ(model->levels, (std::vector<double>{10.0, 6.0, 2.0}));
  EXPECT_EQ(model->levelStarts, (std::vector<int>{0, 1, 3, 4}));
  ASSERT_EQ(model->levelOrder.size(), 4u);
  EXPECT_EQ(model->levelOrder[1], (std::pair<double, int>{-6.0, 1}));
  EXPECT_EQ(model->levelOrder[2], (std::pair<double, int>{-6.0, 2}));
  // Identity rotation: no rotated set, the queries walk the model itself.
  EXPECT_EQ(model->toolBoxSet, model.get());
  EXPECT_EQ(model->rotatedSet, nullptr);
  EXPECT_EQ(model->zOrder, 1);
  EXPECT_EQ(model->arcTolerance, 0.02f);
}

TEST(HorizStockModelTerraces, ContainmentIsTheParityOfAllTheLevelsCrossings) {
  // A ring: an outer and an inner loop at one height.
  auto model = Model({{3.0, {Square(-10, -10, 10, 10), Square(-4, -4, 4, 4)}}, {8.0, {Square(-2, -2, 2, 2)}}});
  const std::vector<Loop> ring = {Square(-10, -10, 10, 10), Square(-4, -4, 4, 4)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> where(-14, 14);
  std::vector<CVector2d> points = {{0, 0}, {6, 0}, {0, -7}, {11, 11}, {-9.5, 3}};
  for (int i = 0; i < 400; ++i) points.push_back({where(rng), where(rng)});
  for (const bool grid : {false, true}) {
    if (grid) model->BuildBoxes(nullptr, false, 2.0f, 1.0f);
    ASSERT_EQ(model->built, grid);
    for (const CVector2d& p : points) {
      EXPECT_EQ(model->ContainsAtLevel(p, 1, grid), InsideLoops(ring, p)) << p.x << " " << p.y << " " << grid;
      EXPECT_EQ(model->ContainsAtLevel(p, 0, grid), InsideLoops({Square(-2, -2, 2, 2)}, p)) << p.x << " " << p.y;
    }
  }
  // Beyond the grid's range nothing is inside.
  EXPECT_FALSE(model->ContainsAtLevel({500, 0}, 1, true));
  EXPECT_FALSE(model->ContainsAtLevel({0, 0}, 2, true));
}

TEST(HorizStockModelTerraces, EdgeAndTerraceDropsEqualTheMaximumOverLevels) {
  struct Tool {
    double R, rc;
  };
  const Tool tools[] = {{3.0, 0.0}, {3.0, 3.0}, {3.0, 1.0}, {2.0, 0.5}};
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> where(-20, 20);
  std::vector<CVector2d> points = {{0, 0}, {-8, 0}, {15.5, 0}, {4, -2}, {9.5, -9.5}, {30, 30}};
  for (int i = 0; i < 300; ++i) points.push_back({where(rng), where(rng)});
  for (const bool grid : {false, true}) {
    auto model = Model(kNested);
    if (grid) model->BuildBoxes(nullptr, false, 3.0f, 1.0f);
    ASSERT_EQ(model->built, grid);
    for (const Tool& tool : tools) {
      const CCutterShape cutter(tool.R, tool.rc);
      for (const CVector2d& p : points) {
        double expected = -50.0;
        for (const Terrace& t : kNested) {
          const double d = InsideLoops(t.loops, p) ? 0.0 : DistanceToLoops(t.loops, p);
          const double h = ProfileHeight(tool.R, tool.rc, d);
          if (!std::isnan(h)) expected = std::max(expected, t.level - h);
        }
        CDropCutterQuery query(p.x, p.y, -50.0, cutter);
        DropCutterOnHorizStock(query, *model, 0.001);
        EXPECT_NEAR(query.z, expected, 1e-9) << p.x << " " << p.y << " R " << tool.R << " rc " << tool.rc << " grid "
                                             << grid;
      }
    }
  }
}

TEST(HorizStockModelTerraces, TerraceTopsOnly) {
  auto model = Model(kNested);
  model->BuildBoxes(nullptr, false, 3.0f, 1.0f);
  const CCutterShape cutter(3.0, 0.0);
  struct Case {
    double x, y, start, expected;
  };
  const Case cases[] = {
      {-9, -9, -50, 10},  // on the top terrace
      {0, 5, -50, 2},     // outside the L: the lowest terrace
      {10, -10, -50, 6},  // the level's second frag
      {-9, -9, 7, 10},    // starting between levels
      {-9, -9, 12, 12},   // above every level: no terrace contact
      {500, 0, -50, -50}, // beyond the grid's range
      {20, 0, -50, -50},  // inside the grid, outside every terrace
  };
  for (const Case& c : cases) {
    CDropCutterQuery query(c.x, c.y, c.start, cutter);
    model->DropOnTerraces(query);
    EXPECT_EQ(query.z, c.expected) << c.x << " " << c.y << " " << c.start;
    if (c.expected != c.start) {
      EXPECT_EQ(query.contactPoint, CVector3d(c.x, c.y, c.expected));
      EXPECT_EQ(query.contactNormal, CVector3d(0, 0, 1));
    }
  }
}

TEST(HorizStockModelTilted, ToolsRestOnAWideTerraceAtTheTouchHeight) {
  struct Tool {
    double R, rc;
  };
  const Tool tools[] = {{3.0, 3.0}, {3.0, 1.0}, {4.0, 0.5}, {3.0, 0.0}};
  const double level = 5.0;
  const CQuaternion rotations[] = {
      CQuaternion(CVector3d(1, 0, 0), 0.3),
      CQuaternion(UnitVector3d(CVector3d(1, 2, 0)), 0.45),
      CQuaternion(CVector3d(0, 1, 0), 3.0),  // upside down: the levels are taken from the bottom
  };
  for (const CQuaternion& rotation : rotations) {
    for (const bool grid : {false, true}) {
      auto model = Model({{level, {Square(-200, -200, 200, 200)}}, {-30.0, {Square(-300, -300, 300, 300)}}},
                         rotation);
      if (grid) model->BuildBoxes(nullptr, false, 20.0f, 1.0f);
      const CVector3d axis = rotation.AxisZ();
      const CVector3d n = axis.z < 0 ? axis * -1.0 : axis;
      // Each level is the plane n.p = level (n.p = -level upside down); both regions hold the contacts.
      const double plane = axis.z < 0 ? 30.0 : level;
      const double d = std::hypot(n.x, n.y);
      for (const Tool& tool : tools) {
        const CCutterShape cutter(tool.R, tool.rc);
        for (const CVector2d p : {CVector2d(0, 0), CVector2d(12, -7), CVector2d(-20, 31)}) {
          // The torus of corner centres touches the plane at the corner radius: its centre circle's point
          // farthest downhill lies rc above the plane along n.
          const double rf = tool.R - tool.rc;
          const double along = n.x * p.x + n.y * p.y;
          const double expected = (plane + tool.rc + rf * d - along) / n.z - tool.rc;
          CDropCutterQuery query(p.x, p.y, -1000.0, cutter);
          model->DropOnTerraces(query);
          EXPECT_NEAR(query.z, expected, 1e-9) << "R " << tool.R << " rc " << tool.rc << " grid " << grid;
          EXPECT_EQ(query.contactNormal, n);
        }
      }
    }
  }
}

TEST(HorizStockModelTilted, AnAxisConvergingToHorizontalGivesNoTerraceContact) {
  const CQuaternion rotation(CVector3d(1, 0, 0), 1.5707963267948966 - 5e-12);
  ASSERT_LT(std::abs(rotation.AxisZ().z), 1e-11);
  ASSERT_NE(rotation.AxisZ().z, 0.0);
  auto model = Model({{5.0, {Square(-200, -200, 200, 200)}}}, rotation);
  EXPECT_EQ(model->axisZ.z, 0.0);
  const CCutterShape cutter(3.0, 3.0);
  CDropCutterQuery query(0, 0, -1000.0, cutter);
  model->DropOnTerraces(query);
  EXPECT_EQ(query.z, -1000.0);
}

// Untilted, a fibre position is covered exactly when the tool's tip at the weave's level comes within the
// cutter's radius at some terrace's height of that terrace's region; weaves of two layouts in turn share the
// model's working weave.
TEST(HorizStockModel, TheWeaveIsCoveredWithinTheCuttersReachOfEveryTerrace) {
  struct Tool {
    double R, rc;
  };
  // The radius of a (radius, corner radius) cutter at height h above its tip.
  const auto radiusAt = [](const Tool& t, double h) {
    if (h >= t.rc) return t.R;
    return t.R - t.rc + std::sqrt(t.rc * t.rc - (t.rc - h) * (t.rc - h));
  };
  auto model = Model(kNested);
  for (const bool grid : {false, true}) {
    if (grid) model->BuildBoxes(nullptr, false, 3.0f, 1.0f);
    for (const Tool tool : {Tool{2.0, 0.0}, Tool{3.0, 3.0}, Tool{2.5, 1.0}})
      for (const float spacing : {1.25f, 0.8f}) {
        CWeave weave;
        CBox3f box;
        box.AddPoint({-20, -20, 0});
        box.AddPoint({20, 20, 0});
        weave.ConstructOverRect(box, 0.0f, spacing);
        weave.cutter = CCutterShape(tool.R, tool.rc);
        weave.zLevel = 1.0;
        WeaveHorizStockModel(weave, *model);
        int covered = 0, free = 0;
        for (int f = 0; f < 2; ++f) {
          const CWeaveFibreSet& family = weave.families[f];
          for (int i = 0; i < family.count; ++i) {
            const CWeaveFibre& fibre = family[i];
            for (double s = family.extentLo; s <= family.extentHi; s += 0.07) {
              const CVector2d p = f == 0 ? CVector2d(fibre.coordinate, s) : CVector2d(s, fibre.coordinate);
              bool expected = false, nearEdge = false;
              for (const Terrace& t : kNested) {
                const double d = InsideLoops(t.loops, p) ? 0.0 : DistanceToLoops(t.loops, p);
                const double reach = radiusAt(tool, t.level - weave.zLevel);
                expected = expected || d <= reach;
                nearEdge = nearEdge || std::abs(d - reach) < 1e-3;
              }
              if (nearEdge) continue;
              EXPECT_EQ(fibre.CoversPoint(static_cast<float>(s)), expected)
                  << "family " << f << " fibre " << i << " at " << s << " R " << tool.R << " rc " << tool.rc
                  << " grid " << grid;
              ++(expected ? covered : free);
            }
          }
        }
        EXPECT_GT(covered, 500);
        EXPECT_GT(free, 500);
      }
  }
}

TEST(HorizStockModelTilted, TheWeaveIsCoveredWhereTheToolWouldSinkBelowTheTerrace) {
  const double level = 5.0;
  struct Tool {
    double R, rc;
  };
  for (const Tool tool : {Tool{3.0, 3.0}, Tool{3.0, 1.0}}) {
    for (const CQuaternion& rotation : {CQuaternion(CVector3d(1, 0, 0), 0.3),
                                        CQuaternion(UnitVector3d(CVector3d(2, -1, 0)), 0.5)}) {
      auto model = Model({{level, {Square(-300, -300, 300, 300)}}}, rotation);
      CWeave weave;
      CBox3f box;
      box.AddPoint({-30, -30, 0});
      box.AddPoint({30, 30, 0});
      weave.ConstructOverRect(box, 0.0f, 1.5f);
      weave.cutter = CCutterShape(tool.R, tool.rc);
      weave.zLevel = 1.0;
      model->WeaveLevels(weave, true);
      // The tool at tip (x, y, z0) reaches below the terrace top where its lowest point along the model's
      // vertical does: the corner torus' lowest point.
      const CVector3d axis = rotation.AxisZ();
      const double d = std::hypot(axis.x, axis.y), rf = tool.R - tool.rc;
      auto sinks = [&](double x, double y) {
        return axis.Dot(CVector3d(x, y, weave.zLevel + tool.rc)) - rf * d - tool.rc < level;
      };
      int covered = 0, free = 0;
      for (int f = 0; f < 2; ++f) {
        const CWeaveFibreSet& family = weave.families[f];
        for (int i = 0; i < family.count; ++i) {
          const CWeaveFibre& fibre = family[i];
          for (double s = family.extentLo; s <= family.extentHi; s += 0.05) {
            const double x = f == 0 ? fibre.coordinate : s, y = f == 0 ? s : fibre.coordinate;
            bool nearEnd = false, inside = false;
            for (const CWeaveInterval& iv : fibre.intervals) {
              nearEnd = nearEnd || std::abs(s - iv.lo) < 1e-3 || std::abs(s - iv.hi) < 1e-3;
              inside = inside || (s >= iv.lo && s <= iv.hi);
            }
            if (nearEnd) continue;
            EXPECT_EQ(inside, sinks(x, y)) << f << " " << i << " at " << s << " R " << tool.R << " rc " << tool.rc;
            ++(inside ? covered : free);
          }
        }
      }
      EXPECT_GT(covered, 100);
      EXPECT_GT(free, 100);
    }
  }
}

}  // namespace
