/*
 * Checks a grid of heights kept as whole units of 0.0001, from the choice of its spacing to the
 * box around what stands above a cut plane. Reset has to come first, as it sizes the grid and
 * fills it with the base height; Raise and Rasterise then only lift cells, so a test that needs a
 * lower value resets again. Results are read back as raw cells, or as heights at a position
 * rounded to the nearest cell. The thread count comes from an environment variable that one test
 * sets and removes around each run. The line and triangle hit test is checked by itself at the
 * end.
 */
#include "geometry/HeightGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/ModelFixtures.h"

namespace {

// The number of points is x * y / spacing². At 0.05 on 100 x 50 that is 2000000, and the spacing
// is multiplied by the whole ratio 2000000 / 600000, not by its square root. The result, 0.1667,
// therefore leaves about 180000 points, well below the limit. A side of zero gives no points and
// keeps the spacing.
TEST(ModelGridAccuracy, SpacingGrowsByThePointRatioPast600000) {
  const struct {
    double requested, x, y, expected;
  } cases[] = {
      {0.1, 100, 50, 0.1},                      // 500000 points
      {0.05, 100, 50, 0.05 * 2000000 / 600000},  // 0.1667
      {0.1, 100, 60, 0.1},                      // exactly 600000: kept
      {0.1, 0, 50, 0.1},
  };
  for (const auto& c : cases) EXPECT_NEAR(ModelGridAccuracy(c.requested, c.x, c.y), c.expected, 1e-12) << c.x;
  EXPECT_NEAR(ModelGridAccuracy(0.05, 100, 50), 0.1667, 5e-5);
  // A model 1e9 mm long and nothing wide has no points to speak of, but a row that no memory would hold.
  EXPECT_NEAR(ModelGridAccuracy(0.2, 1e9, 0), 1e9 / kGridPointCap, 1e-3);
  // The widened spacing is put to use, as the limit matters for the row that Reset allocates.
  THeightGrid grid;
  grid.Reset(ModelGridAccuracy(0.2, 1e9, 0), 1e9, 0, -1);
  EXPECT_LE(grid.CountX(), kGridPointCap);
}

TEST(HeightGrid, ResetCountsBaseAndTheLastRowAndColumn) {
  THeightGrid grid;
  grid.Reset(0.5, 10, 5.2, -3);
  // 10 / 0.5 gives 20 columns, numbered 0 to 19 and filled with the base. One more row and column,
  // at index CountX and CountY, can be read but start at 0 and not at the base.
  EXPECT_EQ(grid.CountX(), 20);
  EXPECT_EQ(grid.CountY(), 10);  // 10.4 rounds to 10
  EXPECT_EQ(grid.BaseHeight(), -30000);
  EXPECT_EQ(grid.Cell(0, 0), -30000);
  EXPECT_EQ(grid.Cell(19, 9), -30000);
  EXPECT_EQ(grid.Cell(20, 3), 0);
  EXPECT_EQ(grid.Cell(4, 10), 0);
  double z = 1;
  EXPECT_TRUE(grid.HeightAt(10.2, 5.2, z));  // cell (20, 10)
  EXPECT_EQ(z, 0);
  // Positions round to the nearest cell: 10.3 / 0.5 = 20.6 goes to 21, past the extra column, and
  // -0.3 / 0.5 = -0.6 goes to -1.
  EXPECT_FALSE(grid.HeightAt(10.3, 0, z));
  EXPECT_FALSE(grid.HeightAt(-0.3, 0, z));
  EXPECT_EQ(grid.HeightOrBase(-1, -1), -3);
  // A spacing of zero gives an empty grid.
  grid.Reset(0, 10, 10, 0);
  EXPECT_EQ(grid.CountX(), 0);
}

// Halves go to the even unit: -2.00005 is -20000.5 units and becomes -20000, while -2.00015 is
// -20001.5 and becomes -20002.
TEST(HeightGrid, RaiseKeepsTheHighestAndRoundsTo0001) {
  THeightGrid grid;
  grid.Reset(1, 10, 10, -5);
  const struct {
    double z;
    std::int32_t cell;
  } cases[] = {{-2.00004, -20000}, {-2.00005, -20000}, {-2.00015, -20002}, {-1.99996, -20000}, {-1.99994, -19999}};
  for (const auto& c : cases) {
    grid.Reset(1, 10, 10, -5);
    grid.Raise(c.z, 3, 3);
    EXPECT_EQ(grid.Cell(3, 3), c.cell) << c.z;
  }
  // (3.4, 2.6) rounds to cell (3, 3) and lifts it to -1; the lower -4 that follows must not bring
  // it down.
  grid.Raise(-1, 3.4, 2.6);
  grid.Raise(-4, 3, 3);
  EXPECT_EQ(grid.Cell(3, 3), -10000);
  grid.Raise(7, 20, 3);  // outside: ignored
  grid.Raise(7, -0.6, 3);
  EXPECT_EQ(grid.Cell(0, 3), -50000);
}

// A square pyramid on a 0.5 grid against its closed-form height at every grid point, by both hit tests.
TEST(HeightGrid, RasterisedPyramidMatchesItsClosedForm) {
  const TAffineVectorList base = {{0, 0, -10}, {40, 0, -10}, {40, 40, -10}, {0, 40, -10}};
  const TVector3f apex{20, 20, 0};
  TAffineVectorList triangles;
  // Only the four sloping sides are made; the modulo joins the last corner to the first.
  for (int k = 0; k < 4; ++k) triangles.insert(triangles.end(), {base[k], base[(k + 1) % 4], apex});
  for (const bool accurate : {false, true}) {
    THeightGrid grid;
    grid.Reset(0.5, 40, 40, -10);
    grid.Rasterise(triangles, accurate);
    for (int i = 0; i <= 80; ++i)
      for (int j = 0; j <= 80; ++j) {
        const double x = i * 0.5, y = j * 0.5;
        // The height falls with the larger of the two distances from the centre: at (10, 20) that
        // is 10, so -10 * 10 / 20 = -5.
        const double expected = -10 * std::max(std::fabs(x - 20), std::fabs(y - 20)) / 20;
        // the last row and column start at 0 and are raised no further
        const std::int32_t want = (i == 80 || j == 80) ? 0 : HeightUnits(expected);
        ASSERT_NEAR(grid.Cell(i, j), want, 1) << accurate << " " << x << " " << y;
      }
  }
}

// A relief of many triangles, some reaching past every side of the grid, raised on 1, 2, 3 and 8 threads: every
// count gives the one thread's cells, by both hit tests.
TEST(HeightGrid, EveryThreadCountRasterisesTheOneThreadsGrid) {
  TAffineVectorList triangles;
  constexpr int kCells = 120;
  // The points run from -3 to 48.6 in x and from -2 to 47.2 in y, so they overlap the 45 x 40 grid
  // on all sides. The 120 x 120 squares give 28800 triangles.
  const auto at = [](int i, int j) {
    const float x = -3.0f + 0.43f * static_cast<float>(i), y = -2.0f + 0.41f * static_cast<float>(j);
    return TVector3f{x, y, -5.0f + 4.0f * std::sin(x / 3.0f) * std::cos(y / 5.0f)};
  };
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j)
      triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
  ASSERT_GT(triangles.size() / 3, 20000u);
  const auto rasterise = [&](const char* threads, bool accurate) {
    // This changes the environment of the whole process, so it is removed again once the grid is
    // raised.
    setenv("MILLROOK_THREADS", threads, 1);
    THeightGrid grid;
    grid.Reset(0.2, 45, 40, -10);
    grid.Rasterise(triangles, accurate);
    unsetenv("MILLROOK_THREADS");
    std::vector<std::int32_t> cells;
    for (int i = 0; i <= grid.CountX(); ++i)
      for (int j = 0; j <= grid.CountY(); ++j) cells.push_back(grid.Cell(i, j));
    return cells;
  };
  for (const bool accurate : {false, true}) {
    const std::vector<std::int32_t> one = rasterise("1", accurate);
    // Makes sure the relief really reached the grid; otherwise equal but untouched grids would
    // pass.
    ASSERT_GT(std::count_if(one.begin(), one.end(), [&](std::int32_t c) { return c != one.front(); }), 10000);
    for (const char* threads : {"2", "3", "8"}) EXPECT_EQ(rasterise(threads, accurate), one) << threads << " " << accurate;
  }
}

// Seen from above the triangle is a line with no area. It lies exactly on the grid row y = 2 and
// reaches above the base, so a wrong hit would show.
TEST(HeightGrid, VerticalTriangleRaisesNothing) {
  THeightGrid grid;
  grid.Reset(0.5, 10, 10, -10);
  grid.Rasterise({{2, 2, -10}, {8, 2, -10}, {5, 2, 0}}, false);
  grid.Rasterise({{2, 2, -10}, {8, 2, -10}, {5, 2, 0}}, true);
  for (int i = 0; i < grid.CountX(); ++i)
    for (int j = 0; j < grid.CountY(); ++j) ASSERT_EQ(grid.Cell(i, j), grid.BaseHeight());
}

// The spacing is 1, so a block from 4 to 6 in x gets a box from 3 to 7, and the margin is cut off
// at the grid's sides. When nothing stands above the plane, the box is the whole grid and still
// counts as found.
TEST(HeightGrid, CutExtentKeepsOneCellOfMarginWhereThereIsRoom) {
  const struct {
    const char* name;
    TVector3f min, max;  // a flat-topped block above the cut plane, or none
    bool block;
    TVector3f boxMin, boxMax;
  } cases[] = {
      {"inside", {4, 3, -10}, {6, 5, 0}, true, {3, 2, -6}, {7, 6, 0}},
      {"against the low sides", {0, 0, -10}, {6, 5, 0}, true, {0, 0, -6}, {7, 6, 0}},
      {"against the high sides", {4, 3, -10}, {10, 8, 0}, true, {3, 2, -6}, {10, 8, 0}},
      {"nothing above the cut plane", {}, {}, false, {0, 0, -6}, {10, 8, 0}},
  };
  for (const auto& c : cases) {
    THeightGrid grid;
    grid.Reset(1, 10, 8, -6);
    if (c.block) grid.Rasterise(Cuboid(c.min, c.max).Vertices, false);
    const THeightGrid::TCutExtent e = grid.FindCutExtent(-6);
    ASSERT_TRUE(e.Found) << c.name;
    EXPECT_EQ(e.Min, c.boxMin) << c.name;
    EXPECT_EQ(e.Max, c.boxMax) << c.name;
    EXPECT_EQ(e.Centre, (TVector3f{(c.boxMin.X + c.boxMax.X) / 2, (c.boxMin.Y + c.boxMax.Y) / 2, -3})) << c.name;
  }
  // A width of 0.2 at spacing 1 rounds to no columns, the case where no box is found.
  THeightGrid empty;
  empty.Reset(1, 0.2, 8, -6);
  const THeightGrid::TCutExtent none = empty.FindCutExtent(-6);
  EXPECT_FALSE(none.Found);
  EXPECT_EQ(none.Max, (TVector3f{}));
}

// The line is endless both ways, so a triangle behind the origin is hit too. The normal is the
// plain cross product of two edges, (10, 0, 0) x (0, 10, 0) = (0, 0, 100), and is not scaled to
// length 1. Both outputs may be left out.
TEST(RayTriangle, HitAnywhereAlongTheLineAndMisses) {
  const TVector3f a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
  TVector3f hit, normal;
  ASSERT_TRUE(RayTriangleIntersect({2, 2, -5}, {0, 0, -1}, a, b, c, &hit, &normal));  // behind the origin
  EXPECT_EQ(hit, (TVector3f{2, 2, 0}));
  EXPECT_EQ(normal, (TVector3f{0, 0, 100}));
  // Outside the slanted edge, where x + y must not exceed 10.
  EXPECT_FALSE(RayTriangleIntersect({8, 8, 5}, {0, 0, -1}, a, b, c));
  EXPECT_FALSE(RayTriangleIntersect({2, 2, 5}, {1, 0, 0}, a, b, c));  // parallel
  EXPECT_TRUE(RayTriangleIntersect({0, 0, 5}, {0, 0, -1}, a, b, c));  // on a vertex
}

}  // namespace
