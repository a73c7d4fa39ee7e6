#pragma once
// Sorted parameter lists and sorted lists of disjoint intervals. All comparisons are exact. The growing
// operations take any std::vector, so lists on the general heap and on a thread heap behave alike; read-only
// queries take a pointer and a count.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "Geometry/Interval.h"

struct CValueIndexPair {
  double value = 0.0;
  int32_t index = 0;

  constexpr bool operator<(const CValueIndexPair& o) const {
    return value < o.value || (value == o.value && index < o.index);
  }
};

// First index with values[i] >= x (count when none). Short lists are compared directly, longer ones searched.
int LowerBound(const double* values, int count, double x);
// First index whose interval has hi >= x (count when none).
int LowerBoundByHi(const CInterval* intervals, int count, double x);
// The last index with values[i] <= x, -1 when x is below the first value or not a number. *exact, when given,
// is 1 when values[i] equals x, else 0.
int IndexAtOrBelow(const double* values, int count, double x, int* exact = nullptr);
// (first, last); the empty range for an empty list.
CInterval ValueRange(const double* values, int count);
// -1 for no intervals, else the index of the first of the widest.
int WidestInterval(const CInterval* intervals, int count);
// The parameter of [a, b] farthest from every listed value.
double FarthestParameterInRange(const double* values, int count, double a, double b);
// The first parameter at or after start that stays `clearance` away from every value and interval, or limit
// when none is found below it.
double FirstFreeParameter(const double* values, int count, const CInterval* intervals, int intervalCount,
                          double start, double clearance, double limit);
// The intervals covered by exactly one of the two lists, appended to out.
void SymmetricDifference(std::vector<CInterval>& out, std::span<const CInterval> list1,
                         std::span<const CInterval> list2);

// True when x was not in the list yet.
template <class Allocator>
bool InsertSortedUnique(std::vector<double, Allocator>& list, double x) {
  const int at = LowerBound(list.data(), static_cast<int>(list.size()), x);
  if (at < static_cast<int>(list.size()) && list[at] == x) return false;
  list.insert(list.begin() + at, x);
  return true;
}

// Merges an interval into a sorted disjoint list; touching intervals merge. True when the list changed.
template <class Allocator>
bool AddInterval(std::vector<CInterval, Allocator>& list, const CInterval& interval) {
  const int size = static_cast<int>(list.size());
  const int c = LowerBoundByHi(list.data(), size, interval.lo);
  if (c == size || interval.hi < list[c].lo) {
    list.insert(list.begin() + c, interval);
    return true;
  }
  bool changed = false;
  if (interval.lo < list[c].lo) {
    list[c].lo = interval.lo;
    changed = true;
  }
  while (c + 1 < static_cast<int>(list.size()) && list[c + 1].lo <= interval.hi) {
    list[c].hi = list[c + 1].hi;
    list.erase(list.begin() + c + 1);
    changed = true;
  }
  if (list[c].hi >= interval.hi) return changed;
  list[c].hi = interval.hi;
  return true;
}

// The first record with hi >= x in records sorted by hi (end when none): the same as std::lower_bound, with the
// last two records looked at first, as lists grown in order mostly change at their end.
template <class Iterator, class T>
Iterator FirstIntervalEndingAtOrAfter(Iterator begin, Iterator end, T x) {
  if (begin == end || (end - 1)->hi < x) return end;
  const Iterator back = end - 1;
  if (back == begin || (back - 1)->hi < x) return back;
  return std::lower_bound(begin, back - 1, x, [](const auto& r, T v) { return r.hi < v; });
}

template <class Record, class Allocator, class T>
auto FirstIntervalEndingAtOrAfter(const std::vector<Record, Allocator>& list, T x) {
  return FirstIntervalEndingAtOrAfter(list.begin(), list.end(), x);
}

// AddInterval on fibre interval records: each end moves together with its contact, cell and loop mark.
template <class Record, class Allocator>
bool AddFibreInterval(std::vector<Record, Allocator>& list, const Record& record) {
  auto copyLo = [](Record& to, const Record& from) {
    to.lo = from.lo;
    to.loContact = from.loContact;
    to.loCell = from.loCell;
    to.loMark = from.loMark;
  };
  auto copyHi = [](Record& to, const Record& from) {
    to.hi = from.hi;
    to.hiContact = from.hiContact;
    to.hiCell = from.hiCell;
    to.hiMark = from.hiMark;
  };
  const auto first = FirstIntervalEndingAtOrAfter(list.begin(), list.end(), record.lo);
  const size_t c = static_cast<size_t>(first - list.begin());
  if (c == list.size() || record.hi < list[c].lo) {
    list.insert(list.begin() + c, record);
    return true;
  }
  bool changed = false;
  if (record.lo < list[c].lo) {
    copyLo(list[c], record);
    changed = true;
  }
  while (c + 1 < list.size() && list[c + 1].lo <= record.hi) {
    copyHi(list[c], list[c + 1]);
    list.erase(list.begin() + c + 1);
    changed = true;
  }
  if (list[c].hi >= record.hi) return changed;
  copyHi(list[c], record);
  return true;
}

template <class Allocator>
int SetRange(std::vector<double, Allocator>& list, const CInterval& range) {
  list.assign({range.lo, range.hi});
  return 2;
}

// Appends a, the integers above floor(a) up to b, and b unless it is an integer; (a, a) for a single value.
// Returns the list's new size.
template <class Allocator>
int IntegerBreaks(std::vector<double, Allocator>& list, const CInterval& range) {
  if (range.lo == range.hi) {
    list.resize(2);
    list[0] = range.lo;
    list[1] = range.hi;
    return 2;
  }
  list.push_back(range.lo);
  const double top = std::floor(range.hi);
  for (double i = std::floor(range.lo) + 1.0; i <= top; i += 1.0) list.push_back(i);
  if (range.hi - top > 0.0) list.push_back(range.hi);
  return static_cast<int>(list.size());
}

// With sense exactly -1 the parameters run the other way: reversed and negated.
template <class Allocator>
void ReverseParameters(std::vector<double, Allocator>& list, double sense) {
  if (sense != -1.0) return;
  std::reverse(list.begin(), list.end());
  for (double& v : list) v = -v;
}
