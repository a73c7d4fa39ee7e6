/*
 * Pins how trimming-curve vertices become the parameter ranges of an axial surface. Extents merge
 * into a list of intervals, angular ones first shifted by whole turns, and a range is then taken
 * from that list with a margin added. The collector test runs the whole path on a cylinder, while
 * the others check single steps and the IGES unit factors with exact comparison.
 */
#include <gtest/gtest.h>

#include "Evaluator/AxialRanges.h"
#include "Evaluator/IGESUnits.h"

#include <cmath>

namespace {

TEST(AxialRanges, AngularIntervalsStayOnOneBranch) {
  struct Case {
    const char* name;
    std::vector<CInterval> list;
    CInterval added;
    std::vector<CInterval> expected;
  };
  // With an empty list the expected shift brings the middle nearest 180: -90 becomes 270, 610
  // becomes 250. Otherwise the interval moves next to the list: {10, 20} turns into {370, 380} and
  // joins {350, 370}.
  const Case cases[] = {
      {"first near 180 stays", {}, {100, 200}, {{100, 200}}},
      {"first below zero moves up", {}, {-100, -80}, {{260, 280}}},
      {"first far above moves down", {}, {600, 620}, {{240, 260}}},
      {"joins the list across 360", {{350, 370}}, {10, 20}, {{350, 380}}},
      {"joins the list across 0", {{-10, 10}}, {340, 350}, {{-20, 10}}},
      {"already closest", {{0, 90}}, {100, 120}, {{0, 90}, {100, 120}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = c.list;
    AddAngularInterval(list, c.added, true);
    EXPECT_EQ(list, c.expected);
  }
  std::vector<CInterval> linear;
  AddAngularInterval(linear, {-100, -80}, false);
  EXPECT_EQ(linear, std::vector<CInterval>{CInterval(-100, -80)});
}

TEST(AxialRanges, IntervalListMergesOverlaps) {
  std::vector<CInterval> list = {{0, 1}, {3, 4}, {6, 7}};
  // One interval can bridge two entries; the result tells whether the list changed, so a contained
  // interval gives false.
  EXPECT_TRUE(AddIntervalToList(list, {0.5, 3.5}));
  EXPECT_EQ(list, (std::vector<CInterval>{{0, 4}, {6, 7}}));
  EXPECT_FALSE(AddIntervalToList(list, {6.2, 6.8}));
  EXPECT_TRUE(AddIntervalToList(list, {5, 5.5}));
  EXPECT_EQ(list, (std::vector<CInterval>{{0, 4}, {5, 5.5}, {6, 7}}));
}

TEST(AxialRanges, RangesComeFromTheCollectedExtents) {
  struct Case {
    const char* name;
    std::vector<CInterval> list;
    bool angular;
    CInterval expected;
  };
  // Margins are 2.5 for linear and 15 for angular extents, and gaps between pieces are covered.
  // {0, 270} instead becomes a full turn about its middle, 135 - 180 to 135 + 180.
  const Case cases[] = {
      {"untrimmed linear", {}, false, {-252.5, 252.5}},
      {"untrimmed angular", {}, true, {0, 360}},
      {"trimmed linear", {{0, 40}}, false, {-2.5, 42.5}},
      {"trimmed angular", {{80, 100}}, true, {65, 115}},
      {"trimmed angular beyond half a turn", {{0, 270}}, true, {-45, 315}},
      {"two linear pieces", {{0, 10}, {30, 40}}, false, {-2.5, 42.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AxialRangeFromIntervals(c.list, c.angular), c.expected);
  }
}

TEST(AxialRanges, CollectorWalksPolylineEdges) {
  // A cylinder of radius 10 about z: u the angle in degrees, v the height.
  const CAxialParameterFunction angle = [](const CVector3d&, double& hint, const CVector3d& p) {
    double a = std::atan2(p.y, p.x) * 180.0 / 3.141592653589793;
    while (a < hint - 180.0) a += 360.0;
    hint = a;
    return a;
  };
  const CAxialParameterFunction height = [](const CVector3d&, double&, const CVector3d& p) { return p.z; };
  CAxialRangeCollector collector(true, false);
  // A trimming curve on the upper half, its first vertex left out of the extent.
  collector.AddPolyline({{0, 10, 99}, {10, 0, 0}, {0, 10, 40}, {-10, 0, 40}}, angle, height);
  collector.AddPolyline({{10, 0, 0}}, angle, height);
  ASSERT_EQ(collector.UIntervals().size(), 1u);
  EXPECT_NEAR(collector.UIntervals()[0].lo, 0.0, 1e-12);
  EXPECT_NEAR(collector.UIntervals()[0].hi, 180.0, 1e-12);
  EXPECT_EQ(collector.VRange(), CInterval(-2.5, 42.5));
  EXPECT_NEAR(collector.URange().lo, 90 - 180, 1e-12);
  EXPECT_NEAR(collector.URange().hi, 90 + 180, 1e-12);
}

TEST(AxialRanges, IGESUnitsFlags) {
  // Flags 0, 3, 12 and -1 fall back to a factor of 1.
  const std::pair<int, double> cases[] = {{0, 1.0},     {1, 25.4},  {2, 1.0},       {3, 1.0},    {4, 304.8},
                                          {5, 1609344}, {6, 1000},  {7, 1000000},   {8, 0.0254}, {9, 0.001},
                                          {10, 10.0},   {11, 2.54e-5}, {12, 1.0}, {-1, 1.0}};
  for (const auto& [flag, factor] : cases) EXPECT_EQ(IGESUnitsToMillimetres(flag), factor) << flag;
}

}  // namespace
