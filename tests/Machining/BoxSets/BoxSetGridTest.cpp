// The box-set grid: layout, locating a coordinate along one axis, and the column and row ranges of intervals,
// discs and capsules checked cell by cell against the plain geometry of the shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "Machining/BoxSets/BoxSetGrid.h"
#include "Runtime/Exceptions.h"

namespace {

BoxSetGrid Grid(float x0, float x1, float y0, float y1, float width) {
  const float xr[2] = {x0, x1}, yr[2] = {y0, y1}, zr[2] = {-1, 1};
  BoxSetGrid g;
  g.Init(xr, yr, width, zr, false);
  return g;
}

// Squared plan distance from a point to a closed rectangle.
double PointRectDistance2(double x, double y, double x0, double x1, double y0, double y1) {
  const double dx = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0.0);
  const double dy = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0.0);
  return dx * dx + dy * dy;
}

double PointSegmentDistance2(double x, double y, double px, double py, double qx, double qy) {
  const double dx = qx - px, dy = qy - py, l2 = dx * dx + dy * dy;
  double t = l2 == 0 ? 0 : ((x - px) * dx + (y - py) * dy) / l2;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px + t * dx - x, ey = py + t * dy - y;
  return ex * ex + ey * ey;
}

// The plan distance from a segment to a closed rectangle: zero when the segment meets it, else the least of the
// end points' distances to the rectangle and the corners' distances to the segment.
double SegmentRectDistance(double px, double py, double qx, double qy, double x0, double x1, double y0, double y1) {
  // Clip the segment against the rectangle (Liang-Barsky).
  double t0 = 0, t1 = 1;
  const double d[2] = {qx - px, qy - py};
  const double lo[2] = {x0 - px, y0 - py}, hi[2] = {x1 - px, y1 - py};
  bool meets = true;
  for (int k = 0; k < 2 && meets; ++k) {
    if (d[k] == 0) {
      meets = lo[k] <= 0 && 0 <= hi[k];
    } else {
      double a = lo[k] / d[k], b = hi[k] / d[k];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a), t1 = std::min(t1, b);
      meets = t0 <= t1;
    }
  }
  if (meets) return 0.0;
  double best = std::min(PointRectDistance2(px, py, x0, x1, y0, y1), PointRectDistance2(qx, qy, x0, x1, y0, y1));
  for (double cx : {x0, x1})
    for (double cy : {y0, y1}) best = std::min(best, PointSegmentDistance2(cx, cy, px, py, qx, qy));
  return std::sqrt(best);
}

}  // namespace

TEST(BoxSetGrid, LayoutFromRangesAndWidth) {
  struct Case {
    float lo, hi, width;
    int cells;
  };
  const Case cases[] = {
      {0, 100, 10, 9},    // an extent of k widths gives k - 1 cells
      {0, 100, 200, 1},   // wider than the range
      {5, 5, 1, 1},       // equal ends
      {0, 100, 30, 3},    // 3.33 widths
      {-7, 3, 2.5f, 3},   // 4 widths
      {0, 1, 0.001f, 999},
  };
  for (const Case& c : cases) {
    const BoxSetGrid g = Grid(c.lo, c.hi, 0, 1, c.width);
    ASSERT_EQ(g.columns, c.cells) << c.lo << " " << c.hi << " " << c.width;
    ASSERT_EQ(g.xBounds.size(), static_cast<std::size_t>(c.cells) + 1);
    EXPECT_EQ(g.xBounds.front(), c.lo);
    EXPECT_EQ(g.xBounds.back(), c.hi);
    EXPECT_TRUE(std::is_sorted(g.xBounds.begin(), g.xBounds.end()));
    if (c.lo != c.hi) {
      EXPECT_GT((g.xHi - g.xLo) / g.columns, c.width > c.hi - c.lo ? 0.0 : double(c.width));
    }
  }
  const BoxSetGrid g = Grid(0, 100, 0, 50, 10);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.cellCount, 36);
  EXPECT_NEAR(g.xBounds[1], 100.0 / 9, 1e-12);
  EXPECT_DOUBLE_EQ(g.cellDiagonal, std::hypot(100.0 / 9, 12.5));
  EXPECT_EQ(g.cellTolerance, 0.01);
  EXPECT_EQ(g.box.count, 6);
  EXPECT_EQ(g.box.zmin, -1.0f);
  EXPECT_EQ(g.width, 10.0f);
  // A fine grid's tolerance follows its diagonal.
  const BoxSetGrid fine = Grid(0, 0.1f, 0, 0.1f, 0.01f);
  EXPECT_DOUBLE_EQ(fine.cellTolerance, 0.02 * fine.cellDiagonal);
  // Collapsed ranges: one cell whose boundaries both equal the end.
  const BoxSetGrid point = Grid(3, 3, 4, 4, 1);
  EXPECT_EQ(point.cellCount, 1);
  EXPECT_EQ(point.yBounds, (std::vector<double>{4.0, 4.0}));
  EXPECT_EQ(point.cellDiagonal, 0.0);
}

TEST(BoxSetGrid, InitRefusesWidthsAndRangesThatAreNoPositiveFiniteNumbers) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float width, hi;
  };
  for (const Case c : {Case{0, 10}, Case{-1, 10}, Case{nan, 10}, Case{inf, 10}, Case{1, inf}, Case{1, nan}}) {
    try {
      Grid(0, c.hi, 0, 10, c.width);
      ADD_FAILURE() << "accepted width " << c.width << " range end " << c.hi;
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::BadInputData));
    }
  }
  // Re-laying a grid sets every field anew.
  BoxSetGrid g = Grid(0, 100, 0, 100, 10);
  const float xr[2] = {0, 20}, yr[2] = {0, 5}, zr[2] = {2, 3};
  g.Init(xr, yr, 4, zr, true);
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.rows, 1);
  EXPECT_EQ(g.xBounds.size(), 5u);
  EXPECT_TRUE(g.keepPlanarArcs);
}

// A grid cut down to a window keeps the columns and rows of the whole layout that meet it, with their very bounds,
// and locates a coordinate in the cell the whole grid would.
TEST(BoxSetGrid, AWindowKeepsTheWholeLayoutsCellsThatMeetIt) {
  const float xr[2] = {-1000, 2500}, yr[2] = {-20, 30}, zr[2] = {-1, 1};
  BoxSetGrid whole;
  whole.Init(xr, yr, 0.7f, zr, false);
  struct Case {
    const char* name;
    CGridWindow window;
    std::int32_t firstColumn, columns, firstRow, rows;
  };
  const auto col = [&](double x) { return whole.ColumnOf(x); };
  const auto row = [&](double y) { return whole.RowOf(y); };
  const Case cases[] = {
      {"inside", {10.3, 52.9, -3, 4}, col(10.3), col(52.9) - col(10.3) + 1, row(-3), row(4) - row(-3) + 1},
      {"over the low ends", {-5000, -990, -100, -19}, 0, col(-990) + 1, 0, row(-19) + 1},
      {"over the high ends", {2490, 9000, 29, 100}, col(2490), whole.columns - col(2490), row(29),
       whole.rows - row(29)},
      {"the whole range", {-1000, 2500, -20, 30}, 0, whole.columns, 0, whole.rows},
      {"beyond the range", {3000, 4000, -90, -50}, whole.columns - 1, 1, 0, 1},
      {"on cell bounds", {whole.xBounds[40], whole.xBounds[41], 0.5, 0.5}, 39, 3, row(0.5), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxSetGrid g;
    g.Init(xr, yr, 0.7f, zr, false, &c.window);
    ASSERT_EQ(g.columns, c.columns);
    ASSERT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.cellCount, std::int64_t(c.columns) * c.rows);
    for (std::int32_t i = 0; i <= g.columns; ++i) ASSERT_EQ(g.xBounds[i], whole.xBounds[c.firstColumn + i]) << i;
    for (std::int32_t j = 0; j <= g.rows; ++j) ASSERT_EQ(g.yBounds[j], whole.yBounds[c.firstRow + j]) << j;
    EXPECT_EQ(g.xLo, g.xBounds.front());
    EXPECT_EQ(g.yHi, g.yBounds.back());
    EXPECT_EQ(g.box.xmin, static_cast<float>(g.xLo));
    EXPECT_EQ(g.cellDiagonal, whole.cellDiagonal);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(g.xLo, g.xHi), y(g.yLo, g.yHi);
    for (int k = 0; k < 2000; ++k) {
      const double px = k < 2 * g.columns ? g.xBounds[k / 2] : x(random), py = y(random);
      ASSERT_EQ(g.ColumnOf(px), whole.ColumnOf(px) - c.firstColumn) << px;
      ASSERT_EQ(g.RowOf(py), whole.RowOf(py) - c.firstRow) << py;
    }
  }
}

TEST(BoxSetGrid, FindGridCellAlongOneAxis) {
  const BoxSetGrid g = Grid(0, 100, 0, 100, 10);  // 9 columns of 11.111...
  const double big = std::numeric_limits<double>::max();
  struct Case {
    double x;
    int cell;
  };
  const Case cases[] = {
      {0.0, 0},
      {5.0, 0},
      {100.0, 9},                        // the high end lies outside
      {std::nextafter(0.0, -1.0), -1},   // just below the low end
      {-100.0, -10},                     // one full range below: -n - 1
      {-50.0, -5},                       // truncation toward zero before the subtraction
      {g.xBounds[3], 3},                 // an inner boundary belongs to the cell above
      {std::nextafter(g.xBounds[3], 0.0), 2},
      {std::nextafter(100.0, 0.0), 8},
      {150.0, 13},
      {big, std::numeric_limits<std::int32_t>::max()},
      {-big, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(g.ColumnOf(c.x), c.cell) << c.x;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g.ColumnOf(g.xBounds[static_cast<std::size_t>(i)]), i);

  // A collapsed axis locates without dividing.
  const BoxSetGrid flat = Grid(0, 10, 7, 7, 1);
  EXPECT_EQ(flat.RowOf(7.0), 0);
  EXPECT_EQ(flat.RowOf(6.9), -1);
  EXPECT_EQ(flat.RowOf(7.1), 1);
  EXPECT_EQ(flat.RowsOfInterval(6, 8), (CCellRange{0, 1}));
}

TEST(BoxSetGrid, ColumnRangesAreClampedAndMinusOneMeansEveryColumn) {
  const BoxSetGrid g = Grid(0, 100, 0, 100, 10);
  struct Case {
    double x, r;
    CCellRange range;
  };
  const Case cases[] = {
      {50, -1, {0, 9}},
      {-1e6, -1, {0, 9}},
      {50, 0, {4, 1}},
      {50, 10, {3, 3}},
      {-5, 1, {0, 0}},    // wholly left: nothing
      {200, 1, {17, -8}},  // wholly right: a negative count
      {50, 1000, {0, 9}},
      {100, 0, {9, 0}},    // the high end itself lies outside
      {99, 2, {8, 1}},    // an interval past the high end clamps back to the last column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.ColumnsNear(c.x, c.r), c.range) << c.x << " " << c.r;
    EXPECT_EQ(g.ColumnsOfSpan(c.x, c.x, c.r), c.range) << c.x << " " << c.r;
  }
  EXPECT_TRUE(g.ColumnsNear(-5, 1).IsEmpty());
  EXPECT_TRUE(g.ColumnsNear(200, 1).IsEmpty());
  EXPECT_EQ(g.ColumnsOfSpan(10, 30, 0), (CCellRange{0, 3}));
  EXPECT_EQ(g.RowsInDisc(3, {0, 0, 0}, -1), (CCellRange{0, 9}));
  EXPECT_EQ(g.RowsInCapsule(3, {0, 0, 0}, {1, 1, 0}, 0, 0, -1), (CCellRange{0, 9}));
}

TEST(BoxSetGrid, DiscRowsAreTheCellsTheDiscMeets) {
  const BoxSetGrid g = Grid(-20, 30, -10, 40, 3.7f);
  // A column wholly beyond the radius reduces to the row of the centre's y.
  EXPECT_EQ(g.RowsInDisc(0, {25, 10, 0}, 1), (CCellRange{g.RowOf(10), 1}));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-30, 40), y(-20, 50), radius(0, 12);
  int compared = 0;
  for (int k = 0; k < 400; ++k) {
    const CVector3f centre{static_cast<float>(x(random)), static_cast<float>(y(random)), 0};
    const double r = radius(random);
    const CCellRange columns = g.ColumnsNear(centre.x, r);
    for (int c = std::max(0, columns.first); c < columns.first + columns.count; ++c) {
      const CCellRange found = g.RowsInDisc(c, centre, r);
      for (int row = 0; row < g.rows; ++row) {
        const double d = std::sqrt(PointRectDistance2(centre.x, centre.y, g.xBounds[c], g.xBounds[c + 1],
                                                      g.yBounds[row], g.yBounds[row + 1]));
        if (std::abs(d - r) < 1e-9) continue;  // touching: rounding decides
        const bool inRange = row >= found.first && row < found.first + found.count;
        EXPECT_EQ(inRange, d < r) << "disc " << centre.x << " " << centre.y << " r " << r << " column " << c
                                  << " row " << row;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST(BoxSetGrid, CapsuleRowsAreTheCellsTheCapsuleMeets) {
  const BoxSetGrid g = Grid(-20, 30, -10, 40, 3.1f);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(-25, 35), y(-15, 45), radius(0.01, 6);
  std::uniform_int_distribution<int> kind(0, 3);
  int compared = 0;
  for (int k = 0; k < 400; ++k) {
    CVector3f p{static_cast<float>(x(random)), static_cast<float>(y(random)), 0};
    CVector3f q{static_cast<float>(x(random)), static_cast<float>(y(random)), 0};
    switch (kind(random)) {
      case 1: q.x = p.x; break;  // parallel to Y: the end caps only
      case 2: q.y = p.y; break;  // parallel to X
      default: break;
    }
    if (q.x < p.x || (q.x == p.x && q.y < p.y)) std::swap(p, q);
    const double r = radius(random);
    const double ax = std::abs(double(q.x) - p.x), ay = std::abs(double(q.y) - p.y), length = std::hypot(ax, ay);
    const double dt = ax == 0 ? 0 : r * ay / (length * ax), dy = ax == 0 ? 0 : r * ax / length;
    const CCellRange columns = g.ColumnsOfSpan(p.x, q.x, r);
    for (int c = std::max(0, columns.first); c < columns.first + columns.count; ++c) {
      const double x0 = g.xBounds[c], x1 = g.xBounds[c + 1];
      // Only columns the capsule meets are asked.
      if (SegmentRectDistance(p.x, p.y, q.x, q.y, x0, x1, -1e9, 1e9) > r) continue;
      const CCellRange found = g.RowsInCapsule(c, p, q, dt, dy, r);
      for (int row = 0; row < g.rows; ++row) {
        const double d = SegmentRectDistance(p.x, p.y, q.x, q.y, x0, x1, g.yBounds[row], g.yBounds[row + 1]);
        if (std::abs(d - r) < 1e-6) continue;
        const bool inRange = row >= found.first && row < found.first + found.count;
        EXPECT_EQ(inRange, d < r) << "capsule (" << p.x << ", " << p.y << ") (" << q.x << ", " << q.y << ") r "
                                  << r << " column " << c << " row " << row;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST(BoxSetGrid, CapsuleYRangeOfASegmentParallelToYUsesTheEndCaps) {
  const CVector3f p{0, 0, 0}, q{0, 10, 0};
  const auto [lo, hi] = CapsuleYRangeAtX(0.6, p, q, 0, 0, 1.0);
  EXPECT_DOUBLE_EQ(lo, -0.8);
  EXPECT_DOUBLE_EQ(hi, 10.8);
  // Beyond the radius the range shrinks to the nearer end.
  EXPECT_EQ(CapsuleYRangeAtX(-2, p, q, 0, 0, 1.0), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(CapsuleYRangeAtX(2, p, q, 0, 0, 1.0), (std::pair<double, double>{10, 10}));
}
