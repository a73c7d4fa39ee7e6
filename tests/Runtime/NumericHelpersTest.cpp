/*
 * Checks numeric helpers against values worked out independently: powers of ten, decimal rounding,
 * square root and arc functions held to their domain, angle conversions, and VAX single-precision
 * words turned into IEEE floats. EXPECT_EQ demands the exact double, while EXPECT_DOUBLE_EQ allows
 * a few units in the last place.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/NumericHelpers.h"

namespace {

TEST(NumericHelpers, PowersOfTen) {
  for (int n = -10; n <= 20; ++n) EXPECT_EQ(Pow10(n), std::stod("1e" + std::to_string(n))) << n;
  // Outside -10..20 the expected value comes from std::pow; 400 overflows to infinity.
  EXPECT_EQ(Pow10(21), std::pow(10.0, 21));
  EXPECT_EQ(Pow10(-11), std::pow(10.0, -11));
  EXPECT_EQ(Pow10(400), HUGE_VAL);
}

TEST(NumericHelpers, RoundingToDecimalsTakesHalvesTowardZero) {
  struct Row {
    double x;
    int decimals;
    double rounded;
  };
  // Negative decimals round left of the point: 1234.5 with -2 scales to 12.345, rounds to 12 and
  // returns as 1200.
  const Row rows[] = {
      {2.5, 0, 2.0},     {2.7, 0, 3.0},   {-2.7, 0, -3.0}, {0.7, 0, 1.0},     {-2.5, 0, -2.0},
      {1.234, 2, 1.23},  {1.236, 2, 1.24}, {-1.236, 2, -1.24}, {0.0, 3, 0.0}, {1234.5, -2, 1200.0},
      // Beyond the 32-bit range of the scaled value.
      {123456789012.7, 0, 123456789013.0},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(RoundToDecimals(row.x, row.decimals), row.rounded) << row.x;
}

TEST(NumericHelpers, GuardedFunctionsStayInTheirDomain) {
  EXPECT_EQ(SafeSqrt(-1e-12), 0.0);
  EXPECT_EQ(SafeSqrt(16.0), 4.0);
  EXPECT_EQ(SafeAsin(1.0000001), kHalfPi);
  EXPECT_EQ(SafeAsin(-2.0), -kHalfPi);
  EXPECT_EQ(SafeAcos(1.0000001), 0.0);
  EXPECT_EQ(SafeAcos(-1.5), kPi);
  EXPECT_DOUBLE_EQ(SafeAcos(0.5), std::acos(0.5));
}

TEST(NumericHelpers, AnglesAndConstants) {
  EXPECT_EQ(kPi, std::acos(-1.0));
  EXPECT_EQ(kTwoPi, 2.0 * std::acos(-1.0));
  EXPECT_EQ(kHalfPi, std::acos(-1.0) * 0.5);
  EXPECT_EQ(kThreeHalfPi, std::acos(-1.0) * 3.0 * 0.5);
  EXPECT_EQ(kTwoPow52OverTen, 4503599627370496.0 / 10.0);
  EXPECT_DOUBLE_EQ(DegreesToRadians(180.0), kPi);
  EXPECT_DOUBLE_EQ(RadiansToDegrees(kHalfPi), 90.0);
  EXPECT_DOUBLE_EQ(RadiansToDegrees(DegreesToRadians(37.5)), 37.5);
}

TEST(NumericHelpers, VaxFloatingWords) {
  struct Row {
    std::uint32_t word;
    float value;
  };
  // Swapping the two 16-bit halves gives an IEEE pattern four times too large: 0x00004220 becomes
  // 0x42200000, which is 40.0, and a quarter of that is 10.0.
  const Row rows[] = {
      {0x00004080u, 1.0f},   // bytes 80 40 00 00
      {0x0000C080u, -1.0f},
      {0x00004220u, 10.0f},
      {0x00004000u, 0.5f},
      {0x0000421Cu, 9.75f},
      {0x00014080u, std::bit_cast<float>(0x3F800001u)},  // the low mantissa bits sit in the first half
      {0x00000000u, 0.0f},   // a VAX zero is a zero, not a huge negative number
  };
  for (const Row& row : rows) EXPECT_EQ(VaxFloatToFloat(row.word), row.value) << std::hex << row.word;
  // A set sign with a zero exponent is the VAX reserved operand, so it reads as NaN.
  EXPECT_TRUE(std::isnan(VaxFloatToFloat(0x00008000u)));
  // The smallest VAX exponents fall below the IEEE normal range and become denormals.
  EXPECT_EQ(VaxFloatToFloat(0x00000080u), std::ldexp(1.0f, -128));
  EXPECT_EQ(VaxFloatToFloat(0x00000100u), std::ldexp(1.0f, -127));
  EXPECT_EQ(VaxFloatToFloat(0x00000180u), std::ldexp(1.0f, -126));
}

}  // namespace
