// The rectangular grid generation of untrimmed surfaces: flat patches stay one cell, splits next to a grid
// value are refused, cells left whole around their centre, centre splits, the cell size and aspect
// subdivision with its bounds, the curvature adjustment and the size limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ClosedFormSurfaces.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

using namespace surface_testing;

namespace {

// Thresholds that never call a cell large: the curvature adjustment leaves every line alone.
const GridCurvatureThresholds kNoCurvature{1e9, 90.0};

HeapVector<double> List(std::initializer_list<double> values) { return HeapVector<double>(values); }

bool Ascending(const HeapVector<double>& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (!(list[i - 1] < list[i])) return false;
  return true;
}

bool Holds(const HeapVector<double>& list, double value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// z = k u v over the unit square: straight grid lines, both diagonals of a cell bulge.
std::unique_ptr<ClosedFormSurface> Saddle(double k) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, 1}, CInterval{0, 1},
                                             [k](double u, double v) { return CVector3d(u, v, k * u * v); });
}

}  // namespace

TEST(GridGeneration, AFlatPatchKeepsItsListsAndItsOneCellIsExact) {
  auto plane = Plane();
  UntrimmedGridTriangulator grid(*plane, 0.01, kNoCurvature, {});
  HeapVector<double> u = List({0, 1}), v = List({0, 1});
  HeapVector<CellCheck> checks;
  ASSERT_TRUE(grid.GenerateGrid(u, v, checks));
  EXPECT_EQ(u, List({0, 1}));
  EXPECT_EQ(v, List({0, 1}));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].cornerU, 0.0);
  EXPECT_EQ(checks[0].cornerV, 0.0);
  EXPECT_EQ(checks[0].devA, 0.0);
  EXPECT_EQ(checks[0].devB, 0.0);
}

TEST(GridGeneration, SplitsWithin1e5OfTheBoxSizeOfAnEndAreRefused) {
  // A bump of height 1000 in the middle of [0, 1e-5]: the midpoint deviates.
  ClosedFormSurface bump(CInterval{0, 1}, CInterval{0, 1}, [](double u, double v) {
    return CVector3d(u, v, 1000 * std::sin(kPi * std::clamp(u / 1e-5, 0.0, 1.0)));
  });
  UntrimmedGridTriangulator grid(bump, 0.01, kNoCurvature, {});
  double split = -1;
  // Half of 1e-5 of a unit box is within the guard.
  EXPECT_FALSE(grid.FindGridLineSplit({0, 0.5}, {1e-5, 0.5}, true, false, split));
  EXPECT_TRUE(grid.IsSplitTooClose({0, 0}, {1, 0}, {0.5e-5, 0}, true, false));
  EXPECT_TRUE(grid.IsSplitTooClose({0, 0}, {1, 1}, {0.5, 1 - 0.5e-5}, true, true));
  EXPECT_FALSE(grid.IsSplitTooClose({0, 0}, {1, 1}, {0.5, 1 - 0.5e-5}, true, false));
  EXPECT_FALSE(grid.IsSplitTooClose({0, 0}, {1, 0}, {2e-5, 0}, true, false));
  // In a box of 1e-5 the same midpoint is half the box away from both ends.
  grid.mesh.uMax = 1e-5;
  ASSERT_TRUE(grid.FindGridLineSplit({0, 0.5}, {1e-5, 0.5}, true, false, split));
  EXPECT_NEAR(split, 0.5e-5, 1e-12);
}

TEST(GridGeneration, ACellWhoseQuartersPassIsLeftWholeWithBothDeviationsAbove) {
  auto saddle = Saddle(1.0);
  // Measure the whole cell and a quarter first to place the tolerance between them.
  UntrimmedGridTriangulator probe(*saddle, 1.0, kNoCurvature, {});
  auto vertex = [&](double u, double v) {
    ParamVertex p;
    p.u = u, p.v = v;
    const CVector3d q = saddle->PointAt(u, v);
    p.x = static_cast<float>(q.x), p.y = static_cast<float>(q.y), p.z = static_cast<float>(q.z);
    return p;
  };
  const CellMeasure whole = probe.MeasureCell(vertex(0, 0), vertex(0, 1), vertex(1, 0), vertex(1, 1));
  const CellMeasure quarter = probe.MeasureCell(vertex(0, 0), vertex(0, 0.5), vertex(0.5, 0), vertex(0.5, 0.5));
  const double worstQuarter = std::max(quarter.devA, quarter.devB);
  const double bestWhole = std::min(whole.devA, whole.devB);
  ASSERT_LT(worstQuarter, bestWhole);
  const double tolerance = (worstQuarter + bestWhole) / 2;

  UntrimmedGridTriangulator grid(*saddle, tolerance, kNoCurvature, {});
  HeapVector<double> u = List({0, 1}), v = List({0, 1});
  HeapVector<CellCheck> checks;
  ASSERT_TRUE(grid.GenerateGrid(u, v, checks));
  EXPECT_EQ(u, List({0, 1}));
  EXPECT_EQ(v, List({0, 1}));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_GT(checks[0].devA, tolerance);
  EXPECT_GT(checks[0].devB, tolerance);
}

TEST(GridGeneration, ACellWithAFailingQuarterIsSplitThroughItsCentre) {
  auto saddle = Saddle(8.0);
  UntrimmedGridTriangulator grid(*saddle, 0.05, kNoCurvature, {});
  HeapVector<double> u = List({0, 1}), v = List({0, 1});
  HeapVector<CellCheck> checks;
  ASSERT_TRUE(grid.GenerateGrid(u, v, checks));
  EXPECT_TRUE(Holds(u, 0.5));
  EXPECT_TRUE(Holds(v, 0.5));
  EXPECT_TRUE(Ascending(u));
  EXPECT_TRUE(Ascending(v));
  ASSERT_EQ(checks.size(), (u.size() - 1) * (v.size() - 1));
  // Column by column: the corners run through v within each u interval.
  for (std::size_t i = 1, k = 0; i < u.size(); ++i)
    for (std::size_t j = 1; j < v.size(); ++j, ++k) {
      EXPECT_EQ(checks[k].cornerU, u[i - 1]);
      EXPECT_EQ(checks[k].cornerV, v[j - 1]);
    }
}

TEST(GridGeneration, ANaNDeviationFailsTheCell) {
  ClosedFormSurface broken(CInterval{0, 1}, CInterval{0, 1}, [](double u, double v) {
    return CVector3d(u, v, u > 0.2 && u < 0.8 ? std::numeric_limits<double>::quiet_NaN() : 0.0);
  });
  UntrimmedGridTriangulator grid(broken, 0.01, kNoCurvature, {});
  ParamVertex c[4];
  const double corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int k = 0; k < 4; ++k) c[k].u = corners[k][0], c[k].v = corners[k][1], c[k].x = c[k].u, c[k].y = c[k].v;
  EXPECT_FALSE(grid.MeasureCell(c[0], c[1], c[2], c[3]).passes);
}

TEST(GridGeneration, CellSizesAreSubdividedWithinTheirSplitBounds) {
  // 10 by 1 model units over the unit square.
  ClosedFormSurface strip(CInterval{0, 1}, CInterval{0, 1}, [](double u, double v) { return CVector3d(10 * u, v, 0); });
  GridCellSizeSettings s;
  s.adjustGridCellSizes = true;
  s.maxCellSize = 1.0;
  s.maxSplitsForCellSize = 4;
  s.maxCellAspectRatio = 100.0;
  s.maxSplitsForAspectRatio = 3;
  {
    UntrimmedGridTriangulator grid(strip, 0.01, kNoCurvature, s);
    HeapVector<double> u = List({0, 1}), v = List({0, 1});
    grid.AdjustGridCellSizes(u, v);
    // ceil(10 / 1) = 10 splits, bounded by 4; the v side is 1 long and stays whole.
    EXPECT_EQ(u, List({0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(v, List({0, 1}));
  }
  {
    GridCellSizeSettings whole = s;
    whole.maxCellSize = 20.0;
    UntrimmedGridTriangulator grid(strip, 0.01, kNoCurvature, whole);
    HeapVector<double> u = List({0, 1}), v = List({0, 1});
    grid.AdjustGridCellSizes(u, v);
    EXPECT_EQ(u, List({0, 1}));
    EXPECT_EQ(v, List({0, 1}));
  }
  {
    GridCellSizeSettings aspect = s;
    aspect.maxCellSize = 20.0;
    aspect.maxCellAspectRatio = 2.0;
    UntrimmedGridTriangulator grid(strip, 0.01, kNoCurvature, aspect);
    HeapVector<double> u = List({0, 1}), v = List({0, 1});
    grid.AdjustGridCellSizes(u, v);
    // Aspect 10 wants ceil(10 / 2) = 5 parts, bounded by 3.
    ASSERT_EQ(u.size(), 4u);
    EXPECT_NEAR(u[1], 1.0 / 3, 1e-15);
    // A cross side of 1 is not above a minimum length of 1: the aspect ratio does not count.
    aspect.minLengthForAspectCheck = 1.0;
    UntrimmedGridTriangulator shortSides(strip, 0.01, kNoCurvature, aspect);
    HeapVector<double> u2 = List({0, 1}), v2 = List({0, 1});
    shortSides.AdjustGridCellSizes(u2, v2);
    EXPECT_EQ(u2, List({0, 1}));
  }
  {
    // A subdivision that would reach 1,000,000 grid values changes nothing.
    GridCellSizeSettings many = s;
    many.maxCellSize = 1e-3;
    many.maxSplitsForCellSize = 2000;
    UntrimmedGridTriangulator grid(strip, 0.01, kNoCurvature, many);
    HeapVector<double> u = List({0, 1}), v;
    for (int k = 0; k < 1000; ++k) v.push_back(k / 999.0);
    const HeapVector<double> before = v;
    grid.AdjustGridCellSizes(u, v);
    EXPECT_EQ(u, List({0, 1}));
    EXPECT_EQ(v, before);
  }
}

TEST(GridGeneration, SubdividingDividesEachIntervalIntoEqualParts) {
  HeapVector<double> result;
  HeapVector<std::int32_t> counts;
  counts.push_back(2);
  counts.push_back(1);
  UntrimmedGridTriangulator::SubdivideIntervals(result, List({0, 1, 4}), counts);
  EXPECT_EQ(result, List({0, 0.5, 1, 4}));
}

TEST(GridGeneration, TheCurvatureAdjustmentSplitsOnlyTurningLinesBesideLargeCells) {
  // A quarter cylinder of radius 10 on three u values: the grid lines turn by 45 degrees at u = pi/4.
  auto cylinder = CylinderQuarter();
  auto run = [&](GridCurvatureThresholds thresholds) {
    UntrimmedGridTriangulator grid(*cylinder, 10.0, thresholds, {});
    HeapVector<double> u = List({0, kPi / 4, kPi / 2}), v = List({0, 10});
    EXPECT_TRUE(grid.AdjustToleranceForCurvature(u, v));
    EXPECT_FALSE(grid.useAdjustedTolerance);
    EXPECT_TRUE(Ascending(u));
    return u.size();
  };
  // Tolerance 10 x (1 / 45)^2 is below the 0.76 sagitta: the lines are split.
  EXPECT_GT(run({0.1, 1.0}), 3u);
  // A turn of 45 degrees is not above 60.
  EXPECT_EQ(run({0.1, 60.0}), 3u);
  // Cells of 7.65 x 10 are not above an area threshold of 100 squared.
  EXPECT_EQ(run({100.0, 1.0}), 3u);
}

TEST(GridGeneration, RefinedListsNeverHoldDuplicatesAndEveryFinalCellIsChecked) {
  auto sphere = SpherePatch();
  UntrimmedGridTriangulator grid(*sphere, 0.01, {1.0, 10.0}, {});
  HeapVector<double> u = List({0, kPi / 2}), v = List({0, kPi / 3});
  HeapVector<CellCheck> checks;
  ASSERT_TRUE(grid.GenerateGrid(u, v, checks)) << u.size() << " " << v.size();
  EXPECT_GT(u.size(), 2u);
  EXPECT_GT(v.size(), 2u);
  EXPECT_TRUE(Ascending(u));
  EXPECT_TRUE(Ascending(v));
  ASSERT_EQ(checks.size(), (u.size() - 1) * (v.size() - 1));
}

TEST(GridGeneration, AGridThatWouldReachAMillionPointsFails) {
  auto sphere = SpherePatch();
  UntrimmedGridTriangulator grid(*sphere, 1e-6, kNoCurvature, {});
  HeapVector<double> u = List({0, kPi / 2}), v = List({0, kPi / 3});
  HeapVector<CellCheck> checks;
  EXPECT_FALSE(grid.GenerateGrid(u, v, checks));
  EXPECT_GE(static_cast<std::int64_t>(u.size()) * static_cast<std::int64_t>(v.size()), 1000000);
  EXPECT_TRUE(checks.empty());
}
