// String functions of the macro language: splitting, number formatting, case, substrings, search, replace.

#include <cmath>
#include <cstdio>
#include <string>

#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemFunctions.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/TextFormat.h"

namespace {

// Millimetres per unit of the program's unit: inches are the single-precision 25.4.
double LengthUnitScale(int units) { return static_cast<double>(GetUnitScale(units)); }

// The formatting arguments shared by the fixed, exponent and distance functions. The symbol may be
// longer than one character.
struct FormatSettings {
  int decimals;
  bool leadingSign;
  CString symbol;
  // Drops trailing zeros: with two decimals and a "." symbol, 12.50 becomes 12.5 and 12.00 becomes
  // 12.
  bool crop;
  // Keeps the symbol that cropping would otherwise take from the end, so 12.00 becomes "12."
  // instead of "12".
  bool retain;
};

// Reads arguments 1 to 5 by fixed position, so a function using it must have its value at 0 and
// these five in this order.
FormatSettings ReadSettings(CMacroProgram& program) {
  FormatSettings settings;
  settings.decimals = IntArgument(program, 1);
  settings.leadingSign = BoolArgument(program, 2);
  settings.symbol = StringArgument(program, 3);
  settings.crop = BoolArgument(program, 4);
  settings.retain = BoolArgument(program, 5);
  return settings;
}

// The digits of |value| rounded half away from zero to `decimals` places, without a point, leading zeros
// dropped; `point` is the position of the decimal point in them (zero or negative for values below one).
bool FixedDigits(double value, int decimals, std::string& digits, int& point, bool& negative) {
  negative = value < 0.0;
  const double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude) || decimals < 0 || decimals > 60 || magnitude >= 1e300) return false;
  // Printing far more places than asked gives the exact leading digits; the first dropped one decides.
  std::string text(400, '\0');
  const int length = std::snprintf(text.data(), text.size(), "%.*f", decimals + 40, magnitude);
  // A length at or above the buffer size means the text was cut. 300 digits before the point with
  // 60 decimals need 300 + 1 + 100 = 401 characters and are refused here.
  if (length <= 0 || length >= static_cast<int>(text.size())) return false;
  text.resize(static_cast<std::size_t>(length));
  const auto dot = text.find('.');
  // Joins the whole part and the kept decimals without the point: 9.996 to two places gives 999,
  // and the next digit, 6, rounds it up.
  std::string combined = text.substr(0, dot) + text.substr(dot + 1, static_cast<std::size_t>(decimals));
  if (text[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    int i = static_cast<int>(combined.size()) - 1;
    while (i >= 0 && combined[static_cast<std::size_t>(i)] == '9') combined[static_cast<std::size_t>(i--)] = '0';
    // Only nines were left: 999 has become 000 and turns into 1000. The point, taken from the new
    // size below, is then 2, which reads as 10.00.
    if (i < 0) combined.insert(combined.begin(), '1');
    else ++combined[static_cast<std::size_t>(i)];
  }
  point = static_cast<int>(combined.size()) - decimals;
  std::size_t zeros = 0;
  while (zeros < combined.size() && combined[zeros] == '0') ++zeros;
  // 0.05 to two places arrives as 005 with the point at 1; dropping two zeros leaves 5 with the
  // point at -1. Zero leaves no digits at all.
  digits = combined.substr(zeros);
  point -= static_cast<int>(zeros);
  return true;
}

CString FormatFixedPoint(double value, const FormatSettings& settings) {
  std::string digits;
  int point = 0;
  bool negative = false;
  // Values without usable digits, such as a NaN, or a decimals count outside 0 to 60 come out as
  // an empty string.
  if (!FixedDigits(value, settings.decimals, digits, point, negative)) return CString();
  CString text = negative ? u"-" : settings.leadingSign ? u"+" : u"";
  text += point > 0 ? CString::FromUtf8(digits.substr(0, static_cast<std::size_t>(std::min<int>(point, static_cast<int>(digits.size())))))
                    : CString(u"0");
  if (point > static_cast<int>(digits.size())) text += CString(static_cast<std::size_t>(point) - digits.size(), u'0');
  text += settings.symbol;
  // A negative point counts the zeros between the symbol and the first digit. For 0.05 it is -1:
  // one zero is written, the point moves to 0 and the 5 follows.
  if (point < 0) {
    const int zeros = std::min(settings.decimals, -point);
    text += CString(static_cast<std::size_t>(zeros), u'0');
    point += zeros;
  }
  if (point >= 0 && point < static_cast<int>(digits.size())) text += CString::FromUtf8(digits.substr(static_cast<std::size_t>(point)));
  if (settings.crop || (settings.decimals == 0 && !settings.retain)) {
    while (!text.IsEmpty() && text[text.GetLength() - 1] == u'0') text.Delete(text.GetLength() - 1);
    const int symbolLength = settings.symbol.GetLength();
    if (!settings.retain && symbolLength > 0 && text.GetLength() >= symbolLength && text.Right(symbolLength) == settings.symbol)
      text = text.Left(text.GetLength() - symbolLength);
  }
  // With cropping, -0.001 to two places shrinks to -0, which loses its sign unless signs were
  // asked for.
  if (!settings.leadingSign && negative && text == u"-0") text = u"0";
  return text;
}

// Scales the value to a mantissa, formats that in the fixed form and appends a signed exponent of
// at least three digits: 1234.5 with two decimals gives 1.23E+003. Zero skips both branches and
// gets exponent 0.
CString FormatRealExponent(double value, const FormatSettings& settings) {
  const double magnitude = std::fabs(value);
  // No digits for an infinity or a NaN, as in the fixed form; their logarithm has no int exponent.
  if (!std::isfinite(magnitude)) return CString();
  int exponent = 0;
  double mantissa = 0.0;
  if (magnitude > 0.0 && magnitude < 1.0) {
    // Floor, not truncation, since the logarithm is negative here: 0.05 has about -1.30, floor
    // gives -2 and the mantissa is 5; truncating to -1 would give 0.5.
    exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // Below the normal doubles the power of ten that lifts the value overflows: lift it in two steps.
    mantissa = exponent < -308 ? value * 1e16 * std::pow(10.0, -exponent - 16) : value * std::pow(10.0, -exponent);
  } else if (magnitude >= 1.0) {
    exponent = static_cast<int>(std::trunc(std::log10(magnitude)));
    mantissa = value / std::pow(10.0, exponent);
  }
  return FormatFixedPoint(mantissa, settings) + Format(u"E%+04d", exponent);
}

}  // namespace

// Adds one string per piece, including empty ones between adjacent separators: "a,,b" gives a, an
// empty string and b. A separator at the very end adds no empty piece, because the loop stops once
// position reaches the length.
void Native_SplitString(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const CString& token = StringArgument(program, 1);
  // An empty separator would never advance: the whole text is then one piece.
  if (token.IsEmpty() || text.IsEmpty()) {
    result->AddString(text);
    return;
  }
  int position = 0;
  while (position < text.GetLength()) {
    int found = text.Find(token.str(), position);
    if (found < 0) found = text.GetLength();
    result->AddString(text.Mid(position, found - position));
    position = found + token.GetLength();
  }
}

void Native_StringLength(CMacroProgram& program, CMacroList* result) {
  SetResult(result, static_cast<std::int32_t>(StringArgument(program, 0).GetLength()));
}

void Native_IntToString(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Format(u"%d", IntArgument(program, 0)));
}

// Pads to the absolute value of `width`, capped at 4096, and does not cut a longer number. A
// positive width puts zeros after the minus (-5 at 4 gives -005); a negative one puts spaces on
// the right.
void Native_IntToStringEx(CMacroProgram& program, CMacroList* result) {
  const std::int32_t value = IntArgument(program, 0);
  const std::int32_t width = IntArgument(program, 1);
  // Widened before negating, since the lowest 32-bit integer has no positive counterpart in 32
  // bits.
  const std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
  std::string text = (value < 0 ? "-" : "") + digits;
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(std::llabs(width), 4096));
  if (width >= 0 && text.size() < wanted) text.insert(value < 0 ? 1 : 0, wanted - text.size(), '0');
  else if (width < 0 && text.size() < wanted) text.append(wanted - text.size(), ' ');
  SetResult(result, CString::FromUtf8(text));
}

void Native_RealToString(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0);
  const FormatSettings settings = ReadSettings(program);
  SetResult(result, FormatFixedPoint(value, settings));
}

void Native_RealToStringE(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0);
  const FormatSettings settings = ReadSettings(program);
  SetResult(result, FormatRealExponent(value, settings));
}

void Native_ToUpper(CMacroProgram& program, CMacroList* result) {
  CString text = StringArgument(program, 0);
  for (char16_t& unit : text.str())
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
  SetResult(result, text);
}

// Like Native_ToUpper, this touches the 26 unaccented Latin letters only; other characters stay as
// they are.
void Native_ToLower(CMacroProgram& program, CMacroList* result) {
  CString text = StringArgument(program, 0);
  for (char16_t& unit : text.str())
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  SetResult(result, text);
}

// The incoming value is in millimetres and is divided by the program's unit: 50.8 in an inch
// program prints as 2.00 with two decimals.
void Native_DistanceToString(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0);
  const FormatSettings settings = ReadSettings(program);
  SetResult(result, FormatFixedPoint(value / LengthUnitScale(program.GetLengthUnit()), settings));
}

void Native_Left(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const std::int32_t count = IntArgument(program, 1);
  SetResult(result, count <= 0 ? CString() : text.Left(count));
}

void Native_Right(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const std::int32_t count = IntArgument(program, 1);
  SetResult(result, count <= 0 ? CString() : text.Right(count));
}

void Native_Mid(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  // 64-bit, so start + count cannot overflow when both arguments are near the 32-bit limit.
  const std::int64_t length = text.GetLength();
  std::int64_t start = std::max<std::int32_t>(IntArgument(program, 1), 0);
  std::int64_t count = std::max<std::int32_t>(IntArgument(program, 2), 0);
  // From "abcdef", start 4 and count 10 are cut to the two characters left, ef. A start beyond the
  // end gives an empty string.
  if (start > length) count = 0;
  else if (start + count > length) count = length - start;
  if (count <= 0) start = 0;
  SetResult(result, text.Mid(static_cast<int>(start), static_cast<int>(count)));
}

void Native_Find(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const CString& part = StringArgument(program, 1);
  const std::int32_t start = std::max<std::int32_t>(IntArgument(program, 2), 0);
  SetResult(result, static_cast<std::int32_t>(start > text.GetLength() ? -1 : text.Find(part.str(), start)));
}

// Searches the original text, not the growing result, so a replacement that contains the searched
// part is not replaced again: a by aa in aba gives aabaa.
void Native_Replace(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const CString& part = StringArgument(program, 1);
  const CString& replacement = StringArgument(program, 2);
  // An empty part has no length, so position would not move on after a match.
  if (part.IsEmpty()) {
    SetResult(result, text);
    return;
  }
  CString replaced;
  int position = 0;
  for (;;) {
    const int found = text.Find(part.str(), position);
    if (found < 0) break;
    replaced += text.Mid(position, found - position);
    replaced += replacement;
    position = found + part.GetLength();
  }
  replaced += text.Mid(position);
  SetResult(result, replaced);
}

// Removes the whole run of backslashes at the end, not just one; forward slashes stay.
void Native_StripTrailingSlash(CMacroProgram& program, CMacroList* result) {
  CString text = StringArgument(program, 0);
  while (!text.IsEmpty() && text[text.GetLength() - 1] == u'\\') text.Delete(text.GetLength() - 1);
  SetResult(result, text);
}
