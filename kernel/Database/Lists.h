#pragma once
// The kernel's lists of values: keys, integers, reals, strings, booleans and points. Each list is also a set: a
// sorted list is kept ascending without duplicates, which makes union, subtraction and intersection cheap. The
// kind code is the macro language's type code and the text form its list literal.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

namespace ListKind {
constexpr int Bool = 2;
constexpr int Int = 3;
constexpr int Real = 4;
constexpr int Entity = 5;
constexpr int String = 6;
constexpr int Point = 7;
}  // namespace ListKind

class MList {
public:
  explicit MList(int kind) : kind_(kind) {}
  virtual ~MList() = default;

  int GetKind() const { return kind_; }
  virtual int GetCount() const = 0;
  virtual bool IsEmpty() const = 0;
  // Removes every element; the sorted flag stays.
  virtual void Clear() = 0;
  // "[<letter>: a, b, c]"; the letter follows the kind code.
  virtual CString ToString() const = 0;

protected:
  MList(const MList&) = default;
  MList& operator=(const MList&) = default;

private:
  int kind_;
};

template <typename T>
class MSet : public MList {
public:
  using ValueType = T;

  MSet(int kind, bool sorted) : MList(kind), sorted_(sorted) {}
  MSet(const MSet&) = default;
  MSet& operator=(const MSet&) = default;

  // Unsorted: appends other's elements, duplicates included. Sorted: adds the ones not present yet.
  virtual void Union(const MSet& other);
  // Clear, then Union: a sorted list becomes the sorted, duplicate-free copy of other.
  virtual void Assign(const MSet& other);
  // Removes every occurrence of every element of other; the order of the rest stays.
  virtual void Subtract(const MSet& other);
  // Keeps only the elements that occur in other, in their order.
  virtual void Intersect(const MSet& other);
  int GetCount() const override { return static_cast<int>(elements_.size()); }
  bool IsEmpty() const override { return elements_.empty(); }
  void Clear() override { elements_.clear(); }
  CString ToString() const override;

  bool IsSorted() const { return sorted_; }
  const std::vector<T>& Elements() const { return elements_; }
  // Direct access for code that builds a list in bulk; a sorted list must stay ascending and unique.
  std::vector<T>& MutableElements() { return elements_; }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }
  T operator[](int index) const { return elements_.at(static_cast<std::size_t>(index)); }

  // Adds by the list's own rule: appended when unsorted, inserted in place when sorted.
  void Add(const T& value);
  void Append(const T& value) { elements_.push_back(value); }
  // Inserts at the lower-bound position unless an equal element is there.
  void InsertSorted(const T& value);
  // Unsorted rule: removes every occurrence.
  void RemoveAllEqual(const T& value);
  // Sorted rule: removes the run of equal elements found by binary search.
  void RemoveSortedEqual(const T& value);
  // Binary search when sorted, linear search otherwise.
  bool Contains(const T& value) const;

private:
  std::vector<T> elements_;
  bool sorted_;
};

extern template class MSet<bool>;
extern template class MSet<std::int32_t>;
extern template class MSet<double>;
extern template class MSet<CEntityKey>;
extern template class MSet<CString>;

class BoolList : public MSet<bool> {
public:
  explicit BoolList(bool sorted = false) : MSet(ListKind::Bool, sorted) {}
};

class IntList : public MSet<std::int32_t> {
public:
  explicit IntList(bool sorted = false) : MSet(ListKind::Int, sorted) {}
};

class RealList : public MSet<double> {
public:
  explicit RealList(bool sorted = false) : MSet(ListKind::Real, sorted) {}

protected:
  RealList(int kind, bool sorted) : MSet(kind, sorted) {}
};

// Points as x, y, z, x, y, z, ...: the count is of coordinates, and the list is never sorted.
class PointList : public RealList {
public:
  PointList() : RealList(ListKind::Point, false) {}
};

class EntityList : public MSet<CEntityKey> {
public:
  explicit EntityList(bool sorted = false) : MSet(ListKind::Entity, sorted) {}
  EntityList(bool sorted, std::initializer_list<CEntityKey> keys);
  // The same as Union, callable without the virtual table.
  void Merge(const EntityList& other) { MSet::Union(other); }
};

class StringList : public MSet<CString> {
public:
  explicit StringList(bool sorted = false) : MSet(ListKind::String, sorted) {}
};

// The element text of reals in list literals: 15 decimals with trailing zeros dropped; minus zero reads 0.
CString FormatListReal(double value);
