/*
 * Implements the macro value list on three vectors, of which the base chooses one: words for
 * bools, ints and entities, reals for reals and points, strings for the rest. Adding and merging
 * keep a sorted list ascending and free of duplicates, either by placing one value with a binary
 * search or by appending in bulk and calling Normalise. Points lie flat in the reals vector, so
 * ordered or set work on them unpacks to triples and writes them back. The set operations require
 * both lists to have the same base.
 */
#include "Macro/MacroList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <stdexcept>

#include "Runtime/Exceptions.h"
#include "Runtime/SystemQueries.h"

namespace {

using Triple = std::array<double, 3>;

// Takes a point index, not an index of doubles, and does not check it: point 2 reads reals 6, 7
// and 8.
Triple PointAt(const std::vector<double>& reals, std::size_t point) {
  return {reals[3 * point], reals[3 * point + 1], reals[3 * point + 2]};
}

// Needs `values` ascending already. The search finds the first element not less than `value`; if
// that one is not greater either, the value is present and nothing is inserted.
template <typename T>
void InsertSorted(std::vector<T>& values, const T& value) {
  const auto place = std::lower_bound(values.begin(), values.end(), value);
  if (place == values.end() || value < *place) values.insert(place, value);
}

template <typename T>
void SortUnique(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

// `sorted` must describe `values` truthfully, since a binary search in an unordered vector can
// miss an element that is there.
template <typename T>
bool Contains(const std::vector<T>& values, const T& value, bool sorted) {
  if (sorted) return std::binary_search(values.begin(), values.end(), value);
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Leftover doubles that do not fill a point are dropped: seven doubles give two points.
std::vector<Triple> Points(const std::vector<double>& reals) {
  std::vector<Triple> points;
  points.reserve(reals.size() / 3);
  for (std::size_t i = 0; i + 2 < reals.size(); i += 3) points.push_back(PointAt(reals, i / 3));
  return points;
}

void StorePoints(std::vector<double>& reals, const std::vector<Triple>& points) {
  reals.clear();
  for (const auto& p : points) reals.insert(reals.end(), p.begin(), p.end());
}

}  // namespace

CMacroList::CMacroList(int base, bool sorted) : base_(base), sorted_(sorted) {}

void CMacroList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    // The flag has to be set before the call, because Normalise returns at once on an unsorted
    // list.
    sorted_ = true;
    Normalise();
  }
  sorted_ = sorted;
}

int CMacroList::GetCount() const {
  if (UsesWords(base_)) return static_cast<int>(words_.size());
  if (UsesReals(base_)) return static_cast<int>(reals_.size());
  return static_cast<int>(strings_.size());
}

void CMacroList::Clear() {
  words_.clear();
  reals_.clear();
  strings_.clear();
}

void CMacroList::AddWord(std::int32_t value) {
  if (sorted_) InsertSorted(words_, value);
  else words_.push_back(value);
}

// For bases stored as reals; whole points go through AddPoint, since sorting single coordinates
// would tear them apart.
void CMacroList::AddReal(double value) {
  if (sorted_) InsertSorted(reals_, value);
  else reals_.push_back(value);
}

namespace {
constexpr std::size_t kIntRangeLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
std::atomic<std::size_t> maxStringLength{kIntRangeLength};
}  // namespace

std::size_t MaxMacroStringLength() { return maxStringLength.load(std::memory_order_relaxed); }
void SetMaxMacroStringLength(std::size_t units) { maxStringLength.store(units ? units : kIntRangeLength); }

bool MacroStringLengthAllowed(std::size_t units) {
  // Below a million units the memory is not worth the look.
  constexpr std::size_t kMemoryCheckedUnits = std::size_t(1) << 20;
  if (units > MaxMacroStringLength()) return false;
  // The budget is queried only for long strings. Dividing by 32, sixteen times two bytes per unit,
  // avoids overflowing a product: a budget of 8 GiB allows 268435456 units, which take 512 MiB.
  return units < kMemoryCheckedUnits || units <= GetMemoryBudget() / (16 * sizeof(char16_t));
}

void CMacroList::AddString(const CString& value) {
  // Checked before the insertion, so a refused string leaves the list as it was.
  if (!MacroStringLengthAllowed(value.str().size())) throw std::length_error("macro string too long");
  if (sorted_) InsertSorted(strings_, value);
  else strings_.push_back(value);
}

void CMacroList::AddPoint(double x, double y, double z) {
  if (!sorted_) {
    reals_.insert(reals_.end(), {x, y, z});
    return;
  }
  // Each sorted insertion unpacks and rewrites the whole list. Triples compare by x, then y, then
  // z.
  auto points = Points(reals_);
  InsertSorted(points, Triple{x, y, z});
  StorePoints(reals_, points);
}

void CMacroList::Normalise() {
  if (!sorted_) return;
  if (UsesWords(base_)) SortUnique(words_);
  else if (base_ == CMacroType::Real) SortUnique(reals_);
  else if (base_ == CMacroType::Point) {
    auto points = Points(reals_);
    SortUnique(points);
    StorePoints(reals_, points);
  } else SortUnique(strings_);
}

void CMacroList::Union(const CMacroList& other) {
  // Lists of different kinds never meet in a well-typed program; refusing them keeps a bad caller harmless.
  if (other.base_ != base_) ThrowMacroRuntimeError(CString(), 0);
  if (&other == this) {
    // Inserting a vector's own range into itself is not allowed, hence the copy: an unsorted {1,
    // 2} becomes {1, 2, 1, 2}. A sorted list united with itself would not change.
    if (!sorted_) {
      const CMacroList copy(other);
      Union(copy);
    }
    return;
  }
  if (!sorted_) {
    words_.insert(words_.end(), other.words_.begin(), other.words_.end());
    reals_.insert(reals_.end(), other.reals_.begin(), other.reals_.end());
    strings_.insert(strings_.end(), other.strings_.begin(), other.strings_.end());
    return;
  }
  // One value is placed by binary search instead of sorting everything again. Points are left out
  // because GetCount gives 3 for a single point.
  if (other.GetCount() == 1 && base_ != CMacroType::Point) {
    if (UsesWords(base_)) AddWord(other.words_[0]);
    else if (base_ == CMacroType::Real) AddReal(other.reals_[0]);
    else AddString(other.strings_[0]);
    return;
  }
  // The list is out of order until Normalise runs: sorted {1, 4} with {4, 2} becomes {1, 4, 4, 2},
  // then {1, 2, 4}.
  words_.insert(words_.end(), other.words_.begin(), other.words_.end());
  reals_.insert(reals_.end(), other.reals_.begin(), other.reals_.end());
  strings_.insert(strings_.end(), other.strings_.begin(), other.strings_.end());
  Normalise();
}

void CMacroList::Assign(const CMacroList& other) {
  // Without this return, Clear would empty the source before it was read. The target keeps its own
  // sorted flag.
  if (&other == this) return;
  if (other.base_ != base_) ThrowMacroRuntimeError(CString(), 0);
  Clear();
  Union(other);
}

void CMacroList::Intersect(const CMacroList& other) {
  if (other.base_ != base_) ThrowMacroRuntimeError(CString(), 0);
  if (&other == this) return;
  if (UsesWords(base_)) {
    // Duplicates in an unsorted list survive if they match: {3, 1, 3} with {3} gives {3, 3}.
    // Removal keeps the order, so a sorted list stays sorted.
    std::erase_if(words_, [&](std::int32_t v) { return !Contains(other.words_, v, other.sorted_); });
  } else if (base_ == CMacroType::Real) {
    std::erase_if(reals_, [&](double v) { return !Contains(other.reals_, v, other.sorted_); });
  } else if (base_ == CMacroType::Point) {
    auto points = Points(reals_);
    const auto others = Points(other.reals_);
    std::erase_if(points, [&](const Triple& p) { return !Contains(others, p, false); });
    StorePoints(reals_, points);
  } else {
    std::erase_if(strings_, [&](const CString& v) { return !Contains(other.strings_, v, other.sorted_); });
  }
}

void CMacroList::Subtract(const CMacroList& other) {
  if (other.base_ != base_) ThrowMacroRuntimeError(CString(), 0);
  // Handled apart, so that no search runs over a vector while elements are being removed from it.
  if (&other == this) {
    Clear();
    return;
  }
  if (UsesWords(base_)) {
    std::erase_if(words_, [&](std::int32_t v) { return Contains(other.words_, v, other.sorted_); });
  } else if (base_ == CMacroType::Real) {
    std::erase_if(reals_, [&](double v) { return Contains(other.reals_, v, other.sorted_); });
  } else if (base_ == CMacroType::Point) {
    auto points = Points(reals_);
    const auto others = Points(other.reals_);
    std::erase_if(points, [&](const Triple& p) { return Contains(others, p, false); });
    StorePoints(reals_, points);
  } else {
    std::erase_if(strings_, [&](const CString& v) { return Contains(other.strings_, v, other.sorted_); });
  }
}
