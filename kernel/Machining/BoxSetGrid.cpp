/*
 * Divides a plan rectangle into equal cells and answers which columns and rows a point, span, disc
 * or capsule touches. Init has to run first, since the lookups read the bounds it fills. A shape
 * is queried in two stages: first its columns, then the rows within each of those columns. Both
 * stages go through FindGridCell and are clamped to the grid.
 */
#include "Machining/BoxSetGrid.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NumericHelpers.h"

// Estimates the cell by proportion, then moves it by one if rounding disagrees with the stored
// bounds. Cells include their lower bound but not their upper. Positions outside are not clamped:
// over 0..10 with 10 cells, -0.5 gives -1 and 10 gives 10.
int32_t FindGridCell(const double* bounds, const double range[2], int32_t n, double x) {
  // The cast truncates towards zero, which would put -0.5 in cell 0; subtracting one keeps
  // positions below the range negative.
  const int32_t below = x < range[0] ? 1 : 0;
  int32_t i = static_cast<int32_t>((x - range[0]) / (range[1] - range[0]) * n) - below;
  if (i < 0 || i >= n) return i;
  if (x < bounds[i] && i > 0) --i;
  if (x >= bounds[i + 1] && i < n - 1) return i + 1;
  return i;
}

void BoxSetGrid::Init(const float xRange[2], const float yRange[2], float width_, const float zRange[2],
                      bool keepPlanarArcs_) {
  xLo = xRange[0];
  xHi = xRange[1];
  yLo = yRange[0];
  yHi = yRange[1];
  const double w = width_;
  // Rounds down so that cells are not narrower than the width, with at least one column. A span of
  // 10 at width 3 gives 3 columns; a span of 9 gives 2.9999 and so 2 columns of 4.5.
  columns = std::max(1, static_cast<int32_t>((xHi - xLo) / w - 0.0001f));
  rows = std::max(1, static_cast<int32_t>((yHi - yLo) / w - 0.0001f));
  cellCount = columns * rows;
  box = CBox3f();
  box.count = 6;
  box.xmin = xRange[0];
  box.xmax = xRange[1];
  box.ymin = yRange[0];
  box.ymax = yRange[1];
  box.zmin = zRange[0];
  box.zmax = zRange[1];
  width = width_;
  keepPlanarArcs = keepPlanarArcs_;
  auto bounds = [](std::vector<double>& b, int32_t n, double lo, double hi) {
    b.resize(n + 1);
    for (int32_t i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      b[i] = lo == hi ? lo : (1.0 - t) * lo + t * hi;
    }
  };
  bounds(xBounds, columns, xLo, xHi);
  bounds(yBounds, rows, yLo, yHi);
  const double dx = (xHi - xLo) / columns, dy = (yHi - yLo) / rows;
  cellDiagonal = std::sqrt(dx * dx + dy * dy);
  cellTolerance = 0.02 * cellDiagonal < 0.01 ? 0.02 * cellDiagonal : 0.01;
}

int32_t BoxSetGrid::ColumnOf(double x) const {
  const double range[2] = {xLo, xHi};
  return FindGridCell(xBounds.data(), range, columns, x);
}

int32_t BoxSetGrid::RowOf(double y) const {
  const double range[2] = {yLo, yHi};
  return FindGridCell(yBounds.data(), range, rows, y);
}

// A span outside the grid gives a count of zero or less, which callers must treat as empty: with
// 10 columns, cells 12 to 14 become first 12, count -2.
CCellRange BoxSetGrid::ClampedColumns(double lo, double hi) const {
  const int32_t a = std::max(ColumnOf(lo), 0), b = std::min(ColumnOf(hi), columns - 1);
  return {a, b - a + 1};
}

CCellRange BoxSetGrid::ClampedRows(double lo, double hi) const {
  const int32_t a = std::max(RowOf(lo), 0), b = std::min(RowOf(hi), rows - 1);
  return {a, b - a + 1};
}

// A radius of -1 selects the whole grid, here and in the other range queries.
CCellRange BoxSetGrid::ColumnsNear(double x, double r) const {
  if (r == -1.0) return {0, columns};
  return ClampedColumns(x - r, x + r);
}

CCellRange BoxSetGrid::ColumnsOfSpan(double x0, double x1, double r) const {
  if (r == -1.0) return {0, columns};
  return ClampedColumns(x0 - r, x1 + r);
}

CCellRange BoxSetGrid::RowsInDisc(int32_t c, const CVector3f& centre, double r) const {
  if (r == -1.0) return {0, rows};
  const double x = centre.x, y = centre.y;
  // Inside the column the disc has its full half height. Outside, the nearer edge decides: radius
  // 5 and an edge 3 away give 4.
  double h = r;
  if (x <= xBounds[c]) h = SafeSqrt(r * r - (x - xBounds[c]) * (x - xBounds[c]));
  else if (x > xBounds[c + 1]) h = SafeSqrt(r * r - (x - xBounds[c + 1]) * (x - xBounds[c + 1]));
  return ClampedRows(y - h, y + h);
}

std::pair<double, double> CapsuleYRangeAtX(double X, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                           double r) {
  if (p.x - r > X) return {p.y, p.y};
  if (q.x + r < X) return {q.y, q.y};
  const double dx = double(q.x) - p.x;
  const double capP = SafeSqrt(r * r - (p.x - X) * (p.x - X));
  const double capQ = SafeSqrt(r * r - (q.x - X) * (q.x - X));
  if (dx == 0.0) return {p.y - capP, q.y + capQ};
  const double t = (X - p.x) / dx;
  double tLo = t - dt, tHi = t + dt;
  // On a falling segment the larger parameter has the smaller y, so the two swap to keep tLo on
  // the low side.
  if (p.y > q.y) std::swap(tLo, tHi);
  auto y = [&](double s) { return (1.0 - s) * p.y + s * q.y; };
  double lo, hi;
  // A parameter outside 0..1 has run past an end of the segment, so the round cap there sets the
  // limit instead of the straight side.
  if (tLo < 0.0) lo = p.y - capP;
  else if (tLo > 1.0) lo = q.y - capQ;
  else lo = (p.y == q.y ? double(p.y) : y(tLo)) - dy;
  if (tHi > 1.0) hi = q.y + capQ;
  else if (tHi < 0.0) hi = p.y + capP;
  else hi = (p.y == q.y ? double(p.y) : y(tHi)) + dy;
  return {lo, hi};
}

CCellRange BoxSetGrid::RowsInCapsule(int32_t c, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                     double r) const {
  if (r == -1.0) return {0, rows};
  const double xl = xBounds[c], xr = xBounds[c + 1];
  const auto [lo1, hi1] = CapsuleYRangeAtX(xl, p, q, dt, dy, r);
  const auto [lo2, hi2] = CapsuleYRangeAtX(xr, p, q, dt, dy, r);
  double lo = std::min(lo1, lo2), hi = std::max(hi1, hi2);
  // The two column edges miss the top or bottom of a cap that lies between them. An end inside the
  // column therefore counts with its full radius: a lower end at y 4 with radius 2 gives 2.
  const bool pIn = xl <= p.x && p.x <= xr, qIn = xl <= q.x && q.x <= xr;
  if (p.y <= q.y) {
    if (pIn) lo = p.y - r;
    if (qIn) hi = q.y + r;
  } else {
    if (qIn) lo = q.y - r;
    if (pIn) hi = p.y + r;
  }
  return ClampedRows(lo, hi);
}
