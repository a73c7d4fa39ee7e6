#pragma once
// Numbers as text with the kernel's own rules, independent of the host's locale: a fixed decimal separator,
// control over the sign, trailing zeros and the separator, and a scientific form with a three-digit exponent.

#include <cstddef>
#include <string_view>

#include "Runtime/KString.h"

// The fixed-point text of `value` with `decimals` fraction digits into `buffer` (terminated). Returns the
// length, or -1 (and an empty buffer) when the value is not finite or the text does not fit.
int FormatFixedPoint(char16_t* buffer, std::size_t bufferSize, double value, int decimals, bool forcePlus,
                     std::u16string_view separator, bool stripZeros, bool keepSeparator);

// As FormatFixedPoint, without a length limit; empty for a value that is not finite.
CString FormatReal(double value, int decimals, bool forcePlus, std::u16string_view separator, bool stripZeros,
                   bool keepSeparator);
CString FormatFloat(float value, int decimals, bool forcePlus, std::u16string_view separator, bool stripZeros,
                    bool keepSeparator);
// A length in millimetres shown in the current length unit.
CString FormatDistance(double millimetres, int decimals, bool forcePlus, std::u16string_view separator,
                       bool stripZeros, bool keepSeparator);
CString FormatFloatDistance(float millimetres, int decimals, bool forcePlus, std::u16string_view separator,
                            bool stripZeros, bool keepSeparator);
// Replaces `text` with the formatted value and returns its characters.
const char16_t* FormatRealInto(CString& text, double value, int decimals, bool forcePlus,
                               std::u16string_view separator, bool stripZeros, bool keepSeparator);
// Mantissa as FormatReal, then "E" and the exponent with a sign and at least three digits.
CString FormatScientific(double value, int decimals, bool forcePlus, std::u16string_view separator,
                         bool stripZeros, bool keepSeparator);

// Reads a number at the start of `text` (leading white space skipped): digits, a sign before any non-zero
// digit, `separator` and fraction digits, an exponent after D, E, d or e. Stores the value (0 when no digits)
// and returns where reading stopped. Never throws.
const char16_t* ParseReal(const char16_t* text, std::u16string_view separator, double& value);
// As ParseReal on a view; returns the count of units read.
std::size_t ParseRealPrefix(std::u16string_view text, std::u16string_view separator, double& value);
// True when the number takes the whole text; an empty text reads 0 and counts as whole.
[[nodiscard]] bool ParseRealWhole(std::u16string_view text, std::u16string_view separator, double& value);
// With the process separator; white space allowed before and after; at least one digit. `value` is set only
// on success.
[[nodiscard]] bool ParseRealStrict(std::u16string_view text, double& value);
// A decimal int with white space before and after; false when it has no digits, other text, or does not fit.
[[nodiscard]] bool ParseIntStrict(std::u16string_view text, int& value);
// The white space the parsers skip.
bool IsNumberWhiteSpace(char16_t unit);
