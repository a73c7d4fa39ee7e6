/*
 * Builds small triangle meshes with known heights, slopes and areas and checks which horizontal
 * levels are found in them. In the level table, a row's triangles become a stored surface and then
 * a model, the search runs over that model, and the returned levels and the detection lines in the
 * log are both compared with the row. The merging of height ranges is also tested alone, on plain
 * intervals with made-up areas, so its order of merging and its use of the epsilon can be seen
 * without any geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Plans/ZLevel/HorizontalLevels.h"
#include "tests/Machining/ZLevelTestSupport.h"

namespace {

using zlevel_testing::Triangle;

// A square [x0, x0 + side]^2 at height z as two triangles: area side^2.
void AddFlatSquare(std::vector<Triangle>& out, float x0, float side, float z) {
  // x0 serves for both X and Y, so squares with different offsets lie along the diagonal: (0, side
  // 2) and (5, side 3) do not touch.
  const CVector3f a(x0, x0, z), b(x0 + side, x0, z), c(x0 + side, x0 + side, z), d(x0, x0 + side, z);
  out.push_back({{a, b, c}});
  out.push_back({{a, c, d}});
}

// A strip [x0, x0 + 1] x [0, 1] rising from z0 to z1 along X: area sqrt(1 + (z1 - z0)^2).
void AddRamp(std::vector<Triangle>& out, float x0, float z0, float z1) {
  const CVector3f a(x0, 0, z0), b(x0 + 1, 0, z1), c(x0 + 1, 1, z1), d(x0, 1, z0);
  out.push_back({{a, b, c}});
  out.push_back({{a, c, d}});
}

// A vertical wall: no flat area at any gradient below 1.
void AddWall(std::vector<Triangle>& out, float x0, float z0, float z1) {
  // The four corners share one X, so both triangles have a horizontal normal.
  const CVector3f a(x0, 0, z0), b(x0, 1, z0), c(x0, 1, z1), d(x0, 0, z1);
  out.push_back({{a, b, c}});
  out.push_back({{a, c, d}});
}

class HorizontalLevels : public zlevel_testing::ZLevelFixture {
protected:
  std::vector<HorizontalLevel> Detect(const std::vector<Triangle>& triangles, const HorizontalLevelSearch& search) {
    // The detection lines are counted after the call, so those of an earlier table row must be
    // gone first.
    log.Clear();
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
    model = Model(Collection({surface}));
    return DetectHorizontalLevels(*model, search);
  }

  static HorizontalLevelSearch Search(double thickness, double zLo, double zHi, double gradient, double area,
                                      double merge) {
    HorizontalLevelSearch s;
    // The box has no height, yet levels at 4, 10 and 20 are expected: the height limits come from
    // posZLo and posZHi. All the table's shapes lie between 0 and 8 in X and Y, well inside it.
    s.boundaryBox = CBox3f(CVector3f(0, 0, 0), CVector3f(20, 20, 0));
    s.thickness = thickness;
    s.posZLo = zLo;
    s.posZHi = zHi;
    s.slopeLimit = gradient;
    s.flatAreaSize = area;
    // The merge gap is handed over as a callable, and captured by value because the parameter ends
    // with this function.
    s.mergeEpsilon = [merge] { return merge; };
    return s;
  }

  std::vector<CString> DetectionLines() const { return LinesStartingWith(u"HozLevel detected between "); }
};

TEST_F(HorizontalLevels, LevelTable) {
  struct Case {
    const char* name;
    std::vector<Triangle> model;
    HorizontalLevelSearch search;
    std::vector<HorizontalLevel> levels;
    std::vector<const char16_t*> lines;
  };
  std::vector<Triangle> twoFaces, twoFacesReversed, nearFaces, gapAtEpsilon, exactArea, smallArea, outside,
      reaching, gentle, walls, overlapping;
  AddFlatSquare(twoFaces, 0, 2, 10);
  AddFlatSquare(twoFaces, 5, 3, 20);
  AddFlatSquare(twoFacesReversed, 5, 3, 20);
  AddFlatSquare(twoFacesReversed, 0, 2, 10);
  // Heights exactly representable, a gap of 1/128 between them.
  AddFlatSquare(nearFaces, 0, 2, 10);
  AddFlatSquare(nearFaces, 5, 1, 10.0078125f);
  // Same geometry as nearFaces; only the row's merge gap differs. The gap of 0.0078125 merges
  // under 0.01 but not under an equal 0.0078125, so the comparison is strict.
  AddFlatSquare(gapAtEpsilon, 0, 2, 10);
  AddFlatSquare(gapAtEpsilon, 5, 1, 10.0078125f);
  AddFlatSquare(exactArea, 0, 1, 4);
  // The area is 0.99 * 0.99 = 0.9801, just under the least size of 1.
  AddFlatSquare(smallArea, 0, 0.99f, 4);
  // With thickness 0.5 the faces move to 25.5 and -0.5, both outside 0 to 25. That row's least
  // area is 0, so only the range can reject them.
  AddFlatSquare(outside, 0, 2, 25);
  AddFlatSquare(outside, 5, 2, -1);
  // A ramp from 2 to 3 of gradient 1/sqrt(2): only its upper end lies in the range, yet it counts whole.
  AddRamp(reaching, 0, 2, 3);
  // The rise is 1/1024, a gradient of about 0.00098: refused at limit 0, accepted at 0.001.
  AddRamp(gentle, 0, 6, 6.0009765625f);
  AddWall(walls, 0, 0, 5);
  AddWall(walls, 3, 1, 8);
  // Two gentle ramps whose height ranges overlap: always one level, even with no merge gap.
  AddRamp(overlapping, 0, 6, 6.0009765625f);
  AddRamp(overlapping, 2, 6.00048828125f, 6.001953125f);
  // Taken from the first ramp; the second is slightly steeper and so slightly larger. A least size
  // of twice this area is out of reach for either ramp alone, so the row passes only if areas are
  // summed before the size check.
  const double rampArea = std::sqrt(1.0 + 0.0009765625 * 0.0009765625);

  const Case cases[] = {
      {"faces at 10 and 20 with thickness 0.5: highest first, logged in face heights", twoFaces,
       Search(0.5, 0, 30, 0.0001, 1, 0.01), {{20.5, 20.5}, {10.5, 10.5}},
       {u"HozLevel detected between 20, 20 with area 9", u"HozLevel detected between 10, 10 with area 4"}},
      {"the feeding order does not change the level order", twoFacesReversed, Search(0.5, 0, 30, 0.0001, 1, 0.01),
       {{20.5, 20.5}, {10.5, 10.5}}, {}},
      {"faces closer than the merge gap become one level with both areas", nearFaces,
       Search(0.5, 0, 30, 0.0001, 1, 0.01), {{10.5, 10.5078125}},
       {u"HozLevel detected between 10, 10.0078125 with area 5"}},
      {"a gap equal to the merge gap stays apart", gapAtEpsilon, Search(0.5, 0, 30, 0.0001, 1, 0.0078125),
       {{10.5078125, 10.5078125}, {10.5, 10.5}}, {}},
      {"an area of exactly the least size makes a level", exactArea, Search(0, 0, 30, 0.0001, 1, 0.01), {{4, 4}},
       {u"HozLevel detected between 4, 4 with area 1"}},
      {"a slightly smaller only face makes none", smallArea, Search(0, 0, 30, 0.0001, 1, 0.01), {}, {}},
      {"faces outside the range after the thickness shift add nothing", outside, Search(0.5, 0, 25, 0.0001, 0, 0.01),
       {}, {}},
      {"a gentle facet reaching into the range counts with its whole range", reaching,
       Search(0, 2.5, 30, 0.8, 1, 0.01), {{2, 3}}, {}},
      {"gradient 0 takes only exactly flat facets", gentle, Search(0, 0, 30, 0, 0, 0.01), {}, {}},
      {"a facet under the gradient counts", gentle, Search(0, 0, 30, 0.001, 1, 0.01), {{6, 6.0009765625}}, {}},
      {"no facet flatter than the limit: no level", walls, Search(0, 0, 30, 0.5, 0, 0.01), {}, {}},
      {"overlapping ranges merge whatever the merge gap", overlapping, Search(0, 0, 30, 0.002, 2 * rampArea, 0),
       {{6, 6.001953125}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<HorizontalLevel> levels = Detect(k.model, k.search);
    // A wrong count ends the whole test, not just this row, because the loop below indexes both
    // lists.
    ASSERT_EQ(levels.size(), k.levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_DOUBLE_EQ(levels[i].zLo, k.levels[i].zLo) << i;
      EXPECT_DOUBLE_EQ(levels[i].zHi, k.levels[i].zHi) << i;
    }
    const std::vector<CString> lines = DetectionLines();
    EXPECT_EQ(lines.size(), levels.size());
    // Rows that give no lines have only their line count checked, by the expectation above.
    for (std::size_t i = 0; i < k.lines.size() && i < lines.size(); ++i)
      EXPECT_NE(lines[i].Find(CString(k.lines[i])), -1) << i;
  }
}

// The merge joins overlaps at once and the closest gap under the epsilon one at a time; the epsilon is asked
// for once, and only when some neighbours do not overlap.
TEST(HorizontalRangeMerge, Table) {
  struct Case {
    const char* name;
    std::vector<CInterval> ranges;
    double epsilon;
    std::vector<CInterval> merged;
    std::vector<double> areas;
    int epsilonCalls;
  };
  // Input areas are 1, 2, 3 by position. In the third row the gaps are 0.3 and 0.2: the 0.2 gap
  // closes first, giving {1.3, 3} with area 2 + 3 = 5, and 0.3 stays open above 0.25.
  const Case cases[] = {
      {"one range: nothing asked", {{1, 2}}, 0.5, {{1, 2}}, {1}, 0},
      {"touching ranges merge without the epsilon", {{1, 2}, {2, 3}}, 0, {{1, 3}}, {3}, 0},
      {"the closest gap goes first, the wider stays above the epsilon after it", {{0, 1}, {1.3, 2}, {2.2, 3}}, 0.25,
       {{0, 1}, {1.3, 3}}, {1, 5}, 1},
      {"every gap under the epsilon: one range", {{0, 1}, {1.3, 2}, {2.2, 3}}, 0.5, {{0, 3}}, {6}, 1},
      {"no gap under the epsilon: unchanged", {{0, 1}, {2, 3}}, 0.5, {{0, 1}, {2, 3}}, {1, 2}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The merge changes its ranges and areas in place, so it works on copies of the constant row.
    std::vector<CInterval> ranges = k.ranges;
    std::vector<double> areas;
    for (std::size_t i = 0; i < ranges.size(); ++i) areas.push_back(double(i + 1));
    int calls = 0;
    MergeHorizontalRanges(ranges, areas, [&] {
      ++calls;
      return k.epsilon;
    });
    ASSERT_EQ(ranges.size(), k.merged.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      // Exact comparison works because a merged range takes its ends unchanged from the input
      // ranges.
      EXPECT_EQ(ranges[i], k.merged[i]) << i;
      EXPECT_EQ(areas[i], k.areas[i]) << i;
    }
    EXPECT_EQ(calls, k.epsilonCalls);
  }
}

}  // namespace
