/*
 * Implements what IGES entities have in common: unpacking and checking the directory values,
 * reading the pointers that trail the parameter data, copying these items between entities and
 * storing them in the archive. The file loader first sets the raw directory values, then lets the
 * entity normalise them, and after the whole directory is read lets it validate its references.
 * Repairs are logged and loading goes on, while an unusable form number or record end throws.
 */
#include "Formats/IGES/IGESBase.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kBaseVersion = 1;
constexpr const char* kSourceFile = "IGES Geometry\\IGESBase";

// The largest value allowed for a status field, the smallest being 0, and the warning given when
// the field breaks its rule.
struct StatusField {
  std::int32_t high;
  MessageId messageId;
};
// The order must match the fields array in CheckDirectoryStatus, which uses the same index for
// both.
constexpr StatusField kStatusFields[4] = {{1, MessageId::InvalidBlankStatus},
                                         {3, MessageId::InvalidSubordinateSwitch},
                                         {6, MessageId::InvalidEntityUseFlag},
                                         {2, MessageId::InvalidHierarchy}};

}  // namespace

// Splits the eight-digit number into four two-digit fields, from left to right. For example
// 01020301 gives blank status 1, subordinate switch 2, use flag 3 and hierarchy 1.
void IGESBase::SetStatusNumber(std::int32_t status) {
  statusNumber_ = status;
  blankStatus_ = status / 1000000 % 100;
  subordinateSwitch_ = status / 10000 % 100;
  entityUseFlag_ = status / 100 % 100;
  hierarchy_ = status % 100;
}

bool IGESBase::CheckDirectoryEntry(CIGESFile&) {
  // Numbers above 8 name no predefined colour and fall back to 0, meaning none. Negative numbers
  // must stay, because they point to a colour definition entry.
  if (colourNumber_ > 8) colourNumber_ = 0;
  return true;
}

bool IGESBase::ResolveDirectoryPointers() {
  // The transformation lives in the geometry base's second reference, not in a member here, so it
  // is copied out, checked and written back.
  CEntityKey transformation = GetTransformation();
  ValidateReference(transformation, 124);
  SetTransformation(transformation);
  ValidateReference(structure_, 0);
  ValidateReference(lineFontDefinition_, 304);
  ValidateReferenceEither(view_, 410, 402);
  ValidateReference(labelDisplay_, 402);
  return true;
}

bool IGESBase::CompleteLoad(EntityList&) { return true; }

void IGESBase::ReadParameterTrailer(CIGESRecordPtr& cursor) {
  // A record that ends after the type's own fields has no trailer; the counts and lists then keep
  // their values.
  if (cursor.AtRecordDelimiter()) return;
  // Counts are checked against the record before they size a list: a negative or impossible one is refused
  // like any unreadable field.
  associativityCount_ = cursor.ReadCount();
  // Emptied first, so that reading again replaces the pointers instead of adding to them.
  associativityPointers_.clear();
  for (std::int32_t i = 0; i < associativityCount_; ++i) associativityPointers_.push_back(cursor.ReadInteger());
  propertyCount_ = cursor.ReadCount();
  propertyPointers_.clear();
  for (std::int32_t i = 0; i < propertyCount_; ++i) propertyPointers_.push_back(cursor.ReadInteger());
}

void IGESBase::CheckRecordEnd(const CIGESRecordPtr& cursor) const {
  if (!cursor.AtRecordDelimiter()) throw CIGESRecordException(kSourceFile, 69, MessageId::NoText);
}

bool IGESBase::CheckDirectoryStatus(CTextInputOutputFile& file, const char* mask) {
  std::int32_t* fields[4] = {&blankStatus_, &subordinateSwitch_, &entityUseFlag_, &hierarchy_};
  for (int i = 0; i < 4; ++i) {
    const char first = mask[2 * i];
    const char second = mask[2 * i + 1];
    std::int32_t& value = *fields[i];
    std::int32_t wanted = 0;
    bool valid = true;
    if (first == '*') {
      valid = value == 0;
    } else if (first == '?') {
      valid = value >= 0 && value <= kStatusFields[i].high;
    } else {
      // Both characters are taken as decimal digits, so "01" gives 1 and "12" gives 12.
      wanted = (first - '0') * 10 + (second - '0');
      valid = value == wanted;
    }
    if (valid) continue;
    file.AddWarning(static_cast<const void*>(nullptr), kStatusFields[i].messageId, directorySequenceNumber_, value, wanted);
    // A field that breaks a '*' or '?' rule becomes 0, since wanted is set only for a digit pair.
    // The entry itself is never failed here.
    value = wanted;
  }
  return true;
}

void IGESBase::CheckFormNumber(std::int32_t low, std::int32_t high) const {
  if (formNumber_ >= low && formNumber_ <= high) return;
  // An entity outside a database has nowhere to log, but the call below is made either way.
  if (CEntityDatabase* database = GetDatabase())
    database->LogLine(CInputOutputFile::kError,
                      FormatResourceString(MessageId::InvalidForm, directorySequenceNumber_, formNumber_));
  ThrowAtSourceLocation(kSourceFile, 208, MessageId::BadInputData);
}

void IGESBase::CorrectFormNumber(std::int32_t low, std::int32_t high, std::int32_t replacement) {
  if (formNumber_ >= low && formNumber_ <= high) return;
  if (CEntityDatabase* database = GetDatabase())
    database->LogLine(
        CInputOutputFile::kWarning,
        FormatResourceString(MessageId::InvalidFormCorrected, directorySequenceNumber_, formNumber_, replacement));
  // The replacement is stored as given and is not compared with the bounds.
  formNumber_ = replacement;
}

void IGESBase::CopyDisplayFrom(const IGESBase& other) {
  CEntityDatabase* database = GetDatabase();
  // Attributes are copied only between entities of the same database; the references and the
  // colour number below are copied in either case.
  if (database && other.GetDatabase() == database) {
    const CEntityAttributesHolderR source(other, true);
    CEntityAttributesHolderW target(*this, true);
    target->CopyFrom(*source);
  }
  SetTransformation(other.GetTransformation());
  colourNumber_ = other.colourNumber_;
  lineFontDefinition_ = other.lineFontDefinition_;
  labelDisplay_ = other.labelDisplay_;
  view_ = other.view_;
  structure_ = other.structure_;
}

void IGESBase::CopyDirectoryFrom(const IGESBase& other) {
  CopyDisplayFrom(other);
  parameterDataPointer_ = other.parameterDataPointer_;
  parameterLineCount_ = other.parameterLineCount_;
  directorySequenceNumber_ = other.directorySequenceNumber_;
  // Goes through the setter so that the four status fields are derived again from the packed
  // number.
  SetStatusNumber(other.statusNumber_);
  formNumber_ = other.formNumber_;
}

bool IGESBase::IsSelectable(bool includeBlanked, bool includeDependent) const {
  // Switch values 0 and 2 count as independent. An entity with 1 or 3 is selectable only when the
  // caller includes dependent ones.
  if (!includeDependent && subordinateSwitch_ != 0 && subordinateSwitch_ != 2) return false;
  if (!includeBlanked && blankStatus_ != 0) return false;
  return true;
}

void IGESBase::ReadAfterVersion(EntityArchive& archive, std::int32_t version) {
  // Only version 1 is accepted; any other number is refused before a field is read.
  if (version != kBaseVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  RecordFields fields(archive, false, RecordLists::Grown);
  fields.GeometryBase(*this);
  BaseFields(fields);
}

void IGESBase::Fields(RecordFields& fields) {
  CRecordGeometry::Fields(fields);
  BaseFields(fields);
}

// The order of these calls is the layout of the archive record, and Fields and ReadAfterVersion
// both rely on it. Moving, adding or dropping an item makes existing records unreadable unless the
// version changes too.
void IGESBase::BaseFields(RecordFields& fields) {
  fields.Int(associativityCount_);
  fields.Ints(associativityPointers_);
  fields.Int(propertyCount_);
  fields.Ints(propertyPointers_);
  // Pointers are listed so that one loop can handle the plain integers; their order here is their
  // order in the record.
  for (std::int32_t* value : {&formNumber_, &statusNumber_, &blankStatus_, &subordinateSwitch_, &entityUseFlag_,
                              &hierarchy_, &parameterDataPointer_, &parameterLineCount_, &directorySequenceNumber_,
                              &colourNumber_})
    fields.Int(*value);
  fields.Ref(lineFontDefinition_);
  fields.Ref(labelDisplay_);
  fields.Ref(view_);
  fields.Ref(structure_);
}
