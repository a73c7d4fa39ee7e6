#pragma once
// The base of every IGES entity class: what each entity carries from its directory entry and from the common
// trailer of its parameter data, the checks that normalise that data on loading, and its archive record. The
// loader calls, per entity: CheckDirectoryEntry, ResolveDirectoryPointers (once the directory is complete),
// ReadParameters, and CompleteLoad once every parameter record is read.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Formats/Common/RecordGeometry.h"

class CIGESFile;
class CIGESRecordPtr;
class CTextInputOutputFile;

// Its record's lists grow as they are read.
class IGESBase : public CRecordGeometry {
public:
  explicit IGESBase(std::int32_t typeNumber) : CRecordGeometry(typeNumber, RecordLists::Grown) {}
  ~IGESBase() override = default;

  // The rest of the base record once its version has been read.
  void ReadAfterVersion(EntityArchive& archive, std::int32_t version);

  // Clears what the type does not use and repairs out-of-rule values with warnings; false fails the entry.
  virtual bool CheckDirectoryEntry(CIGESFile& file);
  // Drops directory references that name no entity of an allowed type.
  virtual bool ResolveDirectoryPointers();
  // Reads the type's fields from the cursor, which stands after the type number; appends the keys of
  // entities it creates. False (or a throw) leaves the entity out of the load.
  virtual bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) = 0;
  // After all parameter data is read; may create entities and append them. False stops the load.
  virtual bool CompleteLoad(EntityList& created);

  // The associativity and property pointers after the type's own fields, when there are any.
  void ReadParameterTrailer(CIGESRecordPtr& cursor);
  // Throws unless the cursor stands on the record delimiter.
  void CheckRecordEnd(const CIGESRecordPtr& cursor) const;
  // Two mask characters per status field: '*' must be 0, '?' within its range, a digit pair that value.
  bool CheckDirectoryStatus(CTextInputOutputFile& file, const char* mask);
  // A form outside [low, high] is an error that fails the entity.
  void CheckFormNumber(std::int32_t low, std::int32_t high) const;
  // A form outside [low, high] is replaced with a warning.
  void CorrectFormNumber(std::int32_t low, std::int32_t high, std::int32_t replacement);
  void CopyDirectoryFrom(const IGESBase& other);
  void CopyDisplayFrom(const IGESBase& other);
  bool IsSelectable(bool includeBlanked, bool includeDependent) const;

  void SetStatusNumber(std::int32_t status);
  std::int32_t GetStatusNumber() const { return statusNumber_; }
  std::int32_t GetBlankStatus() const { return blankStatus_; }
  std::int32_t GetSubordinateSwitch() const { return subordinateSwitch_; }
  std::int32_t GetEntityUseFlag() const { return entityUseFlag_; }
  std::int32_t GetHierarchy() const { return hierarchy_; }

  std::int32_t GetFormNumber() const { return formNumber_; }
  void SetFormNumber(std::int32_t form) { formNumber_ = form; }
  std::int32_t GetParameterDataPointer() const { return parameterDataPointer_; }
  void SetParameterDataPointer(std::int32_t pointer) { parameterDataPointer_ = pointer; }
  std::int32_t GetParameterLineCount() const { return parameterLineCount_; }
  void SetParameterLineCount(std::int32_t count) { parameterLineCount_ = count; }
  std::int32_t GetDirectorySequenceNumber() const { return directorySequenceNumber_; }
  void SetDirectorySequenceNumber(std::int32_t number) { directorySequenceNumber_ = number; }
  std::int32_t GetColourNumber() const { return colourNumber_; }
  void SetColourNumber(std::int32_t colour) { colourNumber_ = colour; }

  CEntityKey GetLineFontDefinition() const { return lineFontDefinition_; }
  void SetLineFontDefinition(CEntityKey key) { lineFontDefinition_ = key; }
  CEntityKey GetLabelDisplay() const { return labelDisplay_; }
  void SetLabelDisplay(CEntityKey key) { labelDisplay_ = key; }
  CEntityKey GetView() const { return view_; }
  void SetView(CEntityKey key) { view_ = key; }
  CEntityKey GetStructure() const { return structure_; }
  void SetStructure(CEntityKey key) { structure_ = key; }
  CEntityKey GetTransformation() const { return GetSecondReference(); }
  void SetTransformation(CEntityKey key) { SetSecondReference(key); }

  const std::vector<std::int32_t>& GetAssociativityPointers() const { return associativityPointers_; }
  const std::vector<std::int32_t>& GetPropertyPointers() const { return propertyPointers_; }

protected:
  void Fields(RecordFields& fields) override;

private:
  // The directory and trailer items of the base record, after its geometry base part.
  void BaseFields(RecordFields& fields);

  std::int32_t associativityCount_ = 0;
  std::vector<std::int32_t> associativityPointers_;
  std::int32_t propertyCount_ = 0;
  std::vector<std::int32_t> propertyPointers_;
  std::int32_t formNumber_ = 0;
  std::int32_t statusNumber_ = 0;
  std::int32_t blankStatus_ = 0;
  std::int32_t subordinateSwitch_ = 0;
  std::int32_t entityUseFlag_ = 0;
  std::int32_t hierarchy_ = 0;
  std::int32_t parameterDataPointer_ = 0;
  std::int32_t parameterLineCount_ = 0;
  std::int32_t directorySequenceNumber_ = 0;
  std::int32_t colourNumber_ = 0;
  CEntityKey lineFontDefinition_;
  CEntityKey labelDisplay_;
  CEntityKey view_;
  CEntityKey structure_;
};
