/*
 * Reads typed values off a statement's text and turns malformed ones into CVDARecordException. A
 * read skips blanks, takes its value and then passes one separator, which leaves the cursor at the
 * next field. Messages are posted only when there is a reader; the throw happens either way.
 */
#include "Formats/VDA/VDARecordPtr.h"

#include "Runtime/Exceptions.h"
#include "Formats/VDA/VDAFile.h"
#include "Runtime/Ids.h"

namespace {
constexpr const char* kSourceFile = "VDA\\VDARecordPtr";
}  // namespace

CVDARecordPtr::CVDARecordPtr(CVDAFile* reader) : CTextRecordPtr(reader), reader_(reader) {}

bool CVDARecordPtr::IsDelimiter(unsigned char character) const {
  return character == 0 || character == ' ' || character == ',';
}

void CVDARecordPtr::Fail(int line) const { throw CVDARecordException(kSourceFile, line, MessageId::NoText); }

// Takes one comma at most: after the 1 of "1,,2" the second comma stays and marks an empty field.
void CVDARecordPtr::PassSeparator() {
  SkipBlanks();
  if (!AtEnd() && Current() == ',') Next();
}

std::int32_t CVDARecordPtr::ReadInt() {
  std::int32_t value = 0;
  // A value the text has no room for is a truncated statement, not an empty field.
  SkipBlanks();
  if (AtEnd()) {
    if (reader_) reader_->AddError(Position(), MessageId::EndOfRecordInInteger);
    Fail(__LINE__);
  }
  if (!ReadInteger(value)) Fail(__LINE__);
  PassSeparator();
  return value;
}

double CVDARecordPtr::ReadReal() {
  double value = 0.0;
  SkipBlanks();
  if (AtEnd()) {
    if (reader_) reader_->AddError(Position(), MessageId::EndOfRecordInReal);
    Fail(__LINE__);
  }
  // Qualified because this class's own ReadReal hides the base function of that name.
  if (!CTextRecordPtr::ReadReal(value)) Fail(__LINE__);
  PassSeparator();
  return value;
}

// Segment ends are inclusive, hence the + 1. With the cursor on the third of 5 characters and a
// further segment of 10, the result is 3 + 10 = 13.
std::size_t CVDARecordPtr::Remaining() const {
  if (AtEnd()) return 0;
  std::size_t count = 0;
  bool inCurrent = false;
  for (const Segment& segment : Segments()) {
    if (!inCurrent && Position() >= segment.first && Position() <= segment.last) {
      inCurrent = true;
      count += static_cast<std::size_t>(segment.last - Position()) + 1;
    } else if (inCurrent) {
      count += static_cast<std::size_t>(segment.last - segment.first) + 1;
    }
  }
  return count;
}

std::int32_t CVDARecordPtr::ReadCount(std::int64_t valuesPerItem) {
  SkipBlanks();
  // Kept for the message, since ReadInt moves the cursor past the value and its separator.
  const char* at = Position();
  const std::int32_t count = ReadInt();
  if (count < 0) {
    if (reader_) reader_->AddError(at, MessageId::InvalidCharacterInInteger);
    Fail(__LINE__);
  }
  // Widened before multiplying, so that a large count cannot wrap in 32 bits and pass the check.
  CheckValuesPresent(static_cast<std::int64_t>(count) * valuesPerItem);
  return count;
}

void CVDARecordPtr::CheckValuesPresent(std::int64_t values) {
  // Every value takes at least one character: a digit, or the comma of an empty field.
  if (values <= static_cast<std::int64_t>(Remaining())) return;
  if (reader_) reader_->AddError(Position(), MessageId::EndOfRecordInInteger);
  Fail(__LINE__);
}

CString CVDARecordPtr::ReadName() {
  SkipBlanks();
  if (AtEnd()) Fail(__LINE__);
  const char* at = Position();
  std::string bytes;
  // An '=' ends the name but is not consumed, as PassSeparator passes only blanks and a comma.
  while (!IsDelimiter(Current()) && Current() != '=') {
    const unsigned char character = Current();
    if (character < 32 || character == 127) Fail(__LINE__);
    bytes.push_back(static_cast<char>(character));
    Next();
  }
  const CString name = CString::FromWindows1252(bytes);
  if (name.GetLength() > kMaximumNameLength) {
    if (reader_) reader_->AddError(at, MessageId::VdaNameTooLong, name, kMaximumNameLength);
    Fail(__LINE__);
  }
  PassSeparator();
  return name;
}

CEntityKey CVDARecordPtr::ReadReference() {
  const CString name = ReadName();
  return reader_ ? reader_->FindStatement(name) : CEntityKey();
}
