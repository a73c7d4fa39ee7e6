/*
 * Converts numbers to UTF-16 text and back, with the decimal separator given by the caller or the
 * process and not by the host's locale. The real-number formatters all end in FixedPointText,
 * which takes digits from snprintf and rebuilds them; the distance and scientific forms only scale
 * the value first. In the other direction ParseRealPrefix marks the sign, digits and exponent, and
 * DigitsToValue converts them in one step. The other real parsers differ in what they accept
 * around the place where ParseRealPrefix stopped. ParseIntStrict works on its own, with integer
 * arithmetic.
 */
#include "Runtime/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

#include "Runtime/LengthUnits.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/TextFormat.h"

namespace {

// The digits of |value| with `decimals` fraction digits, in the C locale's form "123.456" (no point for 0
// decimals). snprintf is locale-dependent only in its decimal point, which is replaced below anyway.
std::string FixedDigits(double magnitude, int decimals) {
  char small[80];
  const int length = std::snprintf(small, sizeof small, "%.*f", decimals, magnitude);
  if (length < 0) return std::string();
  // The length from snprintf leaves out the terminator, so a length of 80 or more means the text
  // was cut. Large doubles get here: the greatest has 309 integer digits.
  if (length < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(length));
  std::string big(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, magnitude);
  // The extra character was room for the terminator that snprintf writes; it must not stay in the
  // string as a digit.
  big.resize(static_cast<std::size_t>(length));
  return big;
}

// Works on the absolute value and adds the sign itself. An empty result means the value is not
// finite or the digits could not be produced; a finite value otherwise gives at least one digit.
std::u16string FixedPointText(double value, int decimals, bool forcePlus, std::u16string_view separator,
                              bool stripZeros, bool keepSeparator) {
  if (!std::isfinite(value)) return std::u16string();
  if (decimals < 0) decimals = 0;
  const std::string digits = FixedDigits(std::fabs(value), decimals);
  if (digits.empty()) return std::u16string();

  std::u16string text;
  text.reserve(digits.size() + separator.size() + 1);
  if (value < 0) text += u'-';
  else if (forcePlus) text += u'+';
  // The integer digits (at least "0"), the separator, then every fraction digit.
  std::size_t i = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) text += static_cast<char16_t>(digits[i]);
  text += separator;
  const std::size_t fractionStart = text.size();
  // The first step skips the one-character decimal point, whatever it is. With 0 decimals there is
  // no point; the index is then already at the end and the loop does not run.
  for (++i; i < digits.size(); ++i) text += static_cast<char16_t>(digits[i]);

  // With 0 decimals the separator was still appended, so this branch also removes it unless it is
  // to be kept. With stripping, 2.50 becomes "2.5" and 3.00 becomes "3", or "3." when the
  // separator is kept.
  if (stripZeros || (decimals == 0 && !keepSeparator)) {
    // Only fraction zeros go: the separator protects the integer digits, so 100 stays "100".
    while (text.size() > fractionStart && text.back() == u'0') text.pop_back();
    if (!keepSeparator && text.size() == fractionStart) text.resize(fractionStart - separator.size());
  }
  // A small negative value can round to zero: -0.4 with 0 decimals gives "-0", which becomes "0".
  // Only this exact text is changed.
  if (!forcePlus && text == u"-0") text.erase(0, 1);
  return text;
}

}  // namespace

int FormatFixedPoint(char16_t* buffer, std::size_t bufferSize, double value, int decimals, bool forcePlus,
                     std::u16string_view separator, bool stripZeros, bool keepSeparator) {
  if (!buffer || bufferSize == 0) return -1;
  const std::u16string text = FixedPointText(value, decimals, forcePlus, separator, stripZeros, keepSeparator);
  // Equality fails too, because the terminator needs a place: a text of 5 units needs a buffer of
  // 6.
  if (text.empty() || text.size() >= bufferSize) {
    buffer[0] = u'\0';
    return -1;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return static_cast<int>(text.size());
}

CString FormatReal(double value, int decimals, bool forcePlus, std::u16string_view separator, bool stripZeros,
                   bool keepSeparator) {
  return CString(FixedPointText(value, decimals, forcePlus, separator, stripZeros, keepSeparator));
}

CString FormatFloat(float value, int decimals, bool forcePlus, std::u16string_view separator, bool stripZeros,
                    bool keepSeparator) {
  return FormatReal(static_cast<double>(value), decimals, forcePlus, separator, stripZeros, keepSeparator);
}

CString FormatDistance(double millimetres, int decimals, bool forcePlus, std::u16string_view separator,
                       bool stripZeros, bool keepSeparator) {
  return FormatReal(millimetres / GetLengthUnitScale(), decimals, forcePlus, separator, stripZeros,
                    keepSeparator);
}

CString FormatFloatDistance(float millimetres, int decimals, bool forcePlus, std::u16string_view separator,
                            bool stripZeros, bool keepSeparator) {
  return FormatFloat(millimetres / GetLengthUnitScale(), decimals, forcePlus, separator, stripZeros,
                     keepSeparator);
}

const char16_t* FormatRealInto(CString& text, double value, int decimals, bool forcePlus,
                               std::u16string_view separator, bool stripZeros, bool keepSeparator) {
  text = FormatReal(value, decimals, forcePlus, separator, stripZeros, keepSeparator);
  return text.c_str();
}

CString FormatScientific(double value, int decimals, bool forcePlus, std::u16string_view separator,
                         bool stripZeros, bool keepSeparator) {
  if (!std::isfinite(value)) return CString();
  int exponent = 0;
  double mantissa = 0.0;
  // Zero keeps mantissa 0 and exponent 0, since its logarithm would be minus infinity.
  if (value != 0.0) {
    const double magnitude = std::fabs(value);
    const double power = std::log10(magnitude);
    if (magnitude < 1.0) {
      // Below 1 the logarithm is negative and must be rounded down to leave one non-zero digit
      // before the separator: 0.00123 has logarithm -2.91, so the exponent is -3 and the mantissa
      // 1.23. Truncation would give -2 and 0.123.
      exponent = static_cast<int>(std::floor(power));
      mantissa = value * Pow10(-exponent);
    } else {
      exponent = static_cast<int>(std::trunc(power));
      // For 1234.5 the logarithm 3.09 gives exponent 3 and mantissa 1.2345. The sign stays with
      // the mantissa because the signed value is divided.
      mantissa = value / Pow10(exponent);
    }
  }
  // The mantissa is not renormalised after rounding: 9.9996 with 3 decimals stays 10.000.
  CString text = FormatReal(mantissa, decimals, forcePlus, separator, stripZeros, keepSeparator);
  text += Format(u"E%+04d", exponent);
  return text;
}

bool IsNumberWhiteSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r';
}

namespace {

// Only ASCII digits count, so a unit that passes can be cast to char or have u'0' subtracted
// without loss.
bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool IsExponentLetter(char16_t unit) { return unit == u'D' || unit == u'E' || unit == u'd' || unit == u'e'; }

// Turns the digits read into a double with one correctly rounded conversion, so that formatting with enough
// decimals and parsing again gives the same value. `whole` may hold a sign among leading zeros ("0-5"); only
// its digits count.
double DigitsToValue(bool negative, std::u16string_view whole, std::u16string_view fraction, long exponent) {
  // Typical numbers fit the stack buffer; longer digit strings take a heap copy.
  char small[96];
  std::string large;
  // The 16 spare characters cover a leading 0, the point, the letter e and the exponent.
  // ParseRealPrefix limits the exponent to seven digits and a sign, so at most 11 are used.
  const std::size_t needed = whole.size() + fraction.size() + 16;
  char* const text = needed <= sizeof small ? small : (large.resize(needed), large.data());
  char* out = text;
  // Counts as if the number were written 0.ddd times a power of ten: "123" gives 3, "0.5" gives 0
  // and "0.001" gives -2. It is used only when the conversion reports a value out of range.
  long leading = 0;  // decimal position of the first significant digit
  bool significant = false;
  for (char16_t unit : whole) {
    if (!IsDigit(unit)) continue;
    if (unit != u'0') significant = true;
    if (significant) {
      *out++ = static_cast<char>(unit);
      ++leading;
    }
  }
  // Leading zeros were dropped, so a whole part without significant digits still needs one digit
  // before the point.
  if (out == text) *out++ = '0';
  *out++ = '.';
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (!significant && fraction[i] != u'0') {
      significant = true;
      leading = -static_cast<long>(i);
    }
    *out++ = static_cast<char>(fraction[i]);
  }
  // Without a non-zero digit the exponent cannot matter, and the sign is kept: "-0e5" gives
  // negative zero.
  if (!significant) return negative ? -0.0 : 0.0;
  *out++ = 'e';
  out = std::to_chars(out, text + needed, exponent).ptr;
  double value = 0.0;
  // from_chars ignores the locale and expects a point, which is why one was written above whatever
  // separator the input used. When the value is out of range it leaves the variable unchanged, so
  // the next step has to choose the result.
  const auto result = std::from_chars(text, out, value);
  // Beyond the range of a double: the leading digit's position tells overflow from underflow.
  if (result.ec == std::errc::result_out_of_range)
    value = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

}  // namespace

// Moves one index through white space, whole part, fraction and exponent, and converts only at the
// end. Text without a number is no error: the value is zero and the returned count shows how far
// reading got.
std::size_t ParseRealPrefix(std::u16string_view text, std::u16string_view separator, double& value) {
  std::size_t at = 0;
  while (at < text.size() && IsNumberWhiteSpace(text[at])) ++at;
  bool signSeen = false;
  bool negative = false;
  bool nonZero = false;
  const std::size_t wholeStart = at;
  std::size_t fractionStart = 0;
  std::size_t fractionEnd = 0;
  long exponent = 0;
  for (; at < text.size(); ++at) {
    const char16_t unit = text[at];
    if (IsDigit(unit)) {
      // The first non-zero digit closes the chance for a sign: "0-5" reads as -5, but "5-3" stops
      // at the minus with 5.
      nonZero = nonZero || unit != u'0';
    } else if ((unit == u'-' || unit == u'+') && !signSeen && !nonZero) {
      signSeen = true;
      negative = unit == u'-';
    } else {
      break;
    }
  }
  const std::size_t wholeEnd = at;
  bool exponentFollows = false;
  if (at < text.size()) {
    // An empty separator would match everywhere, so it is excluded and no fraction is read. Both
    // fraction positions then stay 0 and give an empty view.
    if (!separator.empty() && text.substr(at).starts_with(separator)) {
      fractionStart = at += separator.size();
      while (at < text.size() && IsDigit(text[at])) ++at;
      fractionEnd = at;
      exponentFollows = at < text.size() && IsExponentLetter(text[at]);
    } else {
      exponentFollows = IsExponentLetter(text[at]);
    }
  }
  if (exponentFollows) {
    // A decimal integer as strtol reads it: white space, a sign, digits; without digits only the letter is read.
    std::size_t read = ++at;
    while (read < text.size() && IsNumberWhiteSpace(text[read])) ++read;
    bool exponentNegative = false;
    if (read < text.size() && (text[read] == u'-' || text[read] == u'+')) exponentNegative = text[read++] == u'-';
    if (read < text.size() && IsDigit(text[read])) {
      // Digits beyond the limit are still consumed but no longer change the exponent, which keeps
      // it from overflowing: "1e12345678" is read to its end with exponent 1234567.
      for (; read < text.size() && IsDigit(text[read]); ++read)
        if (exponent < 1000000) exponent = exponent * 10 + (text[read] - u'0');
      if (exponentNegative) exponent = -exponent;
      at = read;
    }
  }
  value = DigitsToValue(negative, text.substr(wholeStart, wholeEnd - wholeStart),
                        text.substr(fractionStart, fractionEnd - fractionStart), exponent);
  return at;
}

const char16_t* ParseReal(const char16_t* text, std::u16string_view separator, double& value) {
  if (!text) {
    value = 0.0;
    return text;
  }
  const std::u16string_view view(text);
  return text + ParseRealPrefix(view, separator, value);
}

// Trailing white space is not part of the number, so "12 " gives false. The value is stored even
// then.
bool ParseRealWhole(std::u16string_view text, std::u16string_view separator, double& value) {
  return ParseRealPrefix(text, separator, value) == text.size();
}

namespace {

// ParseRealPrefix also moves past a lone sign or plain white space, so its count alone does not
// show that a number was there: "-" gives 1 but holds no digit.
bool HasDigitBefore(std::u16string_view text, std::size_t end) {
  for (std::size_t i = 0; i < end && i < text.size(); ++i)
    if (IsDigit(text[i])) return true;
  return false;
}

bool OnlyWhiteSpaceFrom(std::u16string_view text, std::size_t at) {
  for (; at < text.size(); ++at)
    if (!IsNumberWhiteSpace(text[at])) return false;
  return true;
}

}  // namespace

bool ParseRealStrict(std::u16string_view text, double& value) {
  double read = 0.0;
  const std::size_t end = ParseRealPrefix(text, GetDecimalSeparator().str(), read);
  if (!HasDigitBefore(text, end) || !OnlyWhiteSpaceFrom(text, end)) return false;
  value = read;
  return true;
}

bool ParseIntStrict(std::u16string_view text, int& value) {
  std::size_t at = 0;
  while (at < text.size() && IsNumberWhiteSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long read = 0;
  const std::size_t digitsStart = at;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    read = read * 10 + (text[at] - u'0');
    // The limit is the magnitude of the smallest int, so "-2147483648" gets through while the
    // positive form is refused by the range check below. Testing after each digit also keeps the
    // 64-bit value from overflowing on long input.
    if (read > 2147483648LL) return false;
  }
  if (at == digitsStart || !OnlyWhiteSpaceFrom(text, at)) return false;
  if (negative) read = -read;
  if (read > std::numeric_limits<int>::max() || read < std::numeric_limits<int>::min()) return false;
  value = static_cast<int>(read);
  return true;
}
