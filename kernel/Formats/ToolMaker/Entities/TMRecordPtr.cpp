/*
 * Reads one item a word or byte at a time through the base cursor, then applies the rule of the
 * field, such as blanks to 0, sign dropped or offset undone. The reads share one position, so they
 * must be called in the order in which the fields are stored. A read that fails goes through Fail
 * to RefuseTMItem, the one place here that throws.
 */
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

#include <bit>
#include <cmath>
#include <string_view>

#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

constexpr const char* kSource = "ToolMaker\\TMRecordPtr";

// A NUL counts as white, so zero-padded names trim like blank-padded ones.
bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\0'; }

// The single-precision limits of one and two turns, as the stored angles use them.
constexpr double kOneTurn = static_cast<double>(6.28319f);
constexpr double kTwoTurns = static_cast<double>(12.5664f);

}  // namespace

CString TMText(const std::uint8_t* bytes, std::size_t count) {
  CString text = CString::FromWindows1252(std::string_view(reinterpret_cast<const char*>(bytes), count));
  int length = text.GetLength();
  while (length > 0 && IsWhite(text[length - 1])) --length;
  return text.Left(length);
}

CString TMDirectoryEntry::Name() const {
  std::uint8_t bytes[12];
  for (int i = 0; i < 3; ++i) {
    // Words 8 to 10 hold twelve characters, unpacked lowest byte first: 0x20204241 gives "AB" and
    // two blanks.
    const auto word = static_cast<std::uint32_t>(words[8 + static_cast<std::size_t>(i)]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return TMText(bytes, sizeof bytes);
}

std::int32_t TMDirectoryEntry::Number() const { return words[11] == kBlankWord ? 0 : words[11]; }

void RefuseTMItem(int line) { throw CTMRecordException(kSource, line, MessageId::NoText); }

void TMRecordPtr::Fail(int line) const { RefuseTMItem(line); }

TMDirectoryEntry TMRecordPtr::ReadHeader() {
  TMDirectoryEntry entry;
  // Checked for the whole entry first, so a short piece is refused before any word is consumed.
  if (BytesLeftInSegment() < sizeof entry.words) Fail(__LINE__);
  for (std::int32_t& word : entry.words)
    if (!ReadInt32(word)) Fail(__LINE__);
  return entry;
}

std::int32_t TMRecordPtr::ReadInt() {
  std::int32_t value = 0;
  if (!ReadInt32(value)) Fail(__LINE__);
  return value;
}

std::int32_t TMRecordPtr::ReadIntOrBlank() {
  const std::int32_t value = ReadInt();
  return value == kBlankWord ? 0 : value;
}

CString TMRecordPtr::ReadText(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::uint8_t byte = 0;
    if (!ReadByte(byte)) Fail(__LINE__);
    bytes.push_back(static_cast<char>(byte));
  }
  return TMText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

double TMRecordPtr::ReadReal() {
  std::int32_t word = 0;
  if (!ReadInt32(word)) Fail(__LINE__);
  return static_cast<double>(std::bit_cast<float>(word));
}

double TMRecordPtr::ReadAbsReal() { return std::fabs(ReadReal()); }

double TMRecordPtr::ReadOffsetReal() {
  const double value = ReadReal();
  // 998.5 reads as -1.5, while 500 itself is kept.
  return value > 500.0 ? value - 1000.0 : value;
}

double TMRecordPtr::ReadAngle(int& kind) {
  // The sign is dropped before the band is chosen: -7.0 becomes 7.0 and gives kind -1 with about
  // 0.71681, and 13.0 gives kind 1 with about 0.4336.
  const double a = std::fabs(ReadReal());
  if (a <= kOneTurn) {
    kind = 0;
    return a;
  }
  if (a <= kTwoTurns) {
    kind = -1;
    return a - kOneTurn;
  }
  kind = 1;
  return a - kTwoTurns;
}

CEntityKey TMRecordPtr::LookupName(const CString& name, std::int32_t number) const {
  return source_ ? source_->LookupName(name, number) : CEntityKey();
}

void TMRecordPtr::RequireWords(std::int64_t count) const {
  // A negative count would pass the second test, so it is refused by itself.
  if (count < 0 || count > RemainingWords()) Fail(__LINE__);
}
