/*
 * Turns the parameter extents of trimming polylines into one padded range per surface direction.
 * AddPolyline reduces a polyline to a u and a v interval, AddAngularInterval picks the turn for
 * angles, and AddIntervalToList merges the result into a list that stays sorted and disjoint. The
 * range functions then read just the two outer ends of that list, so gaps between intervals are
 * covered too.
 */
#include "Evaluator/AxialRanges.h"

#include <algorithm>
#include <cmath>

namespace {

double DistanceFromInterval(double x, const CInterval& r) {
  if (x < r.lo) return r.lo - x;
  if (x > r.hi) return x - r.hi;
  return 0.0;
}

}  // namespace

bool AddIntervalToList(std::vector<CInterval>& list, const CInterval& interval) {
  // The first interval whose high end reaches the new one's low end.
  auto first = std::lower_bound(list.begin(), list.end(), interval.lo,
                                [](const CInterval& r, double lo) { return r.hi < lo; });
  auto last = first;
  CInterval merged = interval;
  // Intervals that merely touch are merged as well: [0, 1] and [1, 2] become [0, 2].
  while (last != list.end() && last->lo <= interval.hi) {
    merged.lo = std::min(merged.lo, last->lo);
    merged.hi = std::max(merged.hi, last->hi);
    ++last;
  }
  // The new interval lies inside an existing one, so the list stays as it is.
  if (last - first == 1 && merged == *first) return false;
  // erase returns the place where the removed run began, so the insertion keeps the order even
  // when nothing was merged.
  first = list.erase(first, last);
  list.insert(first, merged);
  return true;
}

void AddAngularInterval(std::vector<CInterval>& list, const CInterval& r, bool angular) {
  const CInterval down{r.lo - 360.0, r.hi - 360.0};
  const CInterval up{r.lo + 360.0, r.hi + 360.0};
  if (!angular) {
    AddIntervalToList(list, r);
    return;
  }
  // The first interval decides the turn for all later ones. [-200, -190] is nearer to -180 than to
  // 180 and is stored as [160, 170]; [400, 410] is nearer to 540 and is stored as [40, 50].
  if (list.empty()) {
    const double d180 = DistanceFromInterval(180.0, r);
    if (d180 > DistanceFromInterval(-180.0, r))
      AddIntervalToList(list, up);
    else if (d180 <= DistanceFromInterval(540.0, r))
      AddIntervalToList(list, r);
    else
      AddIntervalToList(list, down);
    return;
  }
  const CInterval extent{list.front().lo, list.back().hi};
  const auto E = [&](const CInterval& x) {
    return std::min(DistanceFromInterval(x.lo, extent), DistanceFromInterval(x.hi, extent));
  };
  // A shift must be strictly nearer to win, so a tie keeps r. With the list at [350, 370], [5, 15]
  // is 335 away, but moved up to [365, 375] it overlaps, and the list becomes [350, 375].
  const double e0 = E(r);
  if (E(down) < e0)
    AddIntervalToList(list, down);
  else if (E(up) < e0)
    AddIntervalToList(list, up);
  else
    AddIntervalToList(list, r);
}

CInterval AxialRangeFromIntervals(const std::vector<CInterval>& list, bool angular) {
  double mid, span;
  if (list.empty()) {
    mid = angular ? 180.0 : 0.0;
    span = angular ? 180.0 : 500.0;
  } else {
    const double first = list.front().lo;
    const double last = list.back().hi;
    mid = first == last ? first : (first + last) * 0.5;
    span = last - first;
  }
  span += 5.0;
  // From here span is the half-width. An extent of [10, 50] has span 45, giving [-15, 75] when
  // angular and [7.5, 52.5] when linear.
  if (angular) {
    if (span > 180.0) span = 180.0;
  } else {
    span *= 0.5;
  }
  return {mid - span, mid + span};
}

void CAxialRangeCollector::AddPolyline(const std::vector<CVector3d>& vertices,
                                       const CAxialParameterFunction& parameterU,
                                       const CAxialParameterFunction& parameterV) {
  if (vertices.size() < 2) return;
  // u and v each have their own hint, handed by reference from vertex to vertex along this
  // polyline and started afresh for the next one.
  double uHint = 0.0, vHint = 0.0;
  CInterval u, v;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const double pu = parameterU(vertices[i - 1], uHint, vertices[i]);
    const double pv = parameterV(vertices[i - 1], vHint, vertices[i]);
    if (i == 1) {
      u = {pu, pu};
      v = {pv, pv};
      continue;
    }
    u = {std::min(u.lo, pu), std::max(u.hi, pu)};
    v = {std::min(v.lo, pv), std::max(v.hi, pv)};
  }
  AddAngularInterval(u_, u, uAngular_);
  AddAngularInterval(v_, v, vAngular_);
}
