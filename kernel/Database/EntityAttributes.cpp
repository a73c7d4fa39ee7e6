#include "Database/EntityAttributes.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Runtime/TextFormat.h"

namespace {

constexpr std::int32_t kAttributesVersion = 3;

namespace Flag {
constexpr std::uint8_t Level = 1;
constexpr std::uint8_t Name = 2;
constexpr std::uint8_t ShowNumber = 4;
constexpr std::uint8_t LineFont = 8;
constexpr std::uint8_t LineWeight = 16;
constexpr std::uint8_t Colours = 32;
}  // namespace Flag

void ReadKeys(EntityArchive& archive, EntityList& keys) {
  archive.ReadBool();  // the stored list's sorted flag: colour slots are positions, so the list stays unsorted
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  for (std::int32_t i = 0; i < count; ++i) {
    CEntityKey key;
    archive.ReadEntityReference(key);
    keys.Append(key);
  }
}

}  // namespace

CEntityAttributes::CEntityAttributes() : CEntityBase(2) { colours_.Append(CEntityKey()); }

bool CEntityAttributes::SetName(const CString& name) {
  try {
    name_ = name;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CEntityAttributes::SetNumber(std::int32_t number) {
  number_ = number;
  showNumber_ = true;
}

CString CEntityAttributes::GetDisplayName() const {
  return showNumber_ ? Format(u"%s (%d)", name_, number_) : Format(u"%s", name_);
}

void CEntityAttributes::SetColourAt(int index, CEntityKey key) {
  colours_.MutableElements().at(static_cast<std::size_t>(index)) = key;
}

void CEntityAttributes::SetColours(const EntityList& colours) {
  colours_.Clear();
  colours_.Union(colours);
}

void CEntityAttributes::CopyFrom(const CEntityAttributes& other) {
  level_ = other.level_;
  name_ = other.name_;
  number_ = other.number_;
  showNumber_ = other.showNumber_;
  lineFont_ = other.lineFont_;
  lineWeight_ = other.lineWeight_;
  auto& mine = colours_.MutableElements();
  const auto& theirs = other.colours_.Elements();
  std::copy_n(theirs.begin(), std::min(mine.size(), theirs.size()), mine.begin());
}

void CEntityAttributes::Write(EntityArchive& archive) const {
  EntityList defaults;
  if (CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase())
    defaults = database->GetDefaultColours(describedType_);
  const bool ownColours = colours_.Elements() != defaults.Elements();
  std::uint8_t flags = 0;
  if (level_ != 0) flags |= Flag::Level;
  if (!name_.IsEmpty()) flags |= Flag::Name;
  if (showNumber_) flags |= Flag::ShowNumber;
  if (lineFont_ != 0) flags |= Flag::LineFont;
  if (lineWeight_ != 0) flags |= Flag::LineWeight;
  if (ownColours) flags |= Flag::Colours;

  WriteEntityKey(archive, kAttributesVersion);
  archive.WriteInt(describedType_);
  archive.WriteByte(flags);
  if (flags & Flag::Level) archive.WriteInt(level_);
  if (flags & Flag::Name) archive.WriteString(name_);
  if (flags & Flag::ShowNumber) archive.WriteInt(number_);
  if (flags & Flag::LineFont) archive.WriteInt(lineFont_);
  if (flags & Flag::LineWeight) archive.WriteInt(lineWeight_);
  if (flags & Flag::Colours) {
    archive.WriteBool(colours_.IsSorted());
    archive.WriteInt(colours_.GetCount());
    for (CEntityKey key : colours_) archive.WriteEntityReference(key);
  }
}

void CEntityAttributes::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  EntityList stored;
  bool hasStoredColours = false;
  switch (version.Value()) {
    case 1:
      ThrowDeprecatedEntity();
    case 2:
      ReadBase(archive);
      archive.ReadInt(describedType_).ReadInt(level_).ReadString(name_).ReadInt(number_).ReadBool(showNumber_);
      archive.ReadInt(lineFont_).ReadInt(lineWeight_);
      ReadKeys(archive, stored);
      hasStoredColours = true;
      break;
    case kAttributesVersion: {
      archive.ReadInt(describedType_);
      std::uint8_t flags = 0;
      archive.ReadByte(flags);
      if (flags & Flag::Level) archive.ReadInt(level_);
      if (flags & Flag::Name) archive.ReadString(name_);
      showNumber_ = (flags & Flag::ShowNumber) != 0;
      if (flags & Flag::ShowNumber) archive.ReadInt(number_);
      if (flags & Flag::LineFont) archive.ReadInt(lineFont_);
      if (flags & Flag::LineWeight) archive.ReadInt(lineWeight_);
      if (flags & Flag::Colours) {
        ReadKeys(archive, stored);
        hasStoredColours = true;
      }
      break;
    }
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
  // The stored list is the whole colour list, however long; the type's defaults stand in where none was stored
  // and in the slots beyond a stored list that is shorter than the defaults.
  EntityList defaults;
  if (CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase())
    defaults = database->GetDefaultColours(describedType_);
  colours_.Clear();
  if (!hasStoredColours) {
    colours_.Union(defaults);
    return;
  }
  colours_.Union(stored);
  for (int slot = stored.GetCount(); slot < defaults.GetCount(); ++slot) colours_.Append(defaults[slot]);
}
