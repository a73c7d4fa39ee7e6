#pragma once
// Reads IGES files in the fixed 80-column ASCII form: recognition, the start, global and directory sections,
// and the parameter records of one entity at a time. Records are addressed by stride arithmetic in the mapped
// view; every pointer of the directory section becomes a key as soon as it is read, so the section is read
// in one pass.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "Database/Lists.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/IGES/IGESFileProperties.h"
#include "Templates/EntityKey.h"

class CEntityDatabase;
class CIGESRecordPtr;
class IGESBase;

class CIGESFile : public CTextInputOutputFile {
public:
  enum ParameterOutcome { kParametersRead = 0, kEntityFailed = 1, kStopLoad = 2 };

  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CIGESFile(const CString& path);
  ~CIGESFile() override = default;

  // Looks only; also measures the line end. Must come before any section is read.
  bool IsIGESFile();
  // The record index moves past the section read.
  bool ReadStartSection(std::int64_t& record);
  bool ReadGlobalSection(std::int64_t& record);
  bool ReadDirectorySection(std::int64_t& record);

  // Start, global and directory sections; the entities of the directory go to `created` in directory order.
  bool Load(CEntityDatabase* database, EntityList& created);
  // One entity's parameter data. `allowQuestion` is cleared once the bad-sequence question has been put.
  int ReadParameterRecord(CEntityKey key, EntityList& createdByReading, bool& allowQuestion,
                          std::int32_t& badSequenceCount);
  // Takes every entity this load made out of the database again, so that a failed load leaves nothing behind.
  void DiscardLoad();

  // The key of a directory sequence number, reserved when the number is new.
  CEntityKey KeyForDirectoryPointer(std::int32_t number);
  // The key of a directory sequence number as a parameter pointer reads it: null when it names no entity.
  CEntityKey KeyOfPointer(std::int32_t number);
  // The colour entity of an IGES colour number; null for 0.
  CEntityKey ColourKey(std::int32_t colourNumber);
  // Millimetres per unit of a global unit flag.
  static float UnitScale(std::int32_t unitFlag);

  // The directory sequence number of a loaded entity; 0 when none is known.
  std::int32_t DirectoryNumberOf(CEntityKey key) const;
  std::int64_t Stride() const { return stride_; }
  CEntityKey SourceKey() const { return sourceKey_; }
  IGESFileProperties* Properties() const { return properties_.get(); }
  std::unique_ptr<IGESFileProperties> TakeProperties() { return std::move(properties_); }
  char ParameterDelimiter() const { return parameterDelimiter_; }
  char RecordDelimiter() const { return recordDelimiter_; }

private:
  const char* Record(std::int64_t index) const;
  bool RecordInFile(std::int64_t index) const;
  char SectionOf(std::int64_t index) const;
  // Columns 74-80; false (after 5009) for a character other than digits and blanks.
  bool ReadSequenceNumber(std::int64_t index, std::int32_t& number);
  // An eight-column directory field.
  bool ReadDirectoryInteger(const char* field, std::int32_t& value);
  bool ReadDirectoryEntry(std::int64_t record, std::int32_t sequenceNumber);
  void ResolveDirectoryPointers();
  void SettlePendingMap();

  std::int64_t stride_ = 0;
  std::unique_ptr<IGESFileProperties> properties_;
  char parameterDelimiter_ = ',';
  char recordDelimiter_ = ';';
  std::int64_t parameterSectionStart_ = -1;
  std::map<std::int32_t, CEntityKey> directoryMap_;
  std::map<CEntityKey, std::pair<std::int64_t, std::int64_t>> parameterRanges_;
  std::map<std::int32_t, CEntityKey> predefinedColours_;
  std::map<CEntityKey, CEntityKey> customColours_;
  CEntityKey sourceKey_;
  CEntityDatabase* database_ = nullptr;
  EntityList* created_ = nullptr;
  // Everything this load put into the database, for DiscardLoad.
  std::vector<CEntityKey> made_;
  bool questionAsked_ = false;
};
