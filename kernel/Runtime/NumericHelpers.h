#pragma once
// Small numeric helpers shared by every subsystem.

#include <cmath>
#include <cstdint>

inline constexpr double kPi = 3.14159265358979323846;  // equals acos(-1)
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kHalfPi = kPi * 0.5;
inline constexpr double kThreeHalfPi = kPi * 3.0 * 0.5;
// 2 to the 52, divided by 10.
inline constexpr double kTwoPow52OverTen = 450359962737049.6;

// 10 to the n; exact table values for -10..20.
double Pow10(int n);
// Rounded to n decimals; an exact half goes toward zero (2.5 gives 2, -2.5 gives -2).
double RoundToDecimals(double x, int n);
// 0 for a negative argument; inline, since the drop cutter's closed forms call it in their innermost loops.
inline double SafeSqrt(double x) { return x < 0.0 ? 0.0 : std::sqrt(x); }
// The argument is clamped to [-1, 1] first, so rounding noise just outside the range does not give NaN.
double SafeAsin(double x);
double SafeAcos(double x);
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
// A VAX F-floating value as old files store it (the 32-bit word read little-endian).
float VaxFloatToFloat(std::uint32_t word);
