/*
 * Divides a plan rectangle into equal cells and answers which columns and rows a point, an
 * interval, a disc or a capsule reaches. Init must run first, since every query reads the bounds
 * it fills. Point lookups guess a cell by arithmetic, then correct the guess against the stored
 * bounds, and they return out-of-range indexes for points outside. Area queries are two-step: the
 * caller takes a column range, then asks for the rows within each column; both end in the same
 * clamping, which may give an empty range.
 */
#include "Machining/BoxSets/BoxSetGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"

namespace {

constexpr double kCountMargin = 0.0001f;  // the single-precision constant, widened

// Truncation toward zero, held within int32 (the values beyond only ever mean "outside").
std::int32_t TruncatedCount(double t) {
  // Stops one short of the int32 minimum, so that FindGridCell can still subtract 1 without
  // overflow. The negated test also sends NaN here instead of into an undefined cast.
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (!(t > -kMax)) return -std::numeric_limits<std::int32_t>::max();
  if (t >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

std::int32_t CellsAlong(double lo, double hi, float width) {
  // Rounds down, so cells come out no narrower than the width unless the whole range is. The
  // margin makes an exact multiple lose a cell: 9 over width 3 gives 2.9999, hence 2 cells of 4.5.
  const std::int32_t n = TruncatedCount((hi - lo) / static_cast<double>(width) - kCountMargin);
  return n < 1 ? 1 : n;
}

// Bound i of n over [lo, hi].
double BoundAt(double lo, double hi, std::int32_t i, std::int32_t n) {
  const double t = static_cast<double>(i) / n;
  return lo == hi ? lo : (1 - t) * lo + t * hi;
}

// Bounds first..first + count of the n cells over [lo, hi].
void FillBounds(std::vector<double>& bounds, double lo, double hi, std::int32_t first, std::int32_t count,
                std::int32_t n) {
  bounds.resize(static_cast<std::size_t>(count) + 1);
  // Bounds are computed from the index in the full grid, so a windowed grid's bounds equal those
  // of the whole grid bit for bit.
  for (std::int32_t i = 0; i <= count; ++i) bounds[static_cast<std::size_t>(i)] = BoundAt(lo, hi, first + i, n);
}

// The first cell and count of the n cells over [lo, hi] that meet [wlo, whi]; one cell at least, at the nearer
// end when none meets it.
std::pair<std::int32_t, std::int32_t> CellsMeeting(double lo, double hi, std::int32_t n, double wlo, double whi) {
  if (lo == hi || n == 1) return {0, n};
  const auto guess = [&](double x) {
    return std::clamp<std::int32_t>(TruncatedCount((x - lo) / (hi - lo) * n), 0, n - 1);
  };
  // Rounding may put the guesses off, so the loops settle them on the real bounds. Touching counts
  // as meeting: for 5 cells over [0, 10] and window [4, 5], cell 1 is kept because it ends at 4,
  // giving {1, 2}.
  std::int32_t first = guess(wlo), last = guess(whi);
  while (first > 0 && BoundAt(lo, hi, first, n) >= wlo) --first;
  while (first < n - 1 && BoundAt(lo, hi, first + 1, n) < wlo) ++first;
  while (last < n - 1 && BoundAt(lo, hi, last + 1, n) <= whi) ++last;
  while (last > 0 && BoundAt(lo, hi, last, n) > whi) --last;
  if (last < first) last = first;
  return {first, last - first + 1};
}

// The count is zero or negative when the interval misses the grid, so callers must loop from first
// to first + count. With 5 cells over [0, 10], [12, 14] gives first 6, last 4 and count -1.
CCellRange Clamped(const std::vector<double>& bounds, const double range[2], std::int32_t n, double lo, double hi) {
  std::int32_t first = FindGridCell(bounds.data(), range, n, lo);
  std::int32_t last = FindGridCell(bounds.data(), range, n, hi);
  if (first < 0) first = 0;
  if (last >= n) last = n - 1;
  return {first, static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(last) - first + 1,
                                                                  std::numeric_limits<std::int32_t>::min()))};
}

}  // namespace

std::int32_t FindGridCell(const double* b, const double range[2], std::int32_t n, double x) {
  const double lo = range[0], hi = range[1];
  if (std::isnan(x)) return -1;
  // A range without extent would divide by zero below; its single cell holds just that value.
  if (lo == hi) return x < lo ? -1 : (x > hi ? n : 0);
  const std::int32_t below = x < lo ? 1 : 0;
  // Truncation toward zero before the subtraction: just below lo is -1, a whole range below is -n - 1.
  std::int32_t i = TruncatedCount((x - lo) / (hi - lo) * n) - below;
  if (i < 0 || i >= n) return i;
  // The quotient can round across a bound, so the stored bounds decide. A cell owns its lower
  // bound, and its upper one belongs to the next.
  if (x < b[i] && i > 0) --i;
  if (x >= b[i + 1] && i < n - 1) return i + 1;
  return i;
}

void BoxSetGrid::Init(const float xRange[2], const float yRange[2], float width_, const float zRange[2],
                      bool keepPlanarArcs_, const CGridWindow* window) {
  const bool finite = std::isfinite(xRange[0]) && std::isfinite(xRange[1]) && std::isfinite(yRange[0]) &&
                      std::isfinite(yRange[1]);
  // Written as a negation so that a NaN width is refused too.
  if (!(width_ > 0.0f) || !std::isfinite(width_) || !finite)
    ThrowAtSourceLocation("machining\\BoxSetGrid", __LINE__, MessageId::BadInputData);
  const double x0 = xRange[0], x1 = xRange[1], y0 = yRange[0], y1 = yRange[1];
  const std::int32_t allColumns = CellsAlong(x0, x1, width_), allRows = CellsAlong(y0, y1, width_);
  std::pair<std::int32_t, std::int32_t> kept[2] = {{0, allColumns}, {0, allRows}};
  if (window) {
    kept[0] = CellsMeeting(x0, x1, allColumns, window->xLo, window->xHi);
    kept[1] = CellsMeeting(y0, y1, allRows, window->yLo, window->yHi);
  }
  columns = kept[0].second;
  rows = kept[1].second;
  // Widened before multiplying, as columns times rows can exceed int32.
  cellCount = static_cast<std::int64_t>(columns) * rows;
  FillBounds(xBounds, x0, x1, kept[0].first, columns, allColumns);
  FillBounds(yBounds, y0, y1, kept[1].first, rows, allRows);
  xLo = xBounds.front(), xHi = xBounds.back();
  yLo = yBounds.front(), yHi = yBounds.back();
  box = CBox3f();
  // A nonzero count marks the box as not empty; GridTakes accepts boxes whose count is 0 without
  // comparing them.
  box.count = 6;
  box.xmin = static_cast<float>(xLo), box.xmax = static_cast<float>(xHi);
  box.ymin = static_cast<float>(yLo), box.ymax = static_cast<float>(yHi);
  box.zmin = zRange[0], box.zmax = zRange[1];
  width = width_;
  keepPlanarArcs = keepPlanarArcs_;
  // Taken from the full grid, so a window does not change the tolerance.
  const double dx = (x1 - x0) / allColumns, dy = (y1 - y0) / allRows;
  cellDiagonal = std::sqrt(dx * dx + dy * dy);
  // Two percent of the diagonal, capped at 0.01 from a diagonal of 0.5 upward. The feeder grows
  // moved facets by this margin when choosing their cells.
  cellTolerance = 0.02 * cellDiagonal < 0.01 ? 0.02 * cellDiagonal : 0.01;
}

std::int32_t BoxSetGrid::ColumnOf(double x) const {
  const double range[2] = {xLo, xHi};
  return FindGridCell(xBounds.data(), range, columns, x);
}

std::int32_t BoxSetGrid::RowOf(double y) const {
  const double range[2] = {yLo, yHi};
  return FindGridCell(yBounds.data(), range, rows, y);
}

CCellRange BoxSetGrid::ColumnsOfInterval(double lo, double hi) const {
  const double range[2] = {xLo, xHi};
  return Clamped(xBounds, range, columns, lo, hi);
}

CCellRange BoxSetGrid::RowsOfInterval(double lo, double hi) const {
  const double range[2] = {yLo, yHi};
  return Clamped(yBounds, range, rows, lo, hi);
}

CCellRange BoxSetGrid::ColumnsNear(double x, double r) const {
  if (r == kNoRadius) return {0, columns};
  return ColumnsOfInterval(x - r, x + r);
}

CCellRange BoxSetGrid::ColumnsOfSpan(double x0, double x1, double r) const {
  if (r == kNoRadius) return {0, columns};
  return ColumnsOfInterval(x0 - r, x1 + r);
}

// Uses the disc's widest chord over the column: the full radius when the centre lies within it,
// otherwise the chord at the nearer side. With r = 5 and a side 3 away, h is 4. The index c must
// be a valid column.
CCellRange BoxSetGrid::RowsInDisc(std::int32_t c, const CVector3f& centre, double r) const {
  if (r == kNoRadius) return {0, rows};
  const double x = centre.x, y = centre.y;
  const double left = xBounds[static_cast<std::size_t>(c)], right = xBounds[static_cast<std::size_t>(c) + 1];
  double h = r;
  if (x <= left)
    h = SafeSqrt(r * r - (x - left) * (x - left));
  else if (x > right)
    h = SafeSqrt(r * r - (x - right) * (x - right));
  return RowsOfInterval(y - h, y + h);
}

// Expects p as the left end, and as the lower one when both share an x. dt and dy must belong to
// the same segment and radius: the shift from X to the foot of the perpendicular, as a fraction of
// the segment, and the radius's vertical part.
std::pair<double, double> CapsuleYRangeAtX(double X, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                           double r) {
  const double px = p.x, py = p.y, qx = q.x, qy = q.y;
  // Out of reach, an end's own y is returned; it lies in the capsule, so merging it in
  // RowsInCapsule adds nothing foreign.
  if (px - r > X) return {py, py};
  if (qx + r < X) return {qy, qy};
  const double capP = SafeSqrt(r * r - (px - X) * (px - X));
  const double capQ = SafeSqrt(r * r - (qx - X) * (qx - X));
  const double deltaX = qx - px;
  if (deltaX == 0.0) return {py - capP, qy + capQ};
  const double t = (X - px) / deltaX;
  // The feet of the lower and upper sides shift in opposite directions, swapping when the segment
  // falls. For (0, 0) to (4, 3) with r = 1, dt = 0.15 and dy = 0.8, X = 2 gives feet at 0.35 and
  // 0.65, so y runs from 0.25 to 2.75.
  const double tLo = py <= qy ? t - dt : t + dt;
  const double tHi = py <= qy ? t + dt : t - dt;
  const auto along = [&](double s) { return py == qy ? py : (1 - s) * py + s * qy; };
  double lo, hi;
  // A foot beyond an end means that the round cap, not the straight side, bounds the capsule at X.
  if (tLo < 0)
    lo = py - capP;
  else if (tLo > 1)
    lo = qy - capQ;
  else
    lo = along(tLo) - dy;
  if (tHi > 1)
    hi = qy + capQ;
  else if (tHi < 0)
    hi = py + capP;
  else
    hi = along(tHi) + dy;
  return {lo, hi};
}

CCellRange BoxSetGrid::RowsInCapsule(std::int32_t c, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                     double r) const {
  if (r == kNoRadius) return {0, rows};
  const double xl = xBounds[static_cast<std::size_t>(c)], xr = xBounds[static_cast<std::size_t>(c) + 1];
  const auto [lo1, hi1] = CapsuleYRangeAtX(xl, p, q, dt, dy, r);
  const auto [lo2, hi2] = CapsuleYRangeAtX(xr, p, q, dt, dy, r);
  double lo = std::min(lo1, lo2), hi = std::max(hi1, hi2);
  // The column's two sides miss a cap's extreme point when it falls between them, so an end inside
  // the column contributes its full radius. Only the lower end can set the minimum and the higher
  // end the maximum.
  const bool pInside = xl <= p.x && p.x <= xr, qInside = xl <= q.x && q.x <= xr;
  if (p.y <= q.y) {
    if (pInside) lo = p.y - r;
    if (qInside) hi = q.y + r;
  } else {
    if (qInside) lo = q.y - r;
    if (pInside) hi = p.y + r;
  }
  return RowsOfInterval(lo, hi);
}
