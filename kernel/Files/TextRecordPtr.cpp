#include "Files/TextRecordPtr.h"

#include <cmath>
#include <limits>

#include "Files/TextInputOutputFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

bool IsDigit(unsigned char character) { return character >= '0' && character <= '9'; }
bool IsSign(unsigned char character) { return character == '-' || character == '+'; }

// Ten to a whole power; 0 for powers too small to matter and infinity for those too large.
double PowerOfTen(std::int64_t exponent) {
  if (exponent > 400) return std::numeric_limits<double>::infinity();
  if (exponent < -400) return 0.0;
  return std::pow(10.0, static_cast<double>(exponent));
}

}  // namespace

const char* CTextRecordPtr::EndMarker() {
  static const char endMarker[1] = {0};
  return endMarker;
}

void CTextRecordPtr::SkipBlanks() {
  while (Current() == ' ') Next();
}

bool CTextRecordPtr::IsExponentLetter(unsigned char character) const {
  return character == 'D' || character == 'E' || character == 'd' || character == 'e';
}

void CTextRecordPtr::AppendSegment(const char* first, const char* last) {
  if (first && last && first <= last) segments_.push_back({first, last});
  Rewind();
}

void CTextRecordPtr::Rewind() { EnterSegment(0); }

void CTextRecordPtr::EnterSegment(std::size_t index) {
  currentSegment_ = index;
  cursor_ = index < segments_.size() ? segments_[index].first : EndMarker();
}

void CTextRecordPtr::Next() {
  if (AtEnd()) return;
  if (cursor_ == segments_[currentSegment_].last)
    EnterSegment(currentSegment_ + 1);
  else
    ++cursor_;
}

const char* CTextRecordPtr::Position() const {
  if (!AtEnd()) return cursor_;
  return segments_.empty() ? nullptr : segments_.back().last + 1;
}

void CTextRecordPtr::AddError(const char* position, MessageId messageId) {
  if (file_) file_->AddError(static_cast<const void*>(position), messageId);
}

bool CTextRecordPtr::ReadChar(char& character) {
  SkipBlanks();
  if (AtEnd() || IsDelimiter(Current())) return false;
  character = static_cast<char>(Current());
  Next();
  return true;
}

bool CTextRecordPtr::ReadInteger(std::int32_t& value) {
  SkipBlanks();
  value = 0;
  std::int64_t magnitude = 0;
  unsigned char sign = 0;
  bool failed = false;
  if (IsDelimiter(Current())) return true;
  while (!failed) {
    const unsigned char character = Current();
    if (IsDigit(character)) {
      magnitude = magnitude * 10 + (character - '0');
      // The most negative value has one more unit than the most positive one.
      const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (sign == '-' ? 1 : 0);
      if (magnitude > limit) {
        magnitude /= 10;
        AddError(Position(), MessageId::InvalidCharacterInInteger);
        failed = true;
      }
    } else if (IsSign(character) && sign == 0 && magnitude == 0) {
      sign = character;
    } else if (AtEnd()) {
      AddError(Position(), MessageId::EndOfRecordInInteger);
      failed = true;
    } else {
      SkipBlanks();
      if (IsDelimiter(Current())) break;
      AddError(Position(), MessageId::InvalidCharacterInInteger);
      failed = true;
    }
    Next();
    if (IsDelimiter(Current())) break;
  }
  value = static_cast<std::int32_t>(sign == '-' ? -magnitude : magnitude);
  return !failed;
}

bool CTextRecordPtr::ReadReal(double& value) {
  SkipBlanks();
  const char* start = Position();
  double integerPart = 0.0;
  unsigned char sign = 0;
  bool failed = false;
  if (!IsDelimiter(Current())) {
    while (!failed) {
      const unsigned char character = Current();
      if (IsDigit(character)) {
        integerPart = integerPart * 10.0 + (character - '0');
      } else if (character == '.') {
        break;
      } else if (IsSign(character) && sign == 0 && integerPart == 0.0) {
        sign = character;
      } else if (IsExponentLetter(character)) {
        break;
      } else if (AtEnd()) {
        AddError(Position(), MessageId::EndOfRecordInReal);
        failed = true;
      } else {
        SkipBlanks();
        if (IsDelimiter(Current())) break;
        AddError(Position(), MessageId::InvalidCharacterInReal);
        failed = true;
      }
      Next();
      if (IsDelimiter(Current())) break;
    }
  }
  if (sign == '-') integerPart = -integerPart;
  if (failed) {
    value = integerPart;
    return false;
  }

  double fraction = 0.0;
  std::int64_t places = 0;
  if (Current() == '.') Next();
  while (!IsDelimiter(Current())) {
    const unsigned char character = Current();
    if (IsDigit(character)) {
      fraction = fraction * 10.0 + (character - '0');
      ++places;
    } else if (IsExponentLetter(character)) {
      break;
    } else {
      AddError(Position(), MessageId::InvalidCharacterInReal);
      failed = true;
      break;
    }
    Next();
  }
  fraction /= PowerOfTen(places);
  if (sign == '-') fraction = -fraction;
  double result = integerPart + fraction;

  if (!failed && IsExponentLetter(Current())) {
    Next();
    std::int32_t exponent = 0;
    if (!ReadInteger(exponent)) {
      value = result;
      return false;
    }
    // A zero mantissa stays zero whatever the exponent.
    if (result != 0.0) result *= PowerOfTen(exponent);
  }
  if (!failed && !std::isfinite(result)) {
    // Digits beyond the range of a double: the number is refused rather than passed on as infinity.
    AddError(start, MessageId::InvalidCharacterInReal);
    value = 0.0;
    return false;
  }
  value = result;
  return !failed;
}

bool CTextRecordPtr::ParseHollerithCount(std::int32_t& count) {
  SkipBlanks();
  count = 0;
  if (IsDelimiter(Current())) return true;
  bool signSeen = false;
  for (;;) {
    const unsigned char character = Current();
    if (IsDigit(character)) {
      count = count * 10 + (character - '0');
      // A longer string than any record holds is refused before it can overflow.
      if (count > 99999999) {
        AddError(Position(), MessageId::InvalidCharacterInStringLength);
        return false;
      }
    } else if (character == '+' && !signSeen && count == 0) {
      signSeen = true;
    } else if (character == 'H' && !AtEnd()) {
      Next();
      return true;
    } else {
      // Digits that run into a delimiter without the 'H' name no string at all.
      AddError(Position(), AtEnd() ? MessageId::EndOfRecordInString : MessageId::InvalidCharacterInStringLength);
      return false;
    }
    Next();
  }
}

bool CTextRecordPtr::ParseString(std::u16string& text) {
  std::int32_t count = 0;
  if (!ParseHollerithCount(count)) return false;
  if (count <= 0) return true;
  std::u16string read;
  for (std::int32_t i = 0; i < count && !AtEnd(); ++i) {
    read.push_back(static_cast<char16_t>(Current()));
    Next();
  }
  text = std::move(read);
  return true;
}

bool CTextRecordPtr::ParseDelimiter(char& delimiter) {
  std::int32_t count = 0;
  if (!ParseHollerithCount(count) || count > 1) {
    AddError(Position(), MessageId::InvalidDelimiter);
    return false;
  }
  if (count == 0) return true;
  const unsigned char character = Current();
  const bool printable = !AtEnd() && character >= 33 && character <= 126;
  const bool startsNumberOrString =
      IsDigit(character) || IsSign(character) || character == '.' || character == 'D' || character == 'E' ||
      character == 'H';
  if (!printable || startsNumberOrString) {
    AddError(Position(), MessageId::InvalidDelimiter);
    return false;
  }
  delimiter = static_cast<char>(character);
  Next();
  return true;
}

double CTextRecordPtr::ReadParameterReal() {
  double value = 0.0;
  if (!ReadReal(value)) throw CTextRecordException("Files\\TextRecordPtr", __LINE__, MessageId::NoText);
  SkipBlanks();
  if (Current() == ',') Next();
  return value;
}
