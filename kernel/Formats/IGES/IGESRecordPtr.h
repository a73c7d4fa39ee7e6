#pragma once
// The cursor over the parameter data of one IGES entity (or the global section): fields end at the file's
// parameter or record delimiter, and the typed readers throw CIGESRecordException once the parser has
// reported why a field cannot be read, so an entity's reading code is a straight run of reads.

#include <cstdint>

#include "Files/TextRecordPtr.h"
#include "Runtime/KString.h"
#include "Templates/EntityKey.h"

class CIGESFile;

class CIGESRecordPtr : public CTextRecordPtr {
public:
  // `file` receives the parser's messages and resolves pointers; it may be null (pointers then read null).
  CIGESRecordPtr(CIGESFile* file, char parameterDelimiter = ',', char recordDelimiter = ';');

  bool IsDelimiter(unsigned char character) const override;
  char ParameterDelimiter() const { return parameterDelimiter_; }
  char RecordDelimiter() const { return recordDelimiter_; }
  void SetParameterDelimiter(char delimiter) { parameterDelimiter_ = delimiter; }
  void SetRecordDelimiter(char delimiter) { recordDelimiter_ = delimiter; }
  bool AtRecordDelimiter() const { return !AtEnd() && Current() == static_cast<unsigned char>(recordDelimiter_); }
  bool AtParameterDelimiter() const {
    return !AtEnd() && Current() == static_cast<unsigned char>(parameterDelimiter_);
  }
  // Steps over one parameter delimiter, never over the record delimiter.
  void StepOverParameterDelimiter();

  using CTextRecordPtr::ReadInteger;
  using CTextRecordPtr::ReadReal;
  std::int32_t ReadInteger();
  bool ReadLogical() { return ReadInteger() != 0; }
  double ReadReal();
  // The key that the directory sequence number in the field names; the null key for 0, negative numbers and
  // numbers without an entity.
  CEntityKey ReadPointer();
  CString ReadString();
  // A count that sizes a list: refused (thrown as an unreadable field) when negative or larger than the
  // characters left in the record could hold, each value taking at least `charactersPerValue` characters.
  std::int32_t ReadCount(std::int32_t charactersPerValue = 1);

  // The file whose directory the pointers name; null for a cursor without one.
  CIGESFile* File() const { return igesFile_; }

  // Refuses (thrown as an unreadable field) a number of fields the rest of the record cannot hold.
  void RequireFields(std::int64_t count) const;
  // Characters left from the cursor to the end of the record.
  std::int64_t CharactersLeft() const;

private:
  CIGESFile* igesFile_;
  char parameterDelimiter_;
  char recordDelimiter_;
};
