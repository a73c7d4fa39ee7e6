#pragma once
// Numbers as the program's files and macros hold them: always '.' as the decimal separator, whatever the
// user's locale, in the general and fixed notations the settings files and the kernel macros were written with.

#include <QString>

#include <optional>

// General notation with up to 15 significant digits: "100", "0.400000005960464", "1E-5", "1.5E20".
QString FloatToText(double value);

// `value` as a settings file gives it back (FloatToText, then read): a job's lengths taken so, from the edits
// and sliders that set them, are the lengths its project holds, so the window and the project compute one job.
double KeptAsText(double value);

// Fixed notation: rounded once, to `precision` significant digits or `digits` decimals, whichever keeps fewer,
// then written with exactly `digits` decimals; a value with more than `precision` digits before the point is
// written in general notation instead. Nothing is returned for a value that is not finite.
std::optional<QString> FormatFixed(double value, int precision, int digits);

// A decimal number with '.' (blanks around it allowed, an exponent allowed); nothing for any other text,
// a comma included, and for values that are not finite.
std::optional<double> TextToFloat(const QString& text);

// A decimal integer, or a hexadecimal one after "0x" or "$"; nothing for any other text or a value that does
// not fit 32 bits.
std::optional<int> TextToInteger(const QString& text);
