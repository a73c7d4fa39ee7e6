/*
 * Checks how numbers become text and text becomes numbers, first as plain reals and integers, then
 * as lengths with units. The separator is an argument of the real-number functions, and the number
 * of decimals is one when formatting. The lenient readers report how far they got, while the
 * strict ones accept or refuse the whole text and leave the caller's value alone when they refuse.
 * The length functions build on this with a process-wide unit, separator and number of display
 * places.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"

namespace {

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// One row for both the fixed-point and the scientific table; the separator is a point in each.
struct FormatRow {
  double value;
  int decimals;
  bool forcePlus;
  bool stripZeros;
  bool keepSeparator;
  const char* text;
};

TEST(NumberText, FixedPointFormatting) {
  // A value that rounds to zero loses its minus only when zeros are stripped and no plus is
  // forced: -0.0001 gives "0", "-0" or "-0.00", while a true -0.0 has no sign. Exact halves go to
  // the even digit, so 0.125 gives 0.12 and 1.5 gives 2. Negative decimals count as 0.
  const FormatRow rows[] = {
      {1.5, 2, false, true, false, "1.5"},
      {1.5, 2, false, false, false, "1.50"},
      {2.0, 0, false, false, true, "2."},
      {2.0, 0, false, false, false, "2"},
      {2.0, 3, false, true, true, "2."},
      {-0.0001, 2, false, true, false, "0"},
      {-0.0001, 2, true, true, false, "-0"},
      {-0.0001, 2, false, false, false, "-0.00"},
      {0.05, 3, false, false, false, "0.050"},
      {0.05, 3, false, true, false, "0.05"},
      {100.0, 0, false, false, false, "100"},
      {100.0, 2, false, true, false, "100"},
      {1200.0, 1, true, true, false, "+1200"},
      {-3.14159, 3, false, false, false, "-3.142"},
      {0.0, 2, false, true, false, "0"},
      {0.0, 2, true, false, false, "+0.00"},
      {-0.0, 1, false, false, false, "0.0"},
      {0.125, 2, false, false, false, "0.12"},
      {123456789.25, 1, false, false, false, "123456789.2"},
      {1.5, -3, false, false, false, "2"},
  };
  for (const FormatRow& row : rows)
    EXPECT_EQ(Utf8(FormatReal(row.value, row.decimals, row.forcePlus, u".", row.stripZeros, row.keepSeparator)),
              row.text)
        << row.value << " with " << row.decimals;
}

TEST(NumberText, SeparatorIsTheCallersAndNeverTheLocales) {
  EXPECT_EQ(Utf8(FormatReal(1.25, 2, false, u",", false, false)), "1,25");
  EXPECT_EQ(Utf8(FormatReal(10.0, 2, false, u"<>", true, false)), "10");
  EXPECT_EQ(Utf8(FormatReal(10.0, 2, false, u"<>", true, true)), "10<>");
  EXPECT_EQ(Utf8(FormatFloat(0.1f, 6, false, u".", true, false)), "0.1");
  // Nine decimals show that 0.1f is not exactly 0.1; six round the difference away.
  EXPECT_EQ(Utf8(FormatFloat(0.1f, 9, false, u".", true, false)), "0.100000001");
}

TEST(NumberText, ValuesThatAreNotNumbersGiveNoText) {
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(FormatReal(value, 3, false, u".", false, false).IsEmpty());
    EXPECT_TRUE(FormatScientific(value, 3, false, u".", false, false).IsEmpty());
  }
}

TEST(NumberText, FixedPointIntoABufferRefusesWhatDoesNotFit) {
  std::array<char16_t, 64> buffer;
  // The result is the length without the terminator.
  EXPECT_EQ(FormatFixedPoint(buffer.data(), buffer.size(), -12.5, 3, false, u".", false, false), 7);
  EXPECT_EQ(std::u16string(buffer.data()), u"-12.500");
  // This text needs 301 digits, the separator and 15 decimals, far beyond 64 units. A refusal
  // returns -1 and leaves an empty string in the buffer.
  EXPECT_EQ(FormatFixedPoint(buffer.data(), buffer.size(), 1e300, 15, false, u".", false, false), -1);
  EXPECT_EQ(buffer[0], u'\0');
  // "12.5" takes four units and a terminator, so a size of 4 is refused and 5 is just enough.
  EXPECT_EQ(FormatFixedPoint(buffer.data(), 4, 12.5, 1, false, u".", false, false), -1);
  EXPECT_EQ(FormatFixedPoint(buffer.data(), 5, 12.5, 1, false, u".", false, false), 4);
  // Without the buffer limit the long text is kept whole.
  EXPECT_EQ(FormatReal(1e300, 15, false, u".", true, false).GetLength(), 301);
  CString into(u"old");
  // Returns the text now held by the string, whose old content is replaced.
  EXPECT_EQ(std::u16string(FormatRealInto(into, 0.75, 1, false, u".", false, false)), u"0.8");
  EXPECT_EQ(into, CString(u"0.8"));
}

TEST(NumberText, ScientificForm) {
  // The exponent has a sign and at least three digits. It is not raised when rounding carries
  // over: 9.9996 to three decimals stays at exponent 0 and reads 10.000.
  const FormatRow rows[] = {
      {12345.678, 3, false, false, false, "1.235E+004"},
      {0.00042, 2, false, false, false, "4.20E-004"},
      {0.0, 2, false, false, false, "0.00E+000"},
      {-2.5, 1, false, false, false, "-2.5E+000"},
      {1.0, 2, true, true, false, "+1E+000"},
      {9.9996, 3, false, false, false, "10.000E+000"},
      {1e-300, 1, false, false, false, "1.0E-300"},
      {6.02e23, 2, false, false, false, "6.02E+023"},
  };
  for (const FormatRow& row : rows)
    EXPECT_EQ(Utf8(FormatScientific(row.value, row.decimals, row.forcePlus, u".", row.stripZeros,
                                    row.keepSeparator)),
              row.text)
        << row.value;
}

TEST(NumberText, ReadingNumbers) {
  struct Row {
    const char16_t* text;
    double value;
    std::size_t stop;
  };
  // The stop is the index of the first character not read. D works like E, blanks may follow the
  // exponent letter, and a letter without digits is consumed with no effect, so "3e" stops at 2. A
  // sign is still taken after a leading zero, making "0-5" equal -5, but not after other digits,
  // so "12-3" stops at 2. Too large an exponent gives infinity, too small a one 0, and a zero
  // mantissa stays 0.
  const Row rows[] = {
      {u"1.5e3", 1500.0, 5},
      {u"-.5", -0.5, 3},
      {u"1.5x", 1.5, 3},
      {u"", 0.0, 0},
      {u"  42", 42.0, 4},
      {u"+7", 7.0, 2},
      {u"12-3", 12.0, 2},
      {u"--3", 0.0, 1},
      {u"0-5", -5.0, 3},
      {u"2.5D-2", 0.025, 6},
      {u"3e", 3.0, 2},
      {u"3e+", 3.0, 2},
      {u"3E 2", 300.0, 4},
      {u"4d1x", 40.0, 3},
      {u"e5", 0.0, 2},
      {u"-0.25e1", -2.5, 7},
      {u"7,5", 7.0, 1},
      {u"1.", 1.0, 2},
      {u"abc", 0.0, 0},
      {u"1e999", std::numeric_limits<double>::infinity(), 5},
      {u"-1e999", -std::numeric_limits<double>::infinity(), 6},
      {u"1e-999", 0.0, 6},
      {u"0e999", 0.0, 5},
  };
  for (const Row& row : rows) {
    // No row expects -99, so the reader must store a value even when it reads nothing.
    double value = -99.0;
    const char16_t* stop = ParseReal(row.text, u".", value);
    EXPECT_EQ(value, row.value) << CString(row.text);
    EXPECT_EQ(static_cast<std::size_t>(stop - row.text), row.stop) << CString(row.text);
  }
  double value = 1.0;
  // Digit strings longer than any double needs are still read whole and rounded once.
  const std::u16string tiny = u"0." + std::u16string(200, u'0') + u"1";
  EXPECT_EQ(ParseRealPrefix(tiny, u".", value), tiny.size());
  EXPECT_EQ(value, 1e-201);
  // 1 with 120 zeros times 1e-100 leaves 1e20, and the .5 is far too small to matter.
  const std::u16string huge = u"-1" + std::u16string(120, u'0') + u".5e-100";
  EXPECT_EQ(ParseRealPrefix(huge, u".", value), huge.size());
  EXPECT_DOUBLE_EQ(value, -1e20);
  // A null text gives null back and still sets the value to 0.
  EXPECT_EQ(ParseReal(nullptr, u".", value), nullptr);
  EXPECT_EQ(value, 0.0);
  // The same text stopped at 1 in the table above, where the separator was a point.
  EXPECT_EQ(ParseRealPrefix(u"7,5", u",", value), 3u);
  EXPECT_EQ(value, 7.5);
}

TEST(NumberText, WholeAndStrictReading) {
  struct Row {
    const char16_t* text;
    bool whole;
    bool strict;
    double value;
  };
  // Whole only asks that reading stops at the end of the text: "" and "-" pass with 0, but " 2 "
  // fails on its last blank. Strict allows blanks on both sides and insists on a number.
  const Row rows[] = {
      {u"1.5e3", true, true, 1500.0}, {u"-.5", true, true, -0.5}, {u"1.5x", false, false, 1.5},
      {u"", true, false, 0.0},        {u" 2 ", false, true, 2.0}, {u"\t-3.25\r\n", false, true, -3.25},
      {u"-", true, false, 0.0},       {u".", true, false, 0.0},   {u"1 2", false, false, 1.0},
  };
  for (const Row& row : rows) {
    double whole = -1.0;
    EXPECT_EQ(ParseRealWhole(row.text, u".", whole), row.whole) << CString(row.text);
    double strict = -1.0;
    EXPECT_EQ(ParseRealStrict(row.text, strict), row.strict) << CString(row.text);
    if (row.strict) EXPECT_EQ(strict, row.value) << CString(row.text);
    else EXPECT_EQ(strict, -1.0) << CString(row.text);
  }
}

TEST(NumberText, StrictIntegers) {
  struct Row {
    const char16_t* text;
    bool ok;
    int value;
  };
  // Both ends of the int range are accepted and one beyond is refused, not wrapped. The lowest
  // value is written as a subtraction because 2147483648 is no int literal.
  const Row rows[] = {
      {u" 42 ", true, 42},          {u"42a", false, 0},          {u"-17", true, -17},
      {u"+5", true, 5},             {u"", false, 0},             {u"  ", false, 0},
      {u"-", false, 0},             {u"1 2", false, 0},          {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1}, {u"2147483648", false, 0}, {u"99999999999999999999", false, 0},
      {u"1.0", false, 0},
  };
  for (const Row& row : rows) {
    int value = -1;
    EXPECT_EQ(ParseIntStrict(row.text, value), row.ok) << CString(row.text);
    EXPECT_EQ(value, row.ok ? row.value : -1) << CString(row.text);
  }
}

TEST(NumberText, FormattedValuesReadBackExactly) {
  // The fixed seed repeats the same 5000 values in each run, so a failure can be reproduced.
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 12);
  for (int i = 0; i < 5000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    // Enough decimals for 17 significant digits reproduce the double.
    const int decimals = std::max(0, 17 - static_cast<int>(std::floor(std::log10(std::fabs(value)))) - 1);
    // For a value such as 123.456 the decimals are 17 - 2 - 1 = 14, which with three digits before
    // the separator makes 17.
    const CString text = FormatReal(value, decimals, false, u".", true, false);
    double read = 0.0;
    ASSERT_TRUE(ParseRealWhole(text.str(), u".", read)) << text;
    ASSERT_EQ(read, value) << text;
  }
  // The last value is 2^52 + 1, where neighbouring doubles lie 1 apart, so a single wrong digit
  // would show. The forced plus must be readable too. The scientific form is compared with a small
  // tolerance, the fixed one exactly.
  for (double value : {0.1, 0.5, 1e-9, 123.456, -2.0, 4503599627370497.0}) {
    double read = 0.0;
    ASSERT_TRUE(ParseRealWhole(FormatReal(value, 15, true, u".", true, false).str(), u".", read));
    EXPECT_EQ(read, value);
    ASSERT_TRUE(ParseRealWhole(FormatScientific(value, 16, false, u".", false, false).str(), u".", read));
    EXPECT_DOUBLE_EQ(read, value);
  }
}

TEST(LengthUnits, ProcessSettings) {
  EXPECT_EQ(GetDecimalSeparator(), CString(u"."));
  EXPECT_EQ(GetDisplayDecimalPlaces(), 4);
  EXPECT_EQ(GetLengthUnitIndex(), LengthUnit::Millimetres);
  EXPECT_EQ(GetLengthUnitScale(), 1.0f);
  EXPECT_EQ(GetUnitScale(LengthUnit::Inches), 25.4f);
  // An index that names no unit scales by 1.
  EXPECT_EQ(GetUnitScale(7), 1.0f);
  const char* names[] = {"mm", "mm", "inch", "inches"};
  for (int i = 0; i < kUnitNameCount; ++i) EXPECT_EQ(GetUnitName(i).ToUtf8(), names[i]);
  // The unit in force is millimetres with scale 1, so the number is unchanged.
  EXPECT_EQ(Utf8(FormatDistance(12.5, 3, false, u".", false, false)), "12.500");
  EXPECT_EQ(Utf8(FormatFloatDistance(0.25f, 2, true, u".", true, false)), "+0.25");
}

TEST(LengthUnits, DistanceFieldReading) {
  struct Row {
    const char16_t* text;
    bool ok;
    float millimetres;
  };
  // Unit names match in any case and the number is scaled to millimetres, so 2 inches become 50.8.
  // Blanks may surround a bare number, but one after the unit is refused, as is a unit without a
  // number.
  const Row rows[] = {
      {u"1 inch", true, 25.4f},   {u"10 MM", true, 10.0f},    {u"10mm", true, 10.0f},
      {u"10 mm ", false, 0.0f},   {u"2 Inches", true, 50.8f}, {u" 3.5 ", true, 3.5f},
      {u"-1.5e1", true, -15.0f},  {u"4 cm", false, 0.0f},     {u"mm", false, 0.0f},
      {u"", false, 0.0f},         {u"1,5", false, 0.0f},      {u"2 inchx", false, 0.0f},
  };
  for (const Row& row : rows) {
    float millimetres = -7.0f;
    EXPECT_EQ(ParseDistanceField(row.text, millimetres), row.ok) << CString(row.text);
    // A refused text leaves the -7 in place.
    EXPECT_EQ(millimetres, row.ok ? row.millimetres : -7.0f) << CString(row.text);
  }
}

TEST(LengthUnits, DistanceFieldExchange) {
  CString field;
  float length = 12.34567f;
  int message = -1;
  // False writes the length into the field, true reads it back. The four display places turn
  // 12.34567 into 12.3457, and trailing zeros are dropped, so 3.0 shows as "3".
  EXPECT_TRUE(ExchangeDistanceField(false, field, length, &message));
  EXPECT_EQ(field.ToUtf8(), "12.3457");
  EXPECT_EQ(message, 0);
  length = 3.0f;
  // The message argument may be left out.
  EXPECT_TRUE(ExchangeDistanceField(false, field, length));
  EXPECT_EQ(field.ToUtf8(), "3");

  field = CString(u"1 inch");
  EXPECT_TRUE(ExchangeDistanceField(true, field, length, &message));
  EXPECT_EQ(length, 25.4f);
  field = CString(u"1 foot");
  // An unknown unit fails with the message id to show, and the length keeps the 25.4 read before.
  EXPECT_FALSE(ExchangeDistanceField(true, field, length, &message));
  EXPECT_EQ(message, kEnterNumberMessageId);
  EXPECT_EQ(length, 25.4f);
}

}  // namespace
