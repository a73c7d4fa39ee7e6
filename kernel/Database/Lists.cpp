/*
 * Implements the set operations on lists and their text form. Union, Subtract and Intersect first
 * deal with an empty operand and with the list itself, then choose a method by element type, by
 * which lists are sorted and by size. The sorted flag is taken at its word: binary searches and
 * merges rest on the elements being ascending and unique, so a step that changes a sorted list
 * must leave it that way.
 */
#include "Database/Lists.h"

#include <algorithm>
#include <type_traits>
#include <unordered_set>

#include "Runtime/Memory/HeapAllocator.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"

namespace {

// Keys and integers have the fast paths (merge, hash set); the other kinds go element by element.
template <typename T>
constexpr bool kHashable = std::is_same_v<T, std::int32_t> || std::is_same_v<T, CEntityKey>;

template <typename T>
bool SortedContains(const std::vector<T>& elements, const T& value) {
  return std::binary_search(elements.begin(), elements.end(), value);
}

// The flag alone picks the search, so a sorted list filled in bulk out of order can miss elements
// it holds.
template <typename T>
bool Occurs(const MSet<T>& list, const T& value) {
  if (list.IsSorted()) return SortedContains(list.Elements(), value);
  return std::find(list.Elements().begin(), list.Elements().end(), value) != list.Elements().end();
}

// Scratch sets live on the calling thread's heap.
template <typename T>
using ScratchSet = std::unordered_set<T, std::hash<T>, std::equal_to<T>, HeapAllocator<T>>;

// Duplicates collapse here, which does not matter because the set is only asked whether a value
// occurs.
template <typename T>
ScratchSet<T> HashOf(const std::vector<T>& elements) {
  ScratchSet<T> set(100, std::hash<T>(), std::equal_to<T>(), ThreadHeapAllocator<T>());
  set.insert(elements.begin(), elements.end());
  return set;
}

// Drops the elements whose found result differs from keepFound: false subtracts, true intersects.
// The rest keep their order, so a sorted list stays sorted.
template <typename T>
void KeepIf(std::vector<T>& elements, bool keepFound, auto&& found) {
  std::erase_if(elements, [&](const T& value) { return found(value) != keepFound; });
}

template <typename T>
CString ElementText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) return value ? CString(u"true") : CString(u"false");
  else if constexpr (std::is_same_v<T, std::int32_t>) return CString::FromUtf8(std::to_string(value));
  else if constexpr (std::is_same_v<T, CEntityKey>) return CString::FromUtf8(std::to_string(value.Value()));
  else if constexpr (std::is_same_v<T, double>) return FormatListReal(value);
  else return value;
}

char16_t KindLetter(int kind) {
  switch (kind) {
    case ListKind::Bool: return u'b';
    case ListKind::Int: return u'i';
    case ListKind::Real: return u'r';
    case ListKind::Entity: return u'e';
    case ListKind::String: return u's';
    case ListKind::Point: return u'p';
    default: return u'?';
  }
}

}  // namespace

CString FormatListReal(double value) { return FormatReal(value, 15, false, GetDecimalSeparator(), true, false); }

// A sorted list of keys or integers takes the new values as a tail behind its old elements, then
// merges the two runs. With [1, 4] and the sorted [2, 4, 6], the tail is 2, 6 and the merge gives
// [1, 2, 4, 6].
template <typename T>
void MSet<T>::Union(const MSet& other) {
  if (other.IsEmpty()) return;
  if (&other == this) {
    if (!sorted_) elements_.insert(elements_.end(), elements_.begin(), elements_.end());
    return;
  }
  if (!sorted_) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    return;
  }
  if constexpr (kHashable<T>) {
    if (other.elements_.size() == 1) {
      InsertSorted(other.elements_.front());
      return;
    }
    // Kept as an offset because push_back may reallocate and invalidate iterators. The search
    // covers just the old elements, since the tail need not be in order yet.
    const auto earlier = static_cast<std::ptrdiff_t>(elements_.size());
    for (const T& value : other.elements_)
      if (!std::binary_search(elements_.begin(), elements_.begin() + earlier, value)) elements_.push_back(value);
    const auto appended = elements_.begin() + earlier;
    // A tail taken from a sorted list is already ascending and unique; one from [6, 2, 6] must be
    // sorted and stripped of repeats before the merge.
    if (!other.sorted_) {
      std::sort(appended, elements_.end());
      elements_.erase(std::unique(appended, elements_.end()), elements_.end());
    }
    std::inplace_merge(elements_.begin(), elements_.begin() + earlier, elements_.end());
  } else {
    for (const T& value : other.elements_) InsertSorted(value);
  }
}

template <typename T>
void MSet<T>::Assign(const MSet& other) {
  if (&other == this) {
    // Clear would empty the source too, so the values are copied out first.
    const MSet copy(other);
    Assign(copy);
    return;
  }
  Clear();
  Union(other);
}

template <typename T>
void MSet<T>::Subtract(const MSet& other) {
  if (other.IsEmpty()) return;
  if (&other == this) {
    Clear();
    return;
  }
  if constexpr (kHashable<T>) {
    if (other.elements_.size() == 1) {
      if (sorted_) RemoveSortedEqual(other.elements_.front());
      else RemoveAllEqual(other.elements_.front());
    } else if (sorted_ && other.sorted_) {
      std::vector<T> difference;
      difference.reserve(elements_.size());
      std::set_difference(elements_.begin(), elements_.end(), other.elements_.begin(), other.elements_.end(),
                          std::back_inserter(difference));
      elements_.swap(difference);
    } else if (!sorted_ && other.sorted_ && elements_.size() < 2 * other.elements_.size()) {
      // Searching the sorted operand directly saves building a hash set while this list is under
      // twice its length: against 100 keys, 150 elements are searched for one by one and 250 go
      // through the set.
      KeepIf(elements_, false, [&](const T& value) { return SortedContains(other.elements_, value); });
    } else {
      const auto set = HashOf(other.elements_);
      KeepIf(elements_, false, [&](const T& value) { return set.contains(value); });
    }
  } else if (sorted_) {
    for (const T& value : other.elements_) RemoveSortedEqual(value);
  } else {
    KeepIf(elements_, false, [&](const T& value) { return Occurs(other, value); });
  }
}

template <typename T>
void MSet<T>::Intersect(const MSet& other) {
  if (&other == this) return;
  if (other.IsEmpty()) {
    Clear();
    return;
  }
  if constexpr (kHashable<T>) {
    if (other.elements_.size() == 1) {
      // An unsorted list keeps its repeats: [3, 1, 3] intersected with [3] leaves [3, 3].
      const T only = other.elements_.front();
      KeepIf(elements_, true, [&](const T& value) { return value == only; });
    } else if (sorted_ && other.sorted_) {
      std::vector<T> common;
      std::set_intersection(elements_.begin(), elements_.end(), other.elements_.begin(), other.elements_.end(),
                            std::back_inserter(common));
      elements_.swap(common);
    } else if (!sorted_ && other.sorted_ && elements_.size() < 2 * other.elements_.size()) {
      KeepIf(elements_, true, [&](const T& value) { return SortedContains(other.elements_, value); });
    } else {
      const auto set = HashOf(other.elements_);
      KeepIf(elements_, true, [&](const T& value) { return set.contains(value); });
    }
  } else {
    KeepIf(elements_, true, [&](const T& value) { return Occurs(other, value); });
  }
}

template <typename T>
CString MSet<T>::ToString() const {
  std::u16string text = u"[";
  text += KindLetter(GetKind());
  text += u": ";
  std::vector<CString> parts;
  parts.reserve(elements_.size());
  std::size_t longest = 0;
  for (const T& value : elements_) {
    parts.push_back(ElementText(value));
    longest = std::max(longest, parts.back().size());
  }
  // An upper bound, so appending needs no further growth: for 1, 22, 333 it reserves 3 * 3 + 2 * 3
  // + 6 = 21 characters and the text takes 15.
  text.reserve(longest * parts.size() + 2 * parts.size() + 6);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += u", ";
    text += parts[i].str();
  }
  text += u']';
  return CString(std::move(text));
}

template <typename T>
void MSet<T>::Add(const T& value) {
  if (sorted_) InsertSorted(value);
  else elements_.push_back(value);
}

template <typename T>
void MSet<T>::InsertSorted(const T& value) {
  // The lower bound is the first element not less than value, so an equal one can only be there: 3
  // into [1, 3, 5] changes nothing, 4 goes in before 5.
  const auto at = std::lower_bound(elements_.begin(), elements_.end(), value);
  if (at == elements_.end() || !(*at == value)) elements_.insert(at, value);
}

template <typename T>
void MSet<T>::RemoveAllEqual(const T& value) {
  std::erase(elements_, value);
}

template <typename T>
void MSet<T>::RemoveSortedEqual(const T& value) {
  // For an absent value the range is empty and nothing is erased.
  const auto [first, last] = std::equal_range(elements_.begin(), elements_.end(), value);
  elements_.erase(first, last);
}

template <typename T>
bool MSet<T>::Contains(const T& value) const {
  return Occurs(*this, value);
}

// The member bodies are defined only here, so a list of another element type does not link until
// it is instantiated here too.
template class MSet<bool>;
template class MSet<std::int32_t>;
template class MSet<double>;
template class MSet<CEntityKey>;
template class MSet<CString>;

// Add applies the list's own rule to each key, so {a, b, a} gives two keys when sorted and three,
// in the given order, otherwise.
EntityList::EntityList(bool sorted, std::initializer_list<CEntityKey> keys) : MSet(ListKind::Entity, sorted) {
  for (CEntityKey key : keys) Add(key);
}
