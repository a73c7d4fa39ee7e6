#pragma once
// A cursor over the characters of one logical record of a text file, which may be spread over several physical
// lines (segments) of the mapped view, with the readers of characters, integers and real numbers that the
// text formats share. Each format says which characters end a field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Ids.h"

class CTextInputOutputFile;

// The physical pieces of a record, in reading order; each segment's last character is inclusive.
class CTextRecord {
public:
  struct Segment {
    const char* first;
    const char* last;
  };

  const std::vector<Segment>& Segments() const { return segments_; }

protected:
  std::vector<Segment> segments_;
};

class CTextRecordPtr : public CTextRecord {
public:
  // `file` receives the messages of the number readers; it may be null.
  explicit CTextRecordPtr(CTextInputOutputFile* file) : file_(file) {}
  virtual ~CTextRecordPtr() = default;
  CTextRecordPtr(const CTextRecordPtr&) = default;
  CTextRecordPtr& operator=(const CTextRecordPtr&) = default;

  // Advances over spaces (code 32 only).
  virtual void SkipBlanks();
  // Whether `character` ends a field in this format.
  virtual bool IsDelimiter(unsigned char character) const = 0;
  // D, E, d and e.
  virtual bool IsExponentLetter(unsigned char character) const;

  // Adds the segment [first, last] and rewinds to the start of the record. A segment with no characters
  // (last before first) adds nothing to read.
  void AppendSegment(const char* first, const char* last);
  // Moves one character on, into the next segment when this one is done; stays at the end of the record.
  void Next();

  // The character at the cursor; 0 at the end of the record (and before any segment was added).
  unsigned char Current() const { return cursor_ ? static_cast<unsigned char>(*cursor_) : 0; }
  bool AtEnd() const { return !cursor_ || cursor_ == EndMarker(); }
  // The cursor, for positioned messages of the format readers; at the end, the place just past the record.
  const char* Position() const;

  // The next character of the field; false at the end of the record or at a delimiter.
  [[nodiscard]] bool ReadChar(char& character);
  // An optionally signed decimal integer; an empty field reads 0. Adds 5034 at the end of the record, 5022
  // for a character that belongs to no number and for a value beyond the 32-bit range, and then returns false
  // with the value read so far.
  [[nodiscard]] bool ReadInteger(std::int32_t& value);
  // A real number: sign, digits, point, fraction and an exponent after D, E, d or e; an empty field reads 0.
  // Adds 5033 at the end of the record and 5023 for a stray character or a value that is not finite (such a
  // value is never stored: it reads as 0).
  [[nodiscard]] bool ReadReal(double& value);
  // The count and the 'H' in front of a Hollerith string; an empty field reads 0. Anything but digits, one
  // leading '+' and the upper-case 'H' adds 5035 at the end of the record, else 5024, and returns false.
  [[nodiscard]] bool ParseHollerithCount(std::int32_t& count);
  // A Hollerith string: its count, then exactly that many characters, across segments and over blanks and
  // delimiters; a count of 0 leaves `text` as it was. A record that ends inside the string ends the string.
  [[nodiscard]] bool ParseString(std::u16string& text);
  // A delimiter definition: a one-character Hollerith string of a printable character that cannot start a
  // number or a string; an empty field leaves `delimiter` as it was. Adds 5025 when refused.
  [[nodiscard]] bool ParseDelimiter(char& delimiter);

  // One real parameter of a statement, with the separator after it; a format whose statements have fixed
  // parameters throws its record exception on failure (this base: CTextRecordException).
  virtual double ReadParameterReal();

protected:
  CTextInputOutputFile* File() const { return file_; }

private:
  static const char* EndMarker();
  void Rewind();
  void EnterSegment(std::size_t index);
  void AddError(const char* position, MessageId messageId);

  CTextInputOutputFile* file_;
  std::size_t currentSegment_ = 0;
  const char* cursor_ = nullptr;
};
