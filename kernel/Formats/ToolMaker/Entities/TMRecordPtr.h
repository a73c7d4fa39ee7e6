#pragma once
// The cursor through one ToolMaker item: its directory entry, its body and its trailer, as byte ranges of the
// mapped database. Every read that does not fit throws CTMRecordException, so an item keeps what it had read.

#include <array>
#include <cstdint>

#include "Database/EntityKey.h"
#include "Files/ByteRecordPtr.h"
#include "Runtime/KString.h"

// What an item's cursor asks of the database it came from.
class CTMRecordSource {
public:
  virtual std::int32_t Version() const = 0;
  // The key of the item of that name and number, 0 when there is none.
  virtual CEntityKey LookupName(const CString& name, std::int32_t number) const = 0;

protected:
  ~CTMRecordSource() = default;
};

// The 14 words of a directory entry.
struct TMDirectoryEntry {
  static constexpr int kWords = 14;
  std::array<std::int32_t, kWords> words{};

  std::int32_t BodyIndex() const { return words[0]; }
  std::int32_t Word1() const { return words[1]; }
  std::int32_t ItemType() const { return words[2]; }
  std::int32_t LevelCode() const { return words[3]; }
  std::int32_t Count1() const { return words[6]; }
  std::int32_t Count2() const { return words[7]; }
  CString Name() const;
  // Four blanks read as 0.
  std::int32_t Number() const;
  std::int32_t MatrixFlag() const { return words[12]; }
  bool Visible() const { return (static_cast<std::uint32_t>(words[13]) & 0xffu) != 0; }
  std::int32_t Colour() const { return static_cast<std::int32_t>((static_cast<std::uint32_t>(words[13]) >> 16) & 0xffu); }
};

// A word of four blanks, which fields marked so read as 0.
constexpr std::int32_t kBlankWord = 0x20202020;
// Refuses the item being read: CTMRecordException from the record cursor.
[[noreturn]] void RefuseTMItem(int line);
// Characters one per byte (Windows-1252), trailing white space trimmed.
CString TMText(const std::uint8_t* bytes, std::size_t count);

class TMRecordPtr : public CByteRecordPtr {
public:
  TMRecordPtr() = default;
  explicit TMRecordPtr(const CTMRecordSource* source) : source_(source) {}

  // The item's entry; all its words must lie in the current piece.
  TMDirectoryEntry ReadHeader();
  std::int32_t ReadInt();
  std::int32_t ReadIntOrBlank();
  CString ReadText(int count);
  double ReadReal();
  double ReadAbsReal();
  // A stored value above 500 stands for itself minus 1000.
  double ReadOffsetReal();
  // kind 0 within one turn; -1 and +1 for the two offset bands above it.
  double ReadAngle(int& kind);
  void SkipWords(std::int64_t count) { Skip(static_cast<std::uint64_t>(count) * 4); }
  std::int64_t RemainingWords() const { return static_cast<std::int64_t>(BytesLeftInSegment() / 4); }
  // Whole words left in every piece from the cursor on.
  std::int64_t WordsLeft() const { return static_cast<std::int64_t>(BytesLeft() / 4); }

  bool IsVersion8996() const { return source_ && source_->Version() == 8996; }
  CEntityKey LookupName(const CString& name, std::int32_t number) const;
  // Refuses the item unless `count` further words lie in the current piece (the body): counts taken from an
  // item are checked before they size anything.
  void RequireWords(std::int64_t count) const;

private:
  [[noreturn]] void Fail(int line) const;

  const CTMRecordSource* source_ = nullptr;
};
