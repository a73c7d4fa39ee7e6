/*
 * Turns numbers into text and back without regard to the locale, using to_chars and from_chars.
 * FloatToText and FormatFixed share GeneralDigits for general notation, and KeptAsText sends a
 * value through FloatToText and TextToFloat to get what a file would return. The readers take the
 * whole trimmed text or nothing, so a half-read number does not pass as a value.
 */
#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>

namespace {

// "1e-05" -> "1E-5", "1.5e+20" -> "1.5E20".
std::string ExponentAsWritten(std::string text) {
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  bool negative = false;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    negative = exponent[0] == '-';
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "E" + (negative ? "-" : "") + exponent;
}

std::string GeneralDigits(double value, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return ExponentAsWritten(std::string(buffer, result.ptr));
}

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

QString FloatToText(double value) {
  // Negative zero equals 0 as well, so it is written "0" and not "-0".
  if (value == 0) return QStringLiteral("0");
  return QString::fromStdString(GeneralDigits(value, 15));
}

// An infinity or NaN is written as a word that TextToFloat refuses, so value_or hands the original
// back.
double KeptAsText(double value) { return TextToFloat(FloatToText(value)).value_or(value); }

std::optional<QString> FormatFixed(double value, int precision, int digits) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[400];
  // The decimal exponent after rounding to `precision` significant digits decides how many decimals remain.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
  const std::string scientific(buffer, result.ptr);
  // Taken from the rounded text because rounding can add a digit: 999.96 at precision 4 becomes
  // 1.000e+03, so the exponent is 3, not 2.
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  // At precision 4, 123456 has too many digits before the point and comes out as "1.235E5".
  if (value != 0 && exponent + 1 > precision) return QString::fromStdString(GeneralDigits(value, precision));
  const int decimals = value == 0 ? digits : std::min(digits, precision - (exponent + 1));
  result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // Zeros fill the places that precision does not cover: 1234.567 with precision 5 and 3 digits
  // keeps one decimal, "1234.6", and becomes "1234.600".
  if (decimals < digits) {
    if (decimals == 0) text += '.';
    text.append(static_cast<std::size_t>(digits - decimals), '0');
  }
  // A small negative can round to nothing: -0.001 with 2 digits gives "-0.00", written as "0.00".
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return QString::fromStdString(text);
}

std::optional<double> TextToFloat(const QString& text) {
  std::string digits = Trimmed(text);
  // from_chars takes no leading '+', so it is removed by hand; "+-5" must be refused here or it
  // would read as -5.
  if (!digits.empty() && digits[0] == '+') {
    digits.erase(0, 1);
    if (!digits.empty() && digits[0] == '-') return std::nullopt;
  }
  if (digits.empty() || digits[0] == '+') return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // Reading must reach the end of the text: "1,5" stops at the comma and is refused.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> TextToInteger(const QString& text) {
  std::string digits = Trimmed(text);
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  int base = 10;
  // A bare "0x" is too short for this branch, is read as decimal, stops at the 'x' and is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  } else if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.erase(0, 1);
  }
  // from_chars would accept a '-' here, letting "--5" or "0x-5" through.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
  long long value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  // The digits carry no sign of their own, so value is not negative yet and turning it over cannot
  // overflow.
  if (negative) value = -value;
  // Hexadecimal texts name the 32 bits, so 0xFFFFFFFF reads as -1 the way a colour word is stored.
  if (base == 16 && !negative && value <= 0xFFFFFFFFLL) return static_cast<int>(static_cast<std::uint32_t>(value));
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}
