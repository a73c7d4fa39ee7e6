#pragma once
// A macro value: a list of elements of one kind (bool, int, real, entity, string or point), kept in insertion
// order or, when sorted, ascending without duplicates. A singlet is a list of one element; a point list holds
// three doubles per point and counts doubles.

#include <cstdint>
#include <vector>

#include "Macro/MacroType.h"
#include "Runtime/KString.h"

// The identity of an entity in the database: 0 is the null key.
using MacroEntityKey = std::int32_t;

// The longest string a macro value may hold, in UTF-16 units: lengths are ints in the language. Tests may
// lower it; 0 puts back the int range.
std::size_t MaxMacroStringLength();
void SetMaxMacroStringLength(std::size_t units);
// Whether a string of `units` may be made: up to MaxMacroStringLength(), and for a long one within a sixteenth
// of the machine's memory budget, which a doubling string would otherwise fill before it reached the int range.
bool MacroStringLengthAllowed(std::size_t units);

class CMacroList {
public:
  CMacroList(int base, bool sorted);

  int GetBase() const { return base_; }
  bool IsSorted() const { return sorted_; }
  // Turning the flag on sorts the elements and drops duplicates.
  void SetSorted(bool sorted);

  // Elements; for points the number of doubles.
  int GetCount() const;
  bool IsEmpty() const { return GetCount() == 0; }
  void Clear();

  // Adds one value: in order without duplicates when sorted, else appended.
  void AddBool(bool value) { AddWord(value ? 1 : 0); }
  void AddInt(std::int32_t value) { AddWord(value); }
  void AddEntity(MacroEntityKey key) { AddWord(key); }
  void AddReal(double value);
  // A string MacroStringLengthAllowed() refuses raises std::length_error, which the statement being executed
  // turns into the run-time error.
  void AddString(const CString& value);
  void AddPoint(double x, double y, double z);

  // Every element of `other` (of the same kind) added as by the Add operations.
  void Union(const CMacroList& other);
  // Clear, then Union.
  void Assign(const CMacroList& other);
  // Keeps the elements also present in `other`, in their order.
  void Intersect(const CMacroList& other);
  // Removes the elements present in `other`, keeping the order of the rest.
  void Subtract(const CMacroList& other);

  // Element access; the caller has checked the index against GetCount.
  bool GetBool(int i) const { return words_[static_cast<std::size_t>(i)] != 0; }
  std::int32_t GetInt(int i) const { return words_[static_cast<std::size_t>(i)]; }
  MacroEntityKey GetEntity(int i) const { return words_[static_cast<std::size_t>(i)]; }
  double GetReal(int i) const { return reals_[static_cast<std::size_t>(i)]; }
  const CString& GetString(int i) const { return strings_[static_cast<std::size_t>(i)]; }

  // In-place writes of one element (bools, ints and entities share the word store; points are three reals).
  std::vector<std::int32_t>& Words() { return words_; }
  std::vector<double>& Reals() { return reals_; }
  std::vector<CString>& Strings() { return strings_; }
  const std::vector<std::int32_t>& Words() const { return words_; }
  const std::vector<double>& Reals() const { return reals_; }
  const std::vector<CString>& Strings() const { return strings_; }

  // Which store a base uses.
  static bool UsesWords(int base) { return base == CMacroType::Bool || base == CMacroType::Int || base == CMacroType::Entity; }
  static bool UsesReals(int base) { return base == CMacroType::Real || base == CMacroType::Point; }

private:
  void AddWord(std::int32_t value);
  void Normalise();

  int base_;
  bool sorted_;
  std::vector<std::int32_t> words_;
  std::vector<double> reals_;
  std::vector<CString> strings_;
};
