#pragma once
// The cursor through the parameters of one VDA-FS statement: its text runs across the statement's cards as
// one text. Values are separated by blanks, by one comma, or both; a malformed value is posted to the
// reader's messages and thrown as CVDARecordException, so an entity keeps what it had read before it.

#include <cstddef>
#include <cstdint>

#include "Database/EntityKey.h"
#include "Files/TextRecordPtr.h"
#include "Runtime/KString.h"

class CVDAFile;

class CVDARecordPtr : public CTextRecordPtr {
public:
  // The longest name a statement may be referred to by.
  static constexpr int kMaximumNameLength = 8;

  // `reader` receives the messages and resolves names; it may be null (then every name reads as key 0).
  explicit CVDARecordPtr(CVDAFile* reader);

  // End of record, blank and comma.
  bool IsDelimiter(unsigned char character) const override;

  std::int32_t ReadInt();
  double ReadReal();
  double ReadParameterReal() override { return ReadReal(); }
  // A count of items that each take at least `valuesPerItem` values: refused (5022) when negative, and as
  // an end of record (5034) when the text left cannot hold that many values, before anything is sized by it.
  std::int32_t ReadCount(std::int64_t valuesPerItem);
  // Up to a delimiter or '='. A control character, or a name longer than any statement may be referred to
  // by (5304), refuses the statement.
  CString ReadName();
  // The key of the first statement of that name; 0 when there is none.
  CEntityKey ReadReference();

  // Refuses, as an end of record (5034), a statement that announces more values than its text can hold.
  void CheckValuesPresent(std::int64_t values);
  // Characters from the cursor to the end of the record.
  std::size_t Remaining() const;

private:
  // After a value: blanks and at most one comma.
  void PassSeparator();
  [[noreturn]] void Fail(int line) const;

  CVDAFile* reader_;
};
