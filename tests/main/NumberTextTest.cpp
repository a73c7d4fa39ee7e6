/*
 * Checks the conversions between numbers and text in both directions, and the length texts built
 * for each unit. A conversion that can refuse its input returns an optional, so the tests unwrap
 * it with a fallback that differs from the expected value, and a refusal then shows up as an
 * ordinary mismatch.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include "base/GeneralUtils.h"

namespace {

// The value is first rounded to precision significant digits, then padded to digits decimals:
// 12345.67891 at 6 becomes 12345.7, then 12345.7000. Seven whole digits do not fit 6, so 1234567
// turns to an unpadded exponent.
struct FixedCase {
  double value;
  int precision, digits;
  const char* text;
};

TEST(NumberText, FixedNotationRoundsOnceAndPadsTheDecimals) {
  const FixedCase cases[] = {
      {2, 6, 4, "2.0000"},          {-12.5, 6, 4, "-12.5000"},     {90, 6, 4, "90.0000"},
      {0, 6, 4, "0.0000"},          {-0.00001, 6, 4, "0.0000"},    {0.123456789, 6, 4, "0.1235"},
      {12345.67891, 6, 4, "12345.7000"}, {99999.96, 6, 4, "100000.0000"}, {3.175, 6, 4, "3.1750"},
      {6.35, 6, 4, "6.3500"},       {12.5, 7, 3, "12.500"},        {1.0, 6, 5, "1.00000"},
      {1234567.0, 6, 4, "1.23457E6"}, {-19.5, 6, 4, "-19.5000"},
  };
  for (const FixedCase& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits).value_or("?"), QString::fromLatin1(c.text)) << c.value;
  EXPECT_FALSE(FormatFixed(std::numeric_limits<double>::infinity(), 6, 4));
}

TEST(NumberText, GeneralNotationKeepsFifteenDigits) {
  EXPECT_EQ(FloatToText(100), "100");
  // Widening 0.4f to double exposes the float's own error, which starts at the ninth decimal and
  // so lies within the fifteen digits kept.
  EXPECT_EQ(FloatToText(static_cast<double>(0.4f)), "0.400000005960464");
  EXPECT_EQ(FloatToText(0.3), "0.3");
  EXPECT_EQ(FloatToText(-50), "-50");
  EXPECT_EQ(FloatToText(1e-5), "1E-5");
  EXPECT_EQ(FloatToText(1.5e20), "1.5E20");
  EXPECT_EQ(FloatToText(0.0001), "0.0001");
}

TEST(NumberText, ReadsOnlyPointDecimals) {
  EXPECT_EQ(TextToFloat(" 1.5 ").value_or(-1), 1.5);
  EXPECT_EQ(TextToFloat("+2").value_or(-1), 2);
  EXPECT_EQ(TextToFloat("1E-5").value_or(-1), 1e-5);
  for (const char* bad : {"1,5", "", "abc", "1.5mm", "inf", "nan", "--1", "+-1", "1e999"})
    EXPECT_FALSE(TextToFloat(QString::fromLatin1(bad))) << bad;
}

TEST(NumberText, IntegersAreDecimalOrHexadecimal) {
  EXPECT_EQ(TextToInteger("42").value_or(0), 42);
  EXPECT_EQ(TextToInteger(" -7 ").value_or(0), -7);
  EXPECT_EQ(TextToInteger("0x1F").value_or(0), 31);
  EXPECT_EQ(TextToInteger("$FF").value_or(0), 255);
  // Eight hexadecimal digits fill all 32 bits and are taken as a signed pattern, hence -1, while
  // an oversized decimal is refused.
  EXPECT_EQ(TextToInteger("0xFFFFFFFF").value_or(0), -1);
  for (const char* bad : {"", "4.5", "12a", "0x", "99999999999", "- 3"})
    EXPECT_FALSE(TextToInteger(QString::fromLatin1(bad))) << bad;
}

TEST(LengthText, UnitsAndDecimals) {
  EXPECT_EQ(FormatLength(TUnits::Metric, 12.5), "12.500");
  EXPECT_EQ(FormatLength(TUnits::Inch, 25.4), "1.0000");
  EXPECT_EQ(FormatLengthFine(TUnits::Metric, 2), "2.0000");
  EXPECT_EQ(FormatLengthFine(TUnits::Inch, 25.4), "1.00000");
  EXPECT_EQ(FormatLengthSafe(TUnits::Metric, std::nan("")), "NAN");
}

}  // namespace
