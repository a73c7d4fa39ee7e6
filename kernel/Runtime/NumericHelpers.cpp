#include "Runtime/NumericHelpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

double Pow10(int n) {
  static constexpr std::array<double, 31> kTable = {
      1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
      1e6,   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  if (n >= -10 && n <= 20) return kTable[static_cast<std::size_t>(n + 10)];
  return std::pow(10.0, n);
}

double RoundToDecimals(double x, int n) {
  const double scale = Pow10(n);
  const double scaled = x * scale;
  // Truncating in double instead of a 32-bit integer keeps large values intact.
  double whole = std::trunc(scaled);
  const double rest = scaled - whole;
  if (std::fabs(rest) > 0.5) whole += rest > 0 ? 1.0 : -1.0;
  return whole / scale;
}

double SafeAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

double SafeAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

double DegreesToRadians(double degrees) {
  static const double factor = kTwoPi / 360.0;
  return degrees * factor;
}

double RadiansToDegrees(double radians) {
  static const double factor = 360.0 / kTwoPi;
  return radians * factor;
}

float VaxFloatToFloat(std::uint32_t word) {
  const std::uint32_t swapped = (word << 16) | (word >> 16);
  const std::uint32_t exponent = (swapped >> 23) & 0xFFu;
  const bool negative = (swapped & 0x80000000u) != 0;
  // A VAX exponent of 0 is zero (or, with the sign set, the reserved operand); the IEEE pattern trick below
  // would turn it into a huge negative number.
  if (exponent == 0) return negative ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
  // VAX exponents 1 and 2 fall below the IEEE normal range: build the denormal directly.
  if (exponent <= 2) {
    const double mantissa = 1.0 + static_cast<double>(swapped & 0x7FFFFFu) / 8388608.0;
    const double value = std::ldexp(mantissa, static_cast<int>(exponent) - 129);
    return static_cast<float>(negative ? -value : value);
  }
  // The VAX bias is two more than the IEEE one (hidden bit at 0.5 instead of 1 and bias 128 instead of 127).
  return std::bit_cast<float>(swapped - 0x1000000u);
}
