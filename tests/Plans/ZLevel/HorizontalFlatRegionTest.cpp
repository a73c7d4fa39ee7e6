#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Plans/ZLevel/HorizontalFlatRegion.h"
#include "Runtime/ProgressScope.h"
#include "tests/Machining/ZLevelTestSupport.h"

namespace {

using zlevel_testing::Block;

// Distance from (x, y) to the rectangle [x0, x1] x [y0, y1] (0 inside).
double RectDistance(double x, double y, double x0, double x1, double y0, double y1) {
  const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
  return std::hypot(dx, dy);
}

class HorizontalFlatRegion : public zlevel_testing::ZLevelFixture {
protected:
  static constexpr float kHalf = 10.0f;
  static constexpr float kSpacing = 0.25f;
  static constexpr double kRadius = 1.0;
  static constexpr float kBoundary = 8.0f;

  // A block [-3, 3] x [-2, 2] x [0, 4] under a flat cutter, one entry high above it over the square of half
  // side kBoundary, the rest of the weave blocked as the boundaries block it.
  void MakeBlockState() {
    MakeState(Block(-3, 3, -2, 2, 4), CCutterShape(kRadius, 0), kHalf, kSpacing);
    First().z = First().zCopy = 50;
    for (CWeaveFibreSet& set : First().families)
      for (int i = 0; i < set.count; ++i) {
        CWeaveFibre& fibre = set[i];
        if (std::fabs(fibre.coordinate) >= kBoundary) {
          fibre.AddInterval(CWeaveInterval::Plain(set.extentLo, set.extentHi));
          continue;
        }
        fibre.AddInterval(CWeaveInterval::Plain(set.extentLo, -kBoundary));
        fibre.AddInterval(CWeaveInterval::Plain(kBoundary, set.extentHi));
      }
    settings.machWeaveResolution = kSpacing;
    settings.slopeLimit = 0.00002;
    settings.epsilonAbove = settings.epsilonBelow = 0.005;
    settings.wallEdgeOffsetOut = 1.0;
    settings.tipEdgeOffsetIn = 0.0;
    settings.thickness = 0.0;
    settings.inflexionTolerance = 0.01;
    settings.avoidanceMargin = 0.005;
  }

  bool Step(const std::vector<HorizontalLevel>& levels) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    return HackWeaveAtLevel(*state, levels, settings, builders, builderParameters, silent);
  }

  // Every fibre position of the entry's weave is free exactly where the closed form says, but within a
  // fibre step of the region's edge, where the swept loops are chords of the true outline.
  template <class Inside>
  void ExpectFreeWhere(const CWeave& weave, Inside inside) {
    int checked = 0;
    for (int family = 0; family < 2; ++family) {
      const CWeaveFibreSet& set = weave.families[family];
      for (int i = 0; i < set.count; ++i) {
        const CWeaveFibre& fibre = set[i];
        for (float t = set.extentLo; t <= set.extentHi; t += 0.05f) {
          const double x = family == 0 ? fibre.coordinate : t, y = family == 0 ? t : fibre.coordinate;
          const double margin = inside(x, y);
          if (std::fabs(margin) < kSpacing) continue;
          ++checked;
          EXPECT_EQ(!fibre.CoversPoint(t), margin > 0) << "family " << family << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_GT(checked, 1000);
  }

  FlatRegionSettings settings;
  ToolpathBuilder builders[2];
  ToolpathBuilderParameters builderParameters;
};

// The flat of the block's top is where the cutter stands on it: the block grown by the cutter radius, grown
// further across its open edges by a positive tip offset and pulled back by a negative one; the wall offset
// only keeps the area off the boundary, which no flat reaches.
TEST_F(HorizontalFlatRegion, FlatAreaOfABlockTopTable) {
  struct Case {
    const char* name;
    double wall, tip;
  };
  const Case cases[] = {
      {"no edge offsets", 0, 0},
      {"a wall offset alone", 1, 0},
      {"a positive tip offset grows the flat", 1, 0.5},
      {"a positive tip offset without a wall offset", 0, 0.5},
      {"a negative tip offset shrinks it", 1, -0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakeBlockState();
    settings.wallEdgeOffsetOut = k.wall;
    settings.tipEdgeOffsetIn = k.tip;
    ASSERT_TRUE(Step({{4, 4}}));
    const double reach = kRadius + k.tip;
    ExpectFreeWhere(First(), [&](double x, double y) { return reach - RectDistance(x, y, -3, 3, -2, 2); });
    EXPECT_FALSE(First().groups.empty());
  }
}

// The slices sit just clear of the flat: above it by the epsilon and below it by the epsilon and the
// inflexion tolerance; the entry takes the upper one and the level's top.
TEST_F(HorizontalFlatRegion, EntryMovesToTheUpperSliceAndLogs) {
  MakeBlockState();
  ASSERT_TRUE(Step({{4, 4}}));
  const CZLevel& entry = First();
  // The collector keeps its heights as floats.
  EXPECT_NEAR(entry.z, 4.005, 1e-6);
  EXPECT_EQ(entry.zCopy, 4.0);
  EXPECT_NEAR(state->scratchWeave.zLevel, 3.985, 1e-6);
  EXPECT_EQ(LinesStartingWith(u"non-adaptive Stepdown 45.99").size(), 1u);
}

// The levels are visited from the first down; past the last the entry leaves the stack.
TEST_F(HorizontalFlatRegion, LevelsInOrderThenTheEntryIsRemoved) {
  MakeBlockState();
  const std::vector<HorizontalLevel> levels = {{4, 4}, {2, 2}};
  ASSERT_TRUE(Step(levels));
  EXPECT_EQ(First().tag, 0);
  EXPECT_FALSE(First().lastStep);
  EXPECT_FALSE(First().firstLevel);
  ASSERT_TRUE(Step(levels));
  EXPECT_EQ(First().tag, 1);
  EXPECT_TRUE(First().lastStep);
  EXPECT_FALSE(Step(levels));
  EXPECT_TRUE(state->levels.empty());
  EXPECT_TRUE(state->currentLevel == state->levels.end());
}

TEST_F(HorizontalFlatRegion, NoLevelRemovesTheEntryAtOnce) {
  MakeBlockState();
  EXPECT_FALSE(Step({}));
  EXPECT_TRUE(state->levels.empty());
}

// The entry with the smallest pocket size goes next; of equal sizes the earlier one.
TEST_F(HorizontalFlatRegion, EntrySelectionTable) {
  struct Case {
    const char* name;
    std::vector<float> sizes;
    int chosen;
  };
  const Case cases[] = {
      {"smallest later in the stack", {5, 3, 4}, 1},
      {"equal sizes: the earlier", {2, 2, 7}, 0},
      {"smallest first", {1, 3}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakeBlockState();
    while (state->levels.size() < k.sizes.size()) state->levels.push_back(First());
    int i = 0;
    for (CZLevel& entry : state->levels) entry.gapMeasure = k.sizes[static_cast<size_t>(i++)];
    state->currentLevel = state->levels.end();
    ASSERT_TRUE(Step({{4, 4}}));
    EXPECT_EQ(std::distance(state->levels.begin(), state->currentLevel), k.chosen);
    EXPECT_EQ(state->currentLevel->tag, 0);
  }
}

// A polyline's runs between break markers are swept with the weave's cutter; the break vertex starts anew.
TEST_F(HorizontalFlatRegion, SweepHonoursBreakMarkers) {
  CWeave weave = zlevel_testing::SquareWeave(kHalf, kSpacing, CCutterShape(0.5, 0));
  MsArray store;
  for (const CVector3f& p : {CVector3f(-6, 0, 10), CVector3f(-2, 0, 10), CVector3f(2, 0, 10), CVector3f(6, 0, 10)})
    store.Append(p);
  GridC polyline;
  polyline.Append(GridVal::Make(0));
  polyline.Append(GridVal::Make(1));
  polyline.Append(GridVal::Make(2, 0, 4));  // the run from (-2, 0) to (2, 0) is left out
  polyline.Append(GridVal::Make(3));
  SweepPolylineIntoWeave(weave, store.View(), polyline.View());
  const CWeaveFibreSet& across = weave.families[0];
  const auto covered = [&](float x, float y) { return across[across.NearestFibre(x)].CoversPoint(y); };
  EXPECT_TRUE(covered(-4, 0.4f));
  EXPECT_FALSE(covered(-4, 0.6f));
  EXPECT_TRUE(covered(4, -0.4f));
  EXPECT_FALSE(covered(0, 0));
}

}  // namespace
