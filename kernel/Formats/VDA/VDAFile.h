#pragma once
// Reads a VDA-FS file (80-column card images) in two passes: Load makes one entity per statement and keeps
// the statement's parameter text as spans into the mapped view; InputEntity then lets each entity read its
// parameters. The reader must live until the second pass is over.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/VDA/VDAFileProperties.h"
#include "Formats/VDA/VDARecordPtr.h"

class CEntityDatabase;

class CVDAFile : public CTextInputOutputFile {
public:
  static constexpr int kCardColumns = 80;
  static constexpr int kStatementColumns = 72;
  static constexpr int kMaximumStatementNameLength = 8;

  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CVDAFile(const CString& path);
  ~CVDAFile() override = default;

  // A valid HEADER statement first; fills the header lines of the properties.
  bool IsVDAFile();
  // First pass: appends the key of every entity created, in statement order, to `keys`.
  bool Load(CEntityDatabase* database, EntityList& keys);
  // Second pass for one key; exceptions of the entity's reading reach the caller.
  bool InputEntity(CEntityKey key, CEntityDatabase* database, EntityList& created);

  // The key of the first statement of that name, 0 when there is none.
  CEntityKey FindStatement(const CString& name) const;

  // The caller owns the properties from now on.
  std::unique_ptr<VDAFileProperties> TakeProperties() { return std::move(properties_); }
  const VDAFileProperties* Properties() const { return properties_.get(); }

private:
  void ResetScan();
  std::size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  int Column() const { return static_cast<int>(pos_ - cardStart_) + 1; }
  unsigned char At(std::size_t index) const { return index < size_ ? static_cast<unsigned char>(data_[index]) : 0; }
  const char* PointerAt(std::size_t index) const { return data_ + (index < size_ ? index : size_); }
  bool IsCommentCard() const;

  void SkipToCard();
  void NextCard();
  void CheckSequenceNumber();
  bool ReadStatementName();
  bool SkipAssignmentMark(char mark);
  bool ReadKeyword();
  bool ReadStatementHead(bool withSlash);
  bool IsContinued(std::size_t spanStart) const;
  void PassComments();

  bool ReadHeader();
  bool ReadStatements(CEntityDatabase* database, EntityList& keys);
  bool ReadElement(CEntityDatabase* database, EntityList& keys);
  bool ReadTrailer();

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::size_t cardStart_ = 0;
  std::int64_t lastSequenceNumber_ = -1;
  std::int32_t keywordType_ = 0;
  CString statementName_;
  std::unique_ptr<VDAFileProperties> properties_;
  std::map<CString, CEntityKey> names_;
  std::map<CEntityKey, std::shared_ptr<CVDARecordPtr>> records_;
};
