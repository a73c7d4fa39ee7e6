/*
 * Measures how far points and segments lie from an axis-aligned rectangle, one axis at a time. A
 * segment is first clipped against both ranges; if nothing of it is inside, its ends and the
 * rectangle's corners compete for the smallest distance.
 */
#include "Geometry/Curves/RectangleDistance.h"

#include <algorithm>

namespace {

double AxisGap(const CInterval& range, double v) {
  if (v < range.lo) return range.lo - v;
  if (v > range.hi) return v - range.hi;
  return 0.0;
}

// The parameters along the segment at which it is inside the range on one axis.
CInterval Slab(const CInterval& range, double from, double delta) {
  if (delta > 0.0) return {(range.lo - from) / delta, (range.hi - from) / delta};
  if (delta < 0.0) return {(range.hi - from) / delta, (range.lo - from) / delta};
  // A segment that does not move on this axis is inside throughout or not at all; -1 lies before
  // the segment, so it fails both the overlap test and the end tests of the caller.
  return range.Contains(from) ? CInterval(0.0, 1.0) : CInterval(-1.0, -1.0);
}

}  // namespace

double PointRectDistanceSquared(const CInterval& xRange, const CInterval& yRange, const CVector2d& p) {
  const double dx = AxisGap(xRange, p.x), dy = AxisGap(yRange, p.y);
  return dx * dx + dy * dy;
}

CClosestParam SegmentRectClosestParam(const CInterval& xRange, const CInterval& yRange, const CVector2d& start,
                                      const CVector2d& end) {
  const CInterval xs = Slab(xRange, start.x, end.x - start.x);
  const CInterval ys = Slab(yRange, start.y, end.y - start.y);
  const double lo = std::max(xs.lo, ys.lo), hi = std::min(xs.hi, ys.hi);
  if (lo <= hi && lo <= 1.0 && hi >= 0.0) {
    // Only the part of the line that belongs to the segment counts.
    const double from = std::max(lo, 0.0), to = std::min(hi, 1.0);
    // With both ranges 0 to 10, the segment (-10, 5) to (10, 5) is inside from 0.5 to 1 and
    // answers 0.75.
    return {from == to ? from : (from + to) / 2.0, 0.0};
  }
  // The negative distance means no candidate yet. The corners are offered unconditionally, so it
  // never gets out.
  CClosestParam best{0.0, -1.0};
  auto offer = [&best](double t, double distanceSquared) {
    if (best.distanceSquared < 0.0 || distanceSquared < best.distanceSquared) best = {t, distanceSquared};
  };
  auto square = [](double v) { return v * v; };
  // An end level with the rectangle on one axis is nearest straight across the other; ends beyond
  // a corner are covered by the corner candidates.
  if (xs.Contains(0.0)) offer(0.0, square(AxisGap(yRange, start.y)));
  if (xs.Contains(1.0)) offer(1.0, square(AxisGap(yRange, end.y)));
  if (ys.Contains(0.0)) offer(0.0, square(AxisGap(xRange, start.x)));
  if (ys.Contains(1.0)) offer(1.0, square(AxisGap(xRange, end.x)));
  const CSegment2d segment(start, end);
  for (const CVector2d& corner : {CVector2d(xRange.lo, yRange.lo), CVector2d(xRange.lo, yRange.hi),
                                  CVector2d(xRange.hi, yRange.lo), CVector2d(xRange.hi, yRange.hi)}) {
    const CClosestParam c = segment.Closest(corner);
    offer(c.t, c.distanceSquared);
  }
  return best;
}
