/*
 * Loads a mapped file in two stages. Load parses the header and walks the directory, creating an
 * entity for each supported entry and noting where its data lies. ReadItem later fills one such
 * entity from its noted record, so it needs a Load first. The two stages share the record and name
 * tables, and the names let a surface find its trimming boundary. Colours become entities on first
 * use and are shared afterwards.
 */
#include "Formats/ToolMaker/TMFile.h"

#include <cstring>

#include "Database/EntityAttributesHolder.h"
#include "Database/ColourDefinition.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LogSink.h"
#include "Runtime/TextFormat.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Formats/ToolMaker/Entities/TMBase.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Formats/ToolMaker/TMColourTable.h"
#include "Formats/ToolMaker/TMItemLayout.h"

namespace {

constexpr std::int64_t kEntryBytes = TMDirectoryEntry::kWords * 4;
constexpr std::int32_t kColourType = 5100;
constexpr int kLeadingWords = 5;

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The twelve name bytes as they stand, trailing blanks included.
CString RawName(const TMDirectoryEntry& entry) {
  // Bytes are taken from each word lowest first, so 0x64636261 reads as "abcd".
  std::string bytes;
  for (int i = 8; i <= 10; ++i)
    for (int b = 0; b < 4; ++b)
      bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(entry.words[static_cast<std::size_t>(i)]) >> (8 * b)) & 0xffu));
  return CString::FromWindows1252(bytes);
}

}  // namespace

CTMFile::CTMFile(const CString& path) {
  // Collecting is switched on before the file is opened, so that messages from opening are kept
  // too. The result is dropped because a failed open shows later as a missing view.
  SetCollectErrors(true);
  SetCollectWarnings(true);
  static_cast<void>(OpenForReading(path));
}

// Until Load has created the properties, 9996 is assumed.
std::int32_t CTMFile::Version() const { return properties_ ? properties_->header.version : 9996; }

// The position advances only after a successful read. The copy by memcpy allows any alignment.
bool CTMFile::ReadWord(std::int32_t& value) {
  if (!View() || !CMemoryMappedFile::Holds(headerPosition_, 4)) return false;
  std::memcpy(&value, View() + headerPosition_, 4);
  headerPosition_ += 4;
  return true;
}

bool CTMFile::ReadText(int count, CString& text) {
  const auto bytes = static_cast<std::uint64_t>(count);
  if (!View() || !CMemoryMappedFile::Holds(headerPosition_, bytes)) return false;
  text = TMText(View() + headerPosition_, bytes);
  headerPosition_ += bytes;
  return true;
}

// Parses into scratch properties, so those of an earlier Load survive. The read position does
// move, which is why Load resets it.
bool CTMFile::Recognise() {
  CTMFileProperties scratch(Path());
  return scratch.header.Parse(*this);
}

bool CTMFile::Load(CEntityDatabase* database, EntityList& keys) {
  headerPosition_ = 0;
  // The properties must exist before the directory is read, because the methods below take offsets
  // and version from them.
  properties_ = std::make_unique<CTMFileProperties>(Path());
  if (!properties_->header.Parse(*this)) return false;
  return ReadDirectory(database, keys);
}

// The caller must already have checked that four bytes lie at the offset.
std::int32_t CTMFile::WordAt(std::int64_t offset) const {
  std::int32_t value = 0;
  std::memcpy(&value, At(offset), 4);
  return value;
}

// Appends the item's body and, if it has one, its trailer to the record. False means that the
// lengths are unusable or a piece lies outside the file.
bool CTMFile::PlacePieces(std::int64_t k, const TMDirectoryEntry& entry, std::int32_t itemType,
                          TMRecordPtr& record) const {
  const TMFileHeader& header = properties_->header;
  // Body indices count words from 1, so index 1 is the start of the data and index 5 lies 16 bytes
  // further on.
  const std::int64_t bodyOffset = header.DataOffset() + (static_cast<std::int64_t>(entry.BodyIndex()) - 1) * 4;
  std::int32_t leading[kLeadingWords] = {};
  int leadingCount = 0;
  // Near the end of the file fewer than five words may exist, so the number actually read is
  // passed on with them.
  while (leadingCount < kLeadingWords && Holds(bodyOffset + 4 * leadingCount, 4)) {
    leading[leadingCount] = WordAt(bodyOffset + 4 * leadingCount);
    ++leadingCount;
  }
  const TMItemLengths lengths = TMItemLengthsOf(itemType, entry, header.version, leading, leadingCount,
                                                static_cast<std::int64_t>(Size() / 4));
  if (lengths.bodyWords < 0) return false;
  // An item without a body is valid; its record is then the directory entry alone.
  if (lengths.bodyWords == 0) return true;
  if (!Holds(bodyOffset, lengths.bodyWords * 4)) return false;
  record.AppendSegment(At(bodyOffset), At(bodyOffset + lengths.bodyWords * 4));
  if (lengths.trailerWords == 0) return true;
  // The trailer ends where the next entry's body begins; after the last entry the word after the directory
  // stands in for that entry's first word.
  const std::int64_t nextWord = header.DirectoryOffset() + (k + 1) * kEntryBytes;
  if (!Holds(nextWord, 4)) return false;
  // If the next body begins at word 101 and the trailer has 10 words, the trailer covers words 91
  // to 100.
  const std::int64_t trailerEnd = header.DataOffset() + (static_cast<std::int64_t>(WordAt(nextWord)) - 1) * 4;
  const std::int64_t trailerStart = trailerEnd - lengths.trailerWords * 4;
  if (!Holds(trailerStart, lengths.trailerWords * 4)) return false;
  record.AppendSegment(At(trailerStart), At(trailerEnd));
  return true;
}

// Tracks the letter case of the names: 0 is lower, 2 is upper and 1 is mixed. The first name's
// first character sets 0 or 2, and any letter of the other case changes it to 1 for good. After
// "abc" gives 0, "DEF" gives 1. Digits and blanks change nothing.
void CTMFile::UpdateNameCase(const TMDirectoryEntry& entry, bool first) {
  int& nameCase = properties_->header.nameCase;
  const CString name = RawName(entry);
  if (first) nameCase = name.GetLength() > 0 && IsLower(name[0]) ? 0 : 2;
  for (int i = 0; i < name.GetLength() && nameCase != 1; ++i) {
    if ((nameCase == 2 && IsLower(name[i])) || (nameCase == 0 && IsUpper(name[i]))) nameCase = 1;
  }
}

bool CTMFile::ReadDirectory(CEntityDatabase* database, EntityList& keys) {
  TMFileHeader& header = properties_->header;
  if (header.entryWords != TMFileHeader::kEntryWords || !View()) return false;
  // One source entity is made for the file, and every item created below refers to it.
  const CEntityKey source =
      CreateSourceEntity(database, Path(), CString(), CString(), static_cast<float>(header.UnitsFactor()));
  bool first = true;
  for (std::int64_t k = 0; k < header.itemCount; ++k) {
    const std::int64_t entryOffset = header.DirectoryOffset() + k * kEntryBytes;
    // The directory runs past the end of the file: the item is recorded as failed, and the load with it.
    if (!Holds(entryOffset, kEntryBytes)) {
      RecordItemFailure(static_cast<std::size_t>(k) + 1);
      break;
    }
    TMDirectoryEntry entry;
    std::memcpy(entry.words.data(), At(entryOffset), kEntryBytes);
    std::int32_t itemType = entry.ItemType();
    // Entries with a negative type are passed over before anything is created for them.
    if (itemType < 0) continue;
    std::int32_t level = entry.Word1(), subType = 0;
    if (header.version != 8996) {
      // The level code carries two values: 10053 gives level 4 and subtype 3. Version 8996 has the
      // plain level in word 1 instead.
      level = entry.LevelCode() / 10 - 1001;
      subType = entry.LevelCode() % 10;
    }
    // This must come before the mapping, and the changed type also decides the lengths in
    // PlacePieces.
    if (itemType == 3 && subType == 1) itemType = 17;
    const std::int32_t type = MapItemType(itemType, header.version);
    // Type 0 means that there is no entity for this item, so it is skipped.
    if (type == 0) continue;
    CEntityKey key = database->NewKey();
    if (!database->CreateEntity(type, key)) return false;
    {
      // The block releases the attributes before the same entity is opened for writing below.
      CEntityAttributesHolderW attributes(database, key, true);
      attributes->SetName(entry.Name());
      attributes->SetNumber(entry.Number());
      attributes->SetLevel(level);
      attributes->SetColourAt(0, ColourDefinition(database, entry.Colour()));
    }
    {
      CTypedDtbObjectPtrW<TMBase> entity(database, key, true);
      entity->SetSourceReference(source);
      entity->visible = entry.Visible();
    }
    Item item{TMRecordPtr(this), entry, false};
    // The directory entry is the first segment of the record, ahead of the body and trailer.
    item.record.AppendSegment(At(entryOffset), At(entryOffset + kEntryBytes));
    // A failed placement does not stop the load. It is stored with the item, and ReadItem refuses
    // that item.
    item.placed = PlacePieces(k, entry, itemType, item.record);
    records_[key] = std::move(item);
    // When a name and number occur twice, the later item replaces the earlier one in the lookup.
    names_[{entry.Name(), entry.Number()}] = key;
    UpdateNameCase(entry, first);
    // The first name is that of the first item kept, not of a skipped entry.
    first = false;
    keys.Add(key);
    properties_->CountEntity(type);
  }
  return true;
}

// Returns one colour entity per number, creating it on the first request. A number outside the
// table takes the kernel's default colour, which is why the opaque byte is set again here.
CEntityKey CTMFile::ColourDefinition(CEntityDatabase* database, std::int32_t colourNumber) {
  const auto found = colours_.find(colourNumber);
  if (found != colours_.end()) return found->second;
  const std::uint32_t packed = TMPackedColour(colourNumber).value_or(
      static_cast<std::uint32_t>(KernelSettings::Get().GetEntityDefaultColor()));
  CEntityKey key;
  {
    CEntityHolderW<CColorDefinition> colour(database, key, kColourType);
    colour->SetFromPackedColor(packed | 0xff000000u);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(u"ToolMaker Colour");
    attributes->SetNumber(colourNumber);
  }
  database->MarkEntityChanged(key);
  colours_.emplace(colourNumber, key);
  return key;
}

// The name is folded to the file's case before the lookup, because the table holds names as read.
// In a mixed file it is looked up as given. A blank number counts as 0.
CEntityKey CTMFile::LookupName(const CString& name, std::int32_t number) const {
  CString folded = name;
  const int nameCase = properties_ ? properties_->header.nameCase : 0;
  if (nameCase == 0) folded.MakeLower();
  if (nameCase == 2) folded.MakeUpper();
  const auto found = names_.find({folded, number == kBlankWord ? 0 : number});
  return found == names_.end() ? CEntityKey() : found->second;
}

CEntityKey CTMFile::FindPctrim(std::int32_t number) const {
  const int nameCase = properties_->header.nameCase;
  CEntityKey found = LookupName(nameCase != 0 ? u"PCTRIM" : u"pctrim", number);
  // Only a mixed file needs a second try, since in the other cases LookupName has already folded
  // the name.
  if (found.IsNull() && nameCase == 1) found = LookupName(u"pctrim", number);
  return found;
}

// Creates a new entity that joins the surface to its boundary. It copies the surface's source,
// visibility, name, number, level and first colour, so it presents itself as the surface did. The
// surface itself stays a separate entity.
void CTMFile::MakeTrimmedSurface(CEntityDatabase* database, CEntityKey surface, CEntityKey boundary,
                                 EntityList& keys) {
  CEntityKey key = database->NewKey();
  if (!database->CreateEntity(TMTrimmedSurface::kTypeNumber, key))
    ThrowAtSourceLocation("ToolMaker\\TMFile", __LINE__, MessageId::FailedToCreateEntity);
  {
    CTypedDtbObjectPtrW<TMTrimmedSurface> trimmed(database, key, true);
    CTypedDtbObjectPtrW<TMBase> base(database, surface, true);
    trimmed->surface = surface;
    trimmed->boundary = boundary;
    trimmed->SetSourceReference(base->GetSourceReference());
    trimmed->visible = base->visible;
    CEntityAttributesHolderR from(*base, true);
    CEntityAttributesHolderW to(*trimmed, true);
    to->SetName(from->GetName());
    to->SetNumber(from->GetNumber());
    to->SetLevel(from->GetLevel());
    if (from->GetColourCount() > 0) to->SetColourAt(0, from->GetColourAt(0));
  }
  database->MarkEntityChanged(key);
  keys.Add(key);
}

bool CTMFile::ReadItem(CEntityKey key, CEntityDatabase* database, EntityList& keys) {
  const auto found = records_.find(key);
  // An unknown key and an item without complete data are refused alike, before the item is used.
  if (found == records_.end() || !found->second.placed) RefuseTMItem(__LINE__);
  Item& item = found->second;
  {
    CTypedDtbObjectPtrW<TMBase> entity(database, key, true);
    // Reading works on a copy of the record, so the stored one is not advanced.
    TMRecordPtr record(item.record);
    entity->ReadFromRecord(record, keys);
  }
  database->MarkEntityChanged(key);
  // In version 8996 this word is the level, so it is taken as a boundary number only for other
  // versions, and only when positive.
  const std::int32_t pctrim = item.entry.Word1();
  if (Version() == 8996 || pctrim <= 0) return true;
  const CEntityKey boundary = FindPctrim(pctrim);
  if (!boundary.IsNull()) {
    MakeTrimmedSurface(database, key, boundary, keys);
    return true;
  }
  // A missing boundary is a warning, not a failure: the surface has been read and is kept.
  database->LogLine(LogSeverity::Warning,
                    Format(u"pctrim(%d) required by surface %s(%d) does not exist. The surface will be loaded untrimmed.",
                           pctrim, item.entry.Name(), item.entry.Number()));
  return true;
}

// The position counts from 1. The failure is recorded, not thrown, and only while errors are being
// collected.
void CTMFile::RecordItemFailure(std::size_t position) {
  if (!CollectErrors()) return;
  Record(std::make_shared<const CError>(kError, Format(u"Failed to input parameter record %d.",
                                                       static_cast<std::int32_t>(position))));
}
