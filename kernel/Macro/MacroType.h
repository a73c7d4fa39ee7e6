#pragma once
// The static type of every macro variable, parameter, result and expression: an element kind (the base) and
// the flags const, singlet, sorted and reference.

#include <cstdint>

#include "Runtime/KString.h"

class EntityArchive;

class CMacroType {
public:
  enum Base : int { Unknown = 0, Void = 1, Bool = 2, Int = 3, Real = 4, Entity = 5, String = 6, Point = 7 };
  enum Flag : int { Const = 1, Singlet = 2, Sorted = 4, Reference = 8 };
  static constexpr int kKnownFlags = Const | Singlet | Sorted | Reference;

  constexpr CMacroType() = default;
  constexpr CMacroType(int base, int flags) : flags_(flags & kKnownFlags), base_(base) {}

  int GetBase() const { return base_; }
  void SetBase(int base) { base_ = base; }
  int GetFlags() const { return flags_; }
  CMacroType& AddFlags(int bits) { flags_ |= bits & kKnownFlags; return *this; }
  CMacroType& RemoveFlags(int bits) { flags_ &= ~bits; return *this; }
  CMacroType WithFlags(int bits) const { CMacroType copy(*this); return copy.AddFlags(bits); }
  CMacroType WithoutFlags(int bits) const { CMacroType copy(*this); return copy.RemoveFlags(bits); }

  bool IsConst() const { return (flags_ & Const) != 0; }
  bool IsSinglet() const { return (flags_ & Singlet) != 0; }
  bool IsList() const { return !IsSinglet(); }
  bool IsSorted() const { return (flags_ & Sorted) != 0; }
  bool IsReference() const { return (flags_ & Reference) != 0; }
  bool IsUnset() const { return base_ == Unknown && flags_ == 0; }

  friend bool operator==(const CMacroType& a, const CMacroType& b) { return a.flags_ == b.flags_ && a.base_ == b.base_; }

  // One 32-bit word: the base in the low 24 bits, the flags in the high 8.
  std::int32_t Pack() const;
  static CMacroType Unpack(std::int32_t packed);

  // "constant singlet int": the words of the set flags, then the word of the base.
  CString GetMessageText() const;
  // "const sorted intList&": text the grammar reads back as this type.
  CString GetSourceText() const;
  // The letter of list literals of this base ("i", "r", ...); empty for void and unknown.
  CString GetListLetter() const;

  // The archive form: int32 flags, then int32 base. A stored base outside the eight kinds is a corrupt record
  // (8012); unknown flag bits are dropped.
  void Write(EntityArchive& archive) const;
  void Read(EntityArchive& archive);

private:
  std::int32_t flags_ = 0;
  std::int32_t base_ = Unknown;
};
