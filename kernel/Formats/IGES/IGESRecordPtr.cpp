/*
 * Reads typed fields from a record on top of the base class's parser. Each reader lets the parser
 * take the value, throws if that fails, and then steps over one parameter delimiter, so the next
 * read starts on the next field. A record delimiter is left under the cursor, where
 * AtRecordDelimiter can find it.
 */
#include "Formats/IGES/IGESRecordPtr.h"

#include "Formats/IGES/IGESFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {
constexpr const char* kSourceFile = "IGES\\IGESRecordPtr";
}

CIGESRecordPtr::CIGESRecordPtr(CIGESFile* file, char parameterDelimiter, char recordDelimiter)
    : CTextRecordPtr(file), igesFile_(file), parameterDelimiter_(parameterDelimiter), recordDelimiter_(recordDelimiter) {}

// A zero character never counts as a delimiter, even if a delimiter is set to zero. The casts
// matter where char is signed: a delimiter above 127 would otherwise be negative and never match.
bool CIGESRecordPtr::IsDelimiter(unsigned char character) const {
  return character != 0 && (character == static_cast<unsigned char>(parameterDelimiter_) ||
                            character == static_cast<unsigned char>(recordDelimiter_));
}

void CIGESRecordPtr::StepOverParameterDelimiter() {
  if (AtParameterDelimiter()) Next();
}

std::int32_t CIGESRecordPtr::ReadInteger() {
  std::int32_t value = 0;
  if (!ReadInteger(value)) throw CIGESRecordException(kSourceFile, 125, MessageId::NoText);
  StepOverParameterDelimiter();
  return value;
}

double CIGESRecordPtr::ReadReal() {
  double value = 0.0;
  if (!ReadReal(value)) throw CIGESRecordException(kSourceFile, 149, MessageId::NoText);
  StepOverParameterDelimiter();
  return value;
}

CEntityKey CIGESRecordPtr::ReadPointer() {
  const std::int32_t number = ReadInteger();
  // The number is read even without a file, so the cursor moves on by one field either way.
  return igesFile_ ? igesFile_->KeyOfPointer(number) : CEntityKey();
}

CString CIGESRecordPtr::ReadString() {
  std::u16string text;
  if (!ParseString(text)) throw CIGESRecordException(kSourceFile, 161, MessageId::NoText);
  // Blanks may stand between the string and its delimiter; unless they are skipped, the delimiter
  // isn't under the cursor and stays unread.
  SkipBlanks();
  StepOverParameterDelimiter();
  return CString(std::move(text));
}

// Adds the rest of the cursor's segment to all later segments. Both ends are inclusive, hence the
// + 1: at position 10 of a segment 0 to 63, followed by one of 64 characters, 54 + 64 = 118 are
// left.
std::int64_t CIGESRecordPtr::CharactersLeft() const {
  if (AtEnd()) return 0;
  std::int64_t left = 0;
  bool counting = false;
  for (const Segment& segment : Segments()) {
    if (!counting && Position() >= segment.first && Position() <= segment.last) {
      counting = true;
      left += segment.last - Position() + 1;
    } else if (counting) {
      left += segment.last - segment.first + 1;
    }
  }
  return left;
}

// The limit counts what follows the count field itself, which has been read by then. With 10
// characters left and 2 per value, 6 passes (12 against 12) and 7 throws. The product is taken in
// 64 bits so that a huge count cannot wrap around and pass.
std::int32_t CIGESRecordPtr::ReadCount(std::int32_t charactersPerValue) {
  const std::int32_t count = ReadInteger();
  // Every value takes at least its delimiter, so no honest count exceeds what is left of the record.
  if (count < 0 || static_cast<std::int64_t>(count) * charactersPerValue > CharactersLeft() + charactersPerValue)
    throw CIGESRecordException(kSourceFile, 125, MessageId::NoText);
  return count;
}

// Leaves the cursor where it is. The one extra field is the last, which needs no parameter
// delimiter: 10 characters left allow 11 fields.
void CIGESRecordPtr::RequireFields(std::int64_t count) const {
  // Every field takes at least its delimiter.
  if (count < 0 || count > CharactersLeft() + 1) throw CIGESRecordException(kSourceFile, 125, MessageId::NoText);
}
