/*
 * Reads an IGES file of fixed 80-column records into database entities. Load moves one record
 * index through the start, global and directory sections in file order; each directory entry
 * creates an entity and notes where its parameter records lie, and ReadParameterRecord later uses
 * that note to fill the entity. IsIGESFile must succeed first, since it finds the record length
 * that every access depends on. The directory map ties directory numbers to entity keys, including
 * numbers pointed at before their entry is read, and the list of made keys lets DiscardLoad take
 * back a load that failed.
 */
#include "Formats/IGES/IGESFile.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Evaluator/IGESUnits.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/IGESEntityTypes.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// Columns of data in a record, not counting the line end that follows them.
constexpr std::int64_t kColumns = 80;
// The longest run of line-end bytes accepted after the 80 columns.
constexpr std::int64_t kMaxLineEnd = 10;

constexpr std::int32_t kColourType = 5100;
constexpr std::int32_t kColourDefinitionType = 314;
constexpr std::int32_t kMatrixType = 124;

// Red, green, blue and alpha for colour numbers 1 to 8, so number n is found at index n - 1.
constexpr float kPredefinedColours[8][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                            {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CIGESFile::CIGESFile(const CString& path)
    : CTextInputOutputFile(path), properties_(std::make_unique<IGESFileProperties>(path)) {}

float CIGESFile::UnitScale(std::int32_t unitFlag) { return static_cast<float>(IGESUnitsToMillimetres(unitFlag)); }

// Does no range check, so callers ask RecordInFile first. With a two-byte line end the stride is
// 82, and record 2 starts at byte 164.
const char* CIGESFile::Record(std::int64_t index) const { return ViewText() + index * stride_; }

bool CIGESFile::RecordInFile(std::int64_t index) const {
  // A stride of 0 means that IsIGESFile has not accepted the file, and then no record counts as
  // present.
  if (!IsOpen() || stride_ <= 0 || index < 0) return false;
  const std::int64_t offset = index * stride_;
  return offset + kColumns < static_cast<std::int64_t>(Size());
}

// Column 73 holds the section letter, at index 72 counting from 0.
char CIGESFile::SectionOf(std::int64_t index) const { return Record(index)[72]; }

bool CIGESFile::IsIGESFile() {
  // Cleared first, so that a file refused below is left without readable records.
  stride_ = 0;
  if (!IsOpen() || Size() < 6 * kColumns) return false;
  const auto* bytes = View();
  for (int i = 0; i < 72; ++i)
    if (bytes[i] < 32) return false;
  // The first record must be number 1 of the start section. The columns between the letter and the
  // final 1 may be padded with zeros or blanks.
  if (bytes[72] != 'S' || bytes[79] != '1') return false;
  for (int i = 73; i < 79; ++i)
    if (bytes[i] != '0' && bytes[i] != ' ') return false;
  std::int64_t lineEnd = 0;
  // Measures the line end by counting bytes until the next printable ASCII character. A carriage
  // return and line feed give 2, and a file without line ends gives 0.
  while (lineEnd < kMaxLineEnd && kColumns + lineEnd < static_cast<std::int64_t>(Size())) {
    const std::uint8_t c = bytes[kColumns + lineEnd];
    if (c >= 32 && c < 128) break;
    ++lineEnd;
  }
  const std::int64_t stride = kColumns + lineEnd;
  // Tests the measured stride: if it were wrong, column 73 of the following records would soon
  // miss a valid section letter.
  for (std::int64_t record = 0; record < 6; ++record) {
    const std::int64_t at = record * stride + 72;
    if (at >= static_cast<std::int64_t>(Size())) return false;
    const char section = static_cast<char>(bytes[at]);
    // Zero is tested on its own because strchr also finds the terminating zero of its string and
    // would accept it.
    if (section == 0 || std::strchr("BCDGPST", section) == nullptr) return false;
  }
  stride_ = stride;
  return true;
}

// Blanks are skipped wherever they stand, so "     12" and "0000012" both give 12, and an
// all-blank field gives 0. Seven digits cannot overflow the 32-bit result.
bool CIGESFile::ReadSequenceNumber(std::int64_t index, std::int32_t& number) {
  number = 0;
  const char* columns = Record(index) + 73;
  for (int i = 0; i < 7; ++i) {
    const char c = columns[i];
    if (c == ' ') continue;
    if (!IsDigit(c)) {
      AddError(static_cast<const void*>(columns + i), MessageId::BadSequenceCharacter);
      return false;
    }
    number = number * 10 + (c - '0');
  }
  return true;
}

bool CIGESFile::ReadStartSection(std::int64_t& record) {
  if (!RecordInFile(record) || SectionOf(record) != 'S') return false;
  std::int32_t expected = 1;
  while (RecordInFile(record) && SectionOf(record) == 'S') {
    std::int32_t number = 0;
    // Start records must be numbered 1, 2, 3 and so on without a gap. On success the record index
    // is left on the first record of another section.
    if (!ReadSequenceNumber(record, number) || number != expected) {
      AddError(static_cast<const void*>(Record(record) + 73), MessageId::StartSequenceIncorrect);
      return false;
    }
    properties_->startLines.push_back(CString::FromWindows1252(std::string_view(Record(record), 72)));
    ++record;
    ++expected;
  }
  return true;
}

// Joins all global records into one run of text before parsing, because a field may cross from one
// record to the next.
bool CIGESFile::ReadGlobalSection(std::int64_t& record) {
  // Comma and semicolon hold until fields 1 and 2 name the file's own delimiters.
  CIGESRecordPtr cursor(this, ',', ';');
  std::int32_t expected = 1;
  while (RecordInFile(record) && SectionOf(record) == 'G') {
    std::int32_t number = 0;
    if (!ReadSequenceNumber(record, number) || number != expected) {
      AddError(static_cast<const void*>(Record(record) + 73), MessageId::GlobalSequenceIncorrect);
      return false;
    }
    // The second pointer stands on column 72, the last data column, so the section letter and
    // sequence number stay out of the text.
    cursor.AppendSegment(Record(record), Record(record) + 71);
    ++record;
    ++expected;
  }
  // Still 1 means that not one global record was met.
  if (expected == 1) {
    AddError(static_cast<const void*>(RecordInFile(record) ? Record(record) : ViewText()), MessageId::NoGlobalSection);
    return false;
  }

  IGESGlobalRecord& g = properties_->global;
  bool sendingSystemSet = false;
  for (int field = 1; field <= 25; ++field) {
    bool ok = true;
    std::u16string text;
    const auto readString = [&](CString& target) {
      // Parsing starts from the current value, and the target is written only on success, so a
      // failed field keeps what it had.
      text = std::u16string(target.str());
      ok = cursor.ParseString(text);
      if (ok) target = CString(text);
    };
    switch (field) {
      case 1:
        ok = cursor.ParseDelimiter(g.parameterDelimiter);
        // Takes effect at once, since the check after this field already has to recognise the new
        // delimiter.
        if (ok) cursor.SetParameterDelimiter(g.parameterDelimiter);
        break;
      case 2:
        ok = cursor.ParseDelimiter(g.recordDelimiter);
        if (ok) cursor.SetRecordDelimiter(g.recordDelimiter);
        break;
      case 3: readString(g.productIdFromSender); break;
      case 4: readString(g.fileName); break;
      case 5: readString(g.systemId); break;
      case 6: readString(g.preprocessorVersion); break;
      case 7: ok = cursor.ReadInteger(g.integerBits); break;
      case 8: ok = cursor.ReadInteger(g.singleMagnitude); break;
      case 9: ok = cursor.ReadInteger(g.singleSignificance); break;
      case 10: ok = cursor.ReadInteger(g.doubleMagnitude); break;
      case 11: ok = cursor.ReadInteger(g.doubleSignificance); break;
      case 12: readString(g.productIdForReceiver); break;
      case 13: ok = cursor.ReadReal(g.modelSpaceScale); break;
      case 14: ok = cursor.ReadInteger(g.unitFlag); break;
      case 15: readString(g.units); break;
      case 16: ok = cursor.ReadInteger(g.lineWeightGradations); break;
      case 17: ok = cursor.ReadReal(g.maximumLineWeight); break;
      case 18: readString(g.generationDate); break;
      case 19: ok = cursor.ReadReal(g.minimumResolution); break;
      case 20: ok = cursor.ReadReal(g.maximumCoordinate); break;
      case 21: readString(g.author); break;
      case 22: readString(g.organisation); break;
      case 23: ok = cursor.ReadInteger(g.versionNumber); break;
      case 24: ok = cursor.ReadInteger(g.draftingStandard); break;
      case 25: readString(g.modelDate); break;
    }
    // Runs once, right after field 6, when both the system id and the preprocessor version are
    // known. It has to come before field 18, whose date handling depends on the sending system.
    if (ok && field >= 6 && !sendingSystemSet) {
      g.sendingSystem = IGESSendingSystem{g.systemId, g.preprocessorVersion};
      sendingSystemSet = true;
    }
    // For the senders this test picks out, the date goes on one character beyond the parsed
    // string; that character is read and added. Without this it would fail the delimiter check
    // below.
    if (ok && (field == 18 || field == 25) && ShortDateTest(g.sendingSystem)) {
      char extra = 0;
      if (cursor.ReadChar(extra)) (field == 18 ? g.generationDate : g.modelDate) += CString(1, static_cast<char16_t>(static_cast<unsigned char>(extra)));
    }
    if (ok) {
      cursor.SkipBlanks();
      // Each value must be followed by a delimiter. A parameter delimiter is stepped over, but a
      // record delimiter is left in place, so fields after an early end are all read at that same
      // spot.
      ok = cursor.IsDelimiter(cursor.Current());
      if (ok && cursor.AtParameterDelimiter()) {
        cursor.Next();
        cursor.SkipBlanks();
      }
    }
    if (!ok) {
      AddError(static_cast<const void*>(cursor.Position()), MessageId::GlobalFieldFailed, field);
      return false;
    }
  }
  // Kept for ReadParameterRecord, whose cursors split the parameter data with the same delimiters.
  parameterDelimiter_ = g.parameterDelimiter;
  recordDelimiter_ = g.recordDelimiter;
  if (g.unitFlag < 1 || g.unitFlag > 11) AddError(MessageId::InvalidUnitFlag, g.unitFlag);
  return true;
}

// Reads eight columns, ignoring blanks, so "     -12" gives -12 and an all-blank field gives 0.
// Eight digits stay within 32 bits.
bool CIGESFile::ReadDirectoryInteger(const char* field, std::int32_t& value) {
  value = 0;
  bool negative = false;
  for (int i = 0; i < 8; ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (IsDigit(c)) {
      value = value * 10 + (c - '0');
    } else if (c == '-' && !negative) {
      negative = true;
    } else {
      AddError(static_cast<const void*>(field + i), MessageId::InvalidDirectoryCharacter);
      return false;
    }
  }
  // A minus sign without a nonzero digit is refused.
  if (negative && value == 0) return false;
  if (negative) value = -value;
  return true;
}

// Entries may point forward to ones not yet read, so an unknown number gets a new key at once. If
// entry 1 points to 7, the key reserved here is the one under which entry 7 is created later, and
// the reference in entry 1 needs no patching.
CEntityKey CIGESFile::KeyForDirectoryPointer(std::int32_t number) {
  const auto found = directoryMap_.lower_bound(number);
  // The position found by lower_bound also serves as the insertion hint below, which saves a
  // second search.
  if (found != directoryMap_.end() && found->first == number) return found->second;
  const CEntityKey key = database_ ? database_->NewKey() : CEntityKey();
  directoryMap_.emplace_hint(found, number, key);
  return key;
}

// Looks a number up without reserving a key: an unknown number is remembered with a null key, and
// zero or a negative number gives a null key at once.
CEntityKey CIGESFile::KeyOfPointer(std::int32_t number) {
  if (number <= 0) return CEntityKey();
  const auto found = directoryMap_.lower_bound(number);
  if (found != directoryMap_.end() && found->first == number) return found->second;
  directoryMap_.emplace_hint(found, number, CEntityKey());
  return CEntityKey();
}

// Turns a directory colour number into a colour entity: 0 gives none, a negative number leads to a
// colour definition entry, and a positive one to a predefined colour. Each colour is made on first
// use and then shared by the entities that ask for it.
CEntityKey CIGESFile::ColourKey(std::int32_t colourNumber) {
  if (colourNumber == 0 || !database_) return CEntityKey();
  if (colourNumber < 0) {
    // The definition entry may come later in the directory; its reserved key is enough to find the
    // same colour again.
    const CEntityKey definition = KeyForDirectoryPointer(-colourNumber);
    const auto found = customColours_.find(definition);
    if (found != customColours_.end()) return found->second;
    CEntityKey key;
    {
      CEntityHolderW<CColorDefinition> colour(database_, key, kColourType);
      CEntityAttributesHolderW attributes(*colour, true);
      // Only the name is set here, because the definition's colour values stand in its parameter
      // data, which is read after the directory.
      attributes->SetName(u"IGES Custom Colour");
    }
    // Recorded so that DiscardLoad removes the colour along with the entities of a failed load.
    made_.push_back(key);
    customColours_.emplace(definition, key);
    return key;
  }
  const auto found = predefinedColours_.find(colourNumber);
  if (found != predefinedColours_.end()) return found->second;
  CEntityKey key;
  {
    CEntityHolderW<CColorDefinition> colour(database_, key, kColourType);
    // The clamp keeps the index within the table. Number 2 uses index 1, which is red, and a
    // number above 8 would use the last row, white.
    colour->SetFromRgba(kPredefinedColours[std::clamp(colourNumber, 1, 8) - 1]);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(u"IGES Predefined Colour");
    attributes->SetNumber(colourNumber);
  }
  database_->MarkEntityChanged(key);
  made_.push_back(key);
  predefinedColours_.emplace(colourNumber, key);
  return key;
}

// An entry is two records of 80 columns, and nine fields of eight columns are taken from each. The
// entity is created, given the raw values, allowed to normalise them, and only then given its
// colour and added to the created list.
bool CIGESFile::ReadDirectoryEntry(std::int64_t record, std::int32_t sequenceNumber) {
  const char* first = Record(record);
  const char* second = Record(record + 1);
  std::int32_t values[18] = {};
  for (int i = 0; i < 18; ++i) {
    // Record 2, columns 57-64, is the label: text, not a number.
    if (i == 16) continue;
    // Fields 0 to 8 come from the first record and 9 to 17 from the second. Field 13, the form
    // number, thus starts at offset 32 of the second record.
    const char* field = (i < 9 ? first : second) + 8 * (i % 9);
    if (!ReadDirectoryInteger(field, values[i])) {
      AddError(static_cast<const void*>(field), MessageId::DirectoryRecordFailed, sequenceNumber);
      return false;
    }
  }
  const std::int32_t type = values[0];
  // Both records repeat the type number, so a difference shows that they do not belong together.
  if (values[9] != type) {
    AddError(static_cast<const void*>(second), MessageId::DirectoryRecordFailed, sequenceNumber);
    return false;
  }

  const auto pointer = [&](std::int32_t number) { return KeyForDirectoryPointer(number); };
  CEntityKey structure, lineFont, view, transformation, labelDisplay;
  // A structure reference is written as a negative number; zero and positive values name no
  // entity.
  if (values[2] < 0) structure = pointer(-values[2]);
  std::int32_t linePattern = values[3];
  // A negative pattern points to a line font definition, 0 to 5 is a pattern number kept as it is,
  // and anything larger becomes 0.
  if (linePattern < 0) {
    lineFont = pointer(-linePattern);
    linePattern = 0;
  } else if (linePattern > 5) {
    linePattern = 0;
  }
  if (values[5] > 0) view = pointer(values[5]);
  if (values[6] > 0) transformation = pointer(values[6]);
  if (values[7] > 0) labelDisplay = pointer(values[7]);

  // Drops the blanks on the left only. An all-blank label ends up empty, which the numbering rule
  // further down relies on.
  std::string_view labelColumns(second + 56, 8);
  while (!labelColumns.empty() && labelColumns.front() == ' ') labelColumns.remove_prefix(1);
  const CString label = CString::FromWindows1252(labelColumns);

  // An earlier entry may already have reserved this key by pointing here; creating the entity
  // under it makes those references valid.
  CEntityKey key = KeyForDirectoryPointer(sequenceNumber);
  const IGESTypeMapping mapping = MapIGESType(type);
  if (!database_->CreateEntity(mapping.createdType, key)) return false;
  directoryMap_[sequenceNumber] = key;
  // Noted before the checks below, so that an entity whose entry fails later is still found by
  // DiscardLoad.
  made_.push_back(key);
  properties_->CountEntity(mapping.countedType, values[4]);

  CTypedDtbObjectPtrW<IGESBase> entity(database_, key, true);
  entity->SetDirectorySequenceNumber(sequenceNumber);
  entity->SetParameterDataPointer(values[1]);
  entity->SetStructure(structure);
  entity->SetLineFontDefinition(lineFont);
  entity->SetView(view);
  entity->SetTransformation(transformation);
  entity->SetLabelDisplay(labelDisplay);
  entity->SetStatusNumber(values[8]);
  entity->SetColourNumber(values[11]);
  entity->SetParameterLineCount(values[12]);
  entity->SetFormNumber(values[13]);
  {
    CEntityAttributesHolderW attributes(*entity, true);
    attributes->SetLineFont(linePattern);
    attributes->SetLevel(values[4]);
    attributes->SetLineWeight(values[10]);
    attributes->SetName(label);
    attributes->SetNumber(values[17]);
  }
  // Runs before the colour is chosen because it may change the colour number; the base class, for
  // instance, turns 12 into 0.
  if (!entity->CheckDirectoryEntry(*this)) return false;
  {
    CEntityAttributesHolderW attributes(*entity, true);
    // An entity with neither label nor number takes its directory number, so that it can still be
    // told apart.
    if (attributes->GetName().GetLength() == 0 && attributes->GetNumber() == 0) attributes->SetNumber(sequenceNumber);
    // A colour definition is given the colour it defines. Entry 15 asks for colour -15, the same
    // number that entities using it carry, so they all share one colour entity.
    if (database_->GetEntityTypeNumber(key) == kColourDefinitionType)
      attributes->SetColourAt(0, ColourKey(-sequenceNumber));
    else if (entity->GetColourNumber() != 0)
      attributes->SetColourAt(0, ColourKey(entity->GetColourNumber()));
    else
      database_->ResetAttributeColours(database_->GetEntityTypeNumber(key), *attributes);
  }
  // The pointer counts from 1 and the range from 0, both ends included, relative to the first
  // parameter record. Pointer 5 with 3 lines gives 4 to 6, and a line count of 0 gives an empty
  // range.
  const std::int64_t firstRecord = static_cast<std::int64_t>(entity->GetParameterDataPointer()) - 1;
  parameterRanges_[key] = {firstRecord, firstRecord + entity->GetParameterLineCount() - 1};
  entity->SetSourceReference(sourceKey_);
  // Last step, so the list holds only entries that passed every check. SettlePendingMap depends on
  // this to tell real entries from mere pointers.
  created_->Append(key);
  return true;
}

bool CIGESFile::ReadDirectorySection(std::int64_t& record) {
  if (!RecordInFile(record) || SectionOf(record) != 'D') return false;
  std::int32_t ordinal = 1;
  // Looks one record ahead because entries are read in pairs.
  while (RecordInFile(record + 1) && SectionOf(record) == 'D') {
    if (SectionOf(record + 1) != 'D') {
      AddError(MessageId::DirectoryRecordFailed, ordinal);
      return false;
    }
    std::int32_t firstNumber = 0, secondNumber = 0;
    const bool numbersRead = ReadSequenceNumber(record, firstNumber) && ReadSequenceNumber(record + 1, secondNumber);
    // Entry number n carries the sequence numbers 2n - 1 and 2n, so the third entry must have 5
    // and 6. Directory pointers use the odd one.
    if (!numbersRead || firstNumber != 2 * ordinal - 1 || secondNumber != 2 * ordinal) {
      AddError(static_cast<const void*>(Record(record) + 73), MessageId::DirectorySequenceIncorrect, ordinal);
      return false;
    }
    if (!ReadDirectoryEntry(record, firstNumber)) return false;
    record += 2;
    ++ordinal;
  }
  std::int32_t number = 0;
  // The directory must be followed directly by parameter record 1. The index is left on it, and
  // Load takes it as the start of the parameter section.
  if (!RecordInFile(record) || SectionOf(record) != 'P' || !ReadSequenceNumber(record, number) || number != 1) {
    AddError(static_cast<const void*>(RecordInFile(record) ? Record(record) : ViewText() + Size()), MessageId::DirectoryEndIncorrect);
    return false;
  }
  return true;
}

// Gives a null key to each number in the map that has no created entity, so that later lookups
// through KeyOfPointer cannot return a key with nothing behind it.
void CIGESFile::SettlePendingMap() {
  // Copied into a set because the list would otherwise be searched again for each number in the
  // map.
  std::set<CEntityKey> createdKeys(created_->begin(), created_->end());
  for (auto& [number, key] : directoryMap_) {
    if (createdKeys.count(key)) continue;
    if (!key.IsNull()) {
      // A pointer to an even number or past the directory names no entity; it is dropped, not followed.
      AddWarning(static_cast<const void*>(nullptr), MessageId::DirectoryPointerDropped, number);
    }
    key = CEntityKey();
  }
}

// Works in two passes: first each entity checks its own references, then the transformation chains
// are searched for loops among the references that remain.
void CIGESFile::ResolveDirectoryPointers() {
  for (CEntityKey key : *created_) {
    CTypedDtbObjectPtrW<IGESBase> entity(database_, key, true);
    entity->ResolveDirectoryPointers();
  }
  // A transformation chain that comes back to a matrix already on it would be applied without end: the link
  // that closes the loop is cut.
  for (CEntityKey key : *created_) {
    // Starting from matrices is enough, since other entities can lead into a loop but not be part
    // of one.
    if (database_->GetEntityTypeNumber(key) != kMatrixType) continue;
    std::set<CEntityKey> seen{key};
    CEntityKey current = key;
    for (;;) {
      CTypedDtbObjectPtrW<IGESBase> matrix(database_, current, true);
      const CEntityKey next = matrix->GetTransformation();
      if (next.IsNull()) break;
      // With A to B to C and back to A, the walk from A cuts the link in C, and later walks from B
      // and C simply end there. A matrix that points to itself is cut on the first step.
      if (seen.count(next)) {
        AddWarning(static_cast<const void*>(nullptr), MessageId::TransformChainCut, matrix->GetDirectorySequenceNumber());
        matrix->SetTransformation(CEntityKey());
        break;
      }
      seen.insert(next);
      current = next;
    }
  }
}

// On failure the entities already made stay in the database until DiscardLoad is called. Parameter
// data is not read here; that is left to ReadParameterRecord, one entity at a time.
bool CIGESFile::Load(CEntityDatabase* database, EntityList& created) {
  database_ = database;
  created_ = &created;
  properties_->ResetCounts();
  std::int64_t record = 0;
  if (!ReadStartSection(record)) {
    AddError(static_cast<const void*>(RecordInFile(record) ? Record(record) : ViewText()), MessageId::StartSectionFailed);
    return false;
  }
  if (!ReadGlobalSection(record)) {
    AddError(static_cast<const void*>(RecordInFile(record) ? Record(record) : ViewText()), MessageId::GlobalSectionFailed);
    return false;
  }
  const IGESGlobalRecord& g = properties_->global;
  // Needs the system names and unit from the global section, and must come before the directory,
  // whose entries each store this key as their source.
  sourceKey_ = CreateSourceEntity(database, Path(), g.systemId, g.preprocessorVersion, UnitScale(g.unitFlag));
  made_.push_back(sourceKey_);
  const bool read = ReadDirectorySection(record);
  if (read) {
    // Set only when the whole directory was read; ReadParameterRecord takes no records while it is
    // negative.
    parameterSectionStart_ = record;
    ResolveDirectoryPointers();
  }
  SettlePendingMap();
  if (!read) {
    AddError(static_cast<const void*>(RecordInFile(record) ? Record(record) : ViewText()), MessageId::DirectorySectionFailed);
    return false;
  }
  return true;
}

// Gathers the parameter records of one entity into a cursor and lets the entity read its fields
// from it. The result tells the caller whether to go on, to give up this entity, or to stop the
// load.
int CIGESFile::ReadParameterRecord(CEntityKey key, EntityList& createdByReading, bool& allowQuestion,
                                   std::int32_t& badSequenceCount) {
  CTypedDtbObjectPtrW<IGESBase> entity(database_, key, true);
  const std::int32_t directoryNumber = entity->GetDirectorySequenceNumber();
  const bool isNull = database_->GetEntityTypeNumber(key) == 0;
  CIGESRecordPtr cursor(this, parameterDelimiter_, recordDelimiter_);
  const auto range = parameterRanges_.find(key);
  if (range != parameterRanges_.end() && parameterSectionStart_ >= 0 && range->second.first >= 0) {
    CEntityKey previous;
    for (std::int64_t index = range->second.first; index <= range->second.second; ++index) {
      const std::int64_t record = parameterSectionStart_ + index;
      // A record the directory points past the file's end: the file was cut short, and nothing after the cut
      // can be read either.
      if (!RecordInFile(record)) {
        AddError(MessageId::NoParameterRecord, directoryNumber);
        return kStopLoad;
      }
      const char* columns = Record(record);
      if (columns[72] != 'P') {
        AddError(MessageId::InvalidSectionColumn, directoryNumber, static_cast<char16_t>(static_cast<unsigned char>(columns[72])));
        return kEntityFailed;
      }
      std::int32_t number = 0;
      if (!ReadSequenceNumber(record, number)) return kStopLoad;
      // The index counts from 0 and the printed number from 1, so index 4 must carry number 5. A
      // mismatch is counted and does not fail the entity.
      if (number != index + 1) {
        // The warning is logged once for the whole file, however many numbers are wrong.
        if (allowQuestion && !questionAsked_) {
          // The kernel asks nobody: the question's default answer, Yes, goes on loading.
          questionAsked_ = true;
          allowQuestion = false;
          database_->LogLine(kWarning, LoadResourceString(MessageId::BadSequenceQuestion));
        }
        ++badSequenceCount;
      }
      if (columns[64] != ' ') AddWarning(static_cast<const void*>(columns + 64), MessageId::Column65NotBlank, directoryNumber);
      std::int32_t owner = 0;
      // A record without an owner number inherits the owner of the record before it. As previous
      // starts out null, the first record has to name its owner.
      CEntityKey ownerKey = previous;
      const bool ownerRead = ReadDirectoryInteger(columns + 64, owner);
      if (ownerRead && owner > 0) ownerKey = KeyOfPointer(owner);
      // Data that belongs to another directory entry must not be read into this one, so a wrong or
      // unreadable owner fails the entity.
      if (!ownerRead || ownerKey != key) {
        AddError(MessageId::ParameterRecordNumberIncorrect, directoryNumber);
        return kEntityFailed;
      }
      previous = ownerKey;
      // Parameter data fills columns 1 to 64 only; the columns after it hold the owner number just
      // checked.
      cursor.AppendSegment(columns, columns + 63);
    }
  }
  if (cursor.Segments().empty()) {
    // A null entity may have no parameter data, while any other class cannot be filled without it.
    if (isNull) return kParametersRead;
    AddError(MessageId::NoParameterRecord, directoryNumber);
    return kEntityFailed;
  }
  std::int32_t type = 0;
  const bool typeRead = cursor.ReadInteger(type);
  // The record begins by repeating the type number. Null entities skip the comparison, because one
  // made for a forgotten number has type 0 and would not match.
  if (!isNull && (!typeRead || type != entity->GetTypeNumber())) {
    AddError(MessageId::ParameterTypeMismatch, directoryNumber);
    return kParametersRead;
  }
  cursor.StepOverParameterDelimiter();
  return entity->ReadParameters(cursor, createdByReading) ? kParametersRead : kEntityFailed;
}

// Takes back what this file has added to the database, newest first, so the source entity that the
// others refer to goes last.
void CIGESFile::DiscardLoad() {
  if (!database_) return;
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    // Attributes written to an entity became its own; they go with it.
    const CEntityKey attributes = database_->GetAttributesKey(*it);
    // Attributes shared by a whole type must survive, as other entities may still use them. The
    // key is fetched before the entity is removed, while it can still be asked for.
    const bool ownAttributes =
        !attributes.IsNull() && attributes != database_->GetTypeAttributes(database_->GetEntityTypeNumber(*it));
    database_->RemoveEntity(*it);
    if (ownAttributes) database_->RemoveEntity(attributes);
  }
  // Emptied so that a second call finds nothing to remove.
  made_.clear();
}

// Returns 0 for a null key, without a database, or for an entity that is not an IGES one. Entries
// are numbered from 1, so 0 cannot be mistaken for a real entry.
std::int32_t CIGESFile::DirectoryNumberOf(CEntityKey key) const {
  if (!database_ || key.IsNull()) return 0;
  CDtbObjectPtrR<CEntityBase> entity(database_->AcquireEntity(key, AccessMode::Read, true));
  const auto* iges = dynamic_cast<const IGESBase*>(entity.get());
  return iges ? iges->GetDirectorySequenceNumber() : 0;
}
