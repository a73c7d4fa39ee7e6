/*
 * Converts a type to and from a packed word and an archive record, and spells it as message text
 * or macro source. The spelling functions index parallel tables by base. There and in Unpack a
 * base out of range falls back to Unknown, whereas Read refuses it.
 */
#include "Macro/MacroType.h"

#include <array>
#include <utility>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::array<std::pair<int, int>, 4> kFlagWords{{
    {CMacroType::Const, 4009}, {CMacroType::Singlet, 4010}, {CMacroType::Sorted, 4011}, {CMacroType::Reference, 4022}}};
// This table and the two below are indexed by base, so their order must follow CMacroType::Base
// from Unknown to Point.
constexpr std::array<int, 8> kBaseWords{4012, 4018, 4017, 4013, 4014, 4015, 4016, 4021};
constexpr std::array<const char16_t*, 8> kStems{u"", u"void", u"bool", u"int", u"real", u"entity", u"string", u"point"};
constexpr std::array<const char16_t*, 8> kLetters{u"", u"", u"b", u"i", u"r", u"e", u"s", u"p"};

bool KnownBase(int base) { return base >= CMacroType::Unknown && base <= CMacroType::Point; }

}  // namespace

std::int32_t CMacroType::Pack() const {
  // A const singlet int has base 3 and flags 1 + 2 = 3, so it packs to 0x03000003.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(base_) & 0xFFFFFFu) |
                                   (static_cast<std::uint32_t>(flags_ & kKnownFlags) << 24));
}

CMacroType CMacroType::Unpack(std::int32_t packed) {
  const auto word = static_cast<std::uint32_t>(packed);
  const int base = static_cast<int>(word & 0xFFFFFFu);
  const int flags = static_cast<int>(word >> 24) & kKnownFlags;
  return CMacroType(KnownBase(base) ? base : Unknown, flags);
}

CString CMacroType::GetMessageText() const {
  CString text;
  for (const auto& [bit, id] : kFlagWords)
    if (flags_ & bit) text += LoadResourceString(id) + u" ";
  text += LoadResourceString(kBaseWords[KnownBase(base_) ? base_ : Unknown]);
  return text;
}

CString CMacroType::GetSourceText() const {
  CString text;
  if (IsConst()) text += u"const ";
  if (IsSorted()) text += u"sorted ";
  text += kStems[KnownBase(base_) ? base_ : Unknown];
  if (!IsSinglet()) text += u"List";
  if (IsReference()) text += u"&";
  return text;
}

CString CMacroType::GetListLetter() const { return kLetters[KnownBase(base_) ? base_ : Unknown]; }

void CMacroType::Write(EntityArchive& archive) const { archive.WriteInt(flags_).WriteInt(base_); }

void CMacroType::Read(EntityArchive& archive) {
  // The order matches Write. Both words go into locals first, so a refused base leaves this type
  // as it was.
  const std::int32_t flags = archive.ReadInt();
  const std::int32_t base = archive.ReadInt();
  // A base of no kind would later generate macro text that names no type.
  if (!KnownBase(base)) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  flags_ = flags & kKnownFlags;
  base_ = base;
}
