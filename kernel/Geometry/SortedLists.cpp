/*
 * Answers position queries on ascending values and on disjoint intervals in ascending order, and
 * builds the larger operations on them. LowerBoundOf does the searching for both kinds of list
 * through a key function. FarthestParameterInRange and FirstFreeParameter use it to start at the
 * first entry that matters and then walk forward. Nothing here sorts or checks its input, so the
 * order is the caller's duty.
 */
#include "Geometry/SortedLists.h"

#include <cmath>
#include <limits>

namespace {

// First position whose key is >= x; short lists compare their ends directly.
template <typename Key>
int LowerBoundOf(int count, double x, Key key) {
  if (count < 3) {
    if (count == 0) return 0;
    if (key(0) >= x) return 0;
    if (key(count - 1) >= x) return count - 1;
    return count;
  }
  // Keys before lo are below x, and keys from hi on are at least x; the search ends when the two
  // meet.
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (key(mid) >= x)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

int LowerBound(const double* values, int count, double x) {
  return LowerBoundOf(count, x, [values](int i) { return values[i]; });
}

int LowerBoundByHi(const CInterval* intervals, int count, double x) {
  return LowerBoundOf(count, x, [intervals](int i) { return intervals[i].hi; });
}

int IndexAtOrBelow(const double* values, int count, double x, int* exact) {
  if (exact != nullptr) *exact = 0;
  if (count == 0 || !(x >= values[0])) return -1;
  int lo = 0, hi = count - 1;  // values[lo] <= x
  while (lo < hi) {
    // Rounding up is needed because lo = mid must make progress: with lo = 0 and hi = 1, rounding
    // down would give 0 again and loop forever.
    const int mid = lo + (hi - lo + 1) / 2;
    if (values[mid] <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (exact != nullptr) *exact = values[lo] == x ? 1 : 0;
  return lo;
}

CInterval ValueRange(const double* values, int count) {
  if (count == 0) return {kEmptyRangeLo, kEmptyRangeHi};
  return {values[0], values[count - 1]};
}

int WidestInterval(const CInterval* intervals, int count) {
  if (count <= 0) return -1;
  int widest = 0;
  for (int i = 1; i < count; ++i)
    if (intervals[i].hi - intervals[i].lo > intervals[widest].hi - intervals[widest].lo) widest = i;
  return widest;
}

double FarthestParameterInRange(const double* values, int count, double a, double b) {
  if (count == 0 || a >= values[count - 1] || b <= values[0]) return (a + b) / 2.0;
  auto nearest = [values, count](double x) {
    // In a sorted list only the neighbours on either side of x can be nearest.
    const int at = LowerBound(values, count, x);
    double distance = std::numeric_limits<double>::infinity();
    if (at > 0) distance = x - values[at - 1];
    if (at < count) distance = std::min(distance, values[at] - x);
    return distance;
  };
  const double da = nearest(a), db = nearest(b);
  double best = db > da ? b : a;
  double bestDistance = db > da ? db : da;
  const int ia = LowerBound(values, count, a), ib = LowerBound(values, count, b);
  // The gaps run from the one holding a to the one holding b. A midpoint outside (a, b) is
  // skipped, since the ends are already measured. For values 0, 4, 10 and the range 1 to 9, the
  // ends score 1, the midpoint 2 scores 2, and 7 wins with 3.
  const int firstGap = ia > 0 ? ia - 1 : 0;
  const int lastGap = std::min(ib - 1, count - 2);
  for (int g = firstGap; g <= lastGap; ++g) {
    const double half = (values[g + 1] - values[g]) / 2.0;
    const double middle = (values[g] + values[g + 1]) / 2.0;
    if (half > bestDistance && a < middle && middle < b) {
      best = middle;
      bestDistance = half;
    }
  }
  return best;
}

double FirstFreeParameter(const double* values, int count, const CInterval* intervals, int intervalCount,
                          double start, double clearance, double limit) {
  double p = start;
  // Each pass pushes p past everything it comes too near; true when it moved p.
  auto valuesPass = [&]() {
    bool moved = false;
    // The index never steps back, because p only grows. A value exactly one clearance above p ends
    // the loop, as that distance is allowed.
    for (int i = LowerBound(values, count, p - clearance); i < count && p + clearance > values[i]; ++i) {
      // A value exactly one clearance below leaves p where it is: no move, or the passes never settle.
      if (values[i] + clearance > p) moved = true;
      p = std::max(p, values[i] + clearance);
      if (p >= limit) return true;
    }
    return moved;
  };
  auto intervalsPass = [&]() {
    bool moved = false;
    for (int i = LowerBoundByHi(intervals, intervalCount, p - clearance);
         i < intervalCount && p + clearance > intervals[i].lo; ++i) {
      if (intervals[i].hi + clearance > p) moved = true;
      p = std::max(p, intervals[i].hi + clearance);
      if (p >= limit) return true;
    }
    return moved;
  };
  // A move past one list can land p too near the other, so the passes alternate until one moves
  // nothing. The first round runs the intervals pass regardless, as it has not yet been tried.
  // With value 1, interval 1.8 to 3, clearance 0.5 and start 0.8, p goes to 1.5, then 3.5, and
  // stays.
  for (bool firstRound = true;; firstRound = false) {
    const bool valuesMoved = valuesPass();
    if (p >= limit) return limit;
    if (!valuesMoved && !firstRound) break;
    const bool intervalsMoved = intervalsPass();
    if (p >= limit) return limit;
    if (!intervalsMoved) break;
  }
  return p;
}

void SymmetricDifference(std::vector<CInterval>& out, std::span<const CInterval> list1,
                         std::span<const CInterval> list2) {
  const size_t n1 = list1.size() * 2, n2 = list2.size() * 2;
  auto boundary = [](std::span<const CInterval> list, size_t i) { return i % 2 == 0 ? list[i / 2].lo : list[i / 2].hi; };
  size_t i = 0, j = 0;
  bool inside1 = false, inside2 = false;
  double pending = 0.0;
  while (i < n1 || j < n2) {
    // The index tests come first so that no boundary is read past the end of a finished list.
    // Equal boundaries set both flags.
    const bool take1 = j >= n2 || (i < n1 && boundary(list1, i) <= boundary(list2, j));
    const bool take2 = i >= n1 || (j < n2 && boundary(list2, j) <= boundary(list1, i));
    // The intervals 0 to 2 and 2 to 5, one in each list, therefore come out as a single 0 to 5.
    if (take1 && take2) {
      // Both lists change state at the same place: coverage by exactly one list does not start or end here.
      inside1 = !inside1;
      inside2 = !inside2;
      ++i;
      ++j;
      continue;
    }
    const double x = take1 ? boundary(list1, i) : boundary(list2, j);
    // Equal flags before the crossing mean single coverage starts at x; unequal flags mean it ends
    // there. For 0 to 10 against 3 to 5 the output is 0 to 3 and 5 to 10.
    if (inside1 == inside2)
      pending = x;
    else
      out.push_back({pending, x});
    if (take1) {
      inside1 = !inside1;
      ++i;
    } else {
      inside2 = !inside2;
      ++j;
    }
  }
}
