// The along-ray query over elements on several levels, each level with its own reach: against brute force
// on rays across squares at listed and unlisted heights, with and without the grid.

#include <gtest/gtest.h>

#include <random>

#include "Machining/BruteForceElements.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"

using namespace toolbox_test;

namespace {

struct Square {
  double x0, y0, size, z;
};

// Levels from the highest down; the first has the largest reach, which bounds every level's search.
const LevelTable kLevels = {{5.0f, 2.0}, {3.0f, 0.0}, {1.0f, 1.5}};

// Squares on the three levels, out of z order so that the level search both steps on and restarts, and
// squares between, above and below the levels, which count for nothing.
const Square kSquares[] = {{70, 10, 20, 1}, {10, 10, 20, 5}, {40, 10, 20, 3}, {100, 10, 20, 4},
                           {130, 10, 20, 6}, {160, 10, 20, 0}, {20, 14, 6, 1}, {45, 15, 10, 5}};

class RayByLevelTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    for (const Square& s : kSquares)
      paths.AddChain({{s.x0, s.y0, s.z},
                      {s.x0 + s.size, s.y0, s.z},
                      {s.x0 + s.size, s.y0 + s.size, s.z},
                      {s.x0, s.y0 + s.size, s.z},
                      {s.x0, s.y0, s.z}});
    elements = ListElements(paths);
    set = paths.MakeSet(true, true, true);
    if (GetParam()) {
      set->BuildBoxes(nullptr, true, 4.0f, 0.0f);
      ASSERT_TRUE(set->built);
    }
  }

  // Whether the point is in the union, with the margin by which the decision is clear of a boundary.
  std::pair<bool, double> Expected(const CVector2d& p) const {
    bool in = false;
    double margin = 1e300;
    for (const CZLevelDistance& level : kLevels) {
      bool inside = false;
      double nearest = 1e300;
      for (const Element& e : elements) {
        if (static_cast<float>(e.a.z) != level.z) continue;
        const CVector2d a(e.a.x, e.a.y), b(e.b.x, e.b.y);
        nearest = std::min(nearest, PointSegment2d(p, a, b));
        if ((a.x > p.x) != (b.x > p.x) && a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x) > p.y) inside = !inside;
      }
      in = in || inside || (level.distance != 0.0 && nearest <= level.distance);
      margin = std::min(margin, nearest);
      if (level.distance != 0.0) margin = std::min(margin, std::fabs(nearest - level.distance));
    }
    return {in, margin};
  }

  RawPaths paths;
  std::vector<Element> elements;
  std::unique_ptr<ToolBoxSetRaw> set;
};

TEST_P(RayByLevelTest, UnionOfEveryLevelsStretches) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> x(-10.0, 190.0), y(0.0, 40.0);
  // Along the row of squares first, then random rays.
  std::vector<std::pair<CVector2d, CVector2d>> rays = {{{-5, 20}, {195, 20}}, {{-5, 17}, {60, 17}}};
  for (int i = 0; i < 40; ++i) rays.push_back({{x(rng), y(rng)}, {x(rng), y(rng)}});
  for (const auto& [p, q] : rays) {
    IntervalList result = MakeIntervalList();
    QueryToolBoxSetAlongRayByLevel(&result, p, q, set.get(), kLevels);
    for (int k = 0; k <= 400; ++k) {
      const double t = k / 400.0;
      const CVector2d point = p + (q - p) * t;
      const auto [expected, margin] = Expected(point);
      if (margin < 1e-4) continue;
      bool in = false;
      for (const CInterval& interval : result) in = in || (interval.lo <= t && t <= interval.hi);
      EXPECT_EQ(in, expected) << "(" << p.x << ", " << p.y << ") to (" << q.x << ", " << q.y << ") at " << t;
    }
  }
}

TEST_P(RayByLevelTest, EmptyTableLeavesTheResultAlone) {
  IntervalList result = MakeIntervalList();
  result.push_back({0.25, 0.5});
  QueryToolBoxSetAlongRayByLevel(&result, {-5, 20}, {195, 20}, set.get(), {});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.front().lo, 0.25);
  EXPECT_EQ(result.front().hi, 0.5);
}

INSTANTIATE_TEST_SUITE_P(FullAndGrid, RayByLevelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grid" : "Full"; });

// A level whose reach is larger than the first level's: elements farther from the ray than the first reach
// are not looked at, nearer ones give the level's whole reach.
TEST(RayByLevel, TheFirstLevelsReachBoundsTheSearch) {
  RawPaths paths;
  paths.AddChain({{0, 0, 2}, {100, 0, 2}});
  paths.AddChain({{0, 30, 1}, {100, 30, 1}});
  auto set = paths.MakeSet(true, true, true);
  const LevelTable levels = {{2.0f, 1.0}, {1.0f, 5.0}};
  struct Case {
    double y;
    bool near;
  };
  // At y 26 the second line is 4 away: within its reach of 5, but beyond 1.1 x the first level's 1.
  for (const Case c : {Case{0.5, true}, Case{26.0, false}, Case{29.5, true}}) {
    IntervalList result = MakeIntervalList();
    QueryToolBoxSetAlongRayByLevel(&result, {10, c.y}, {90, c.y}, set.get(), levels);
    EXPECT_EQ(!result.empty(), c.near) << c.y;
  }
}

}  // namespace
