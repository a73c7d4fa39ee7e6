// Arithmetic and trigonometry of the macro language; angles are in degrees.

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemFunctions.h"

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

double DegreesToRadians(double degrees) {
  static const double factor = kTwoPi * 0.002777777777777778;
  return degrees * factor;
}

double RadiansToDegrees(double radians) {
  static const double factor = 360.0 / kTwoPi;
  return radians * factor;
}

double PowerOfTen(int n) {
  static const double table[31] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                   1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12,  1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  if (n >= -10 && n <= 20) return table[n + 10];
  return std::pow(10.0, n);
}

// Truncation toward zero of values that fit an int; beyond that range the result is the saturated int.
std::int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

double RoundToDecimals(double x, int n) {
  const double p = PowerOfTen(n);
  // Places beyond the doubles: every finite value already has them all, and nothing is left of a power of ten
  // below the smallest double (the steps below would give NaN for both).
  if (p == 0.0) return 0.0;
  const double y = x * p;
  if (std::isinf(y) && std::isfinite(x)) return x;
  const double t = std::trunc(y);
  const double f = y - t;
  double rounded = t;
  if (std::fabs(f) > 0.5) rounded = y > 0 ? t + 1 : t - 1;
  return rounded / p;
}

using RealFunction = double (*)(double);

void ApplyReal(CMacroProgram& program, CMacroList* result, RealFunction function) {
  const double r = RealArgument(program, 0);
  SetResult(result, function(r));
}

}  // namespace

void Native_abs(CMacroProgram& program, CMacroList* result) {
  const std::int32_t i = IntArgument(program, 0);
  // The most negative int has no positive counterpart and is returned unchanged.
  SetResult(result, i == std::numeric_limits<std::int32_t>::min() ? i : std::abs(i));
}

void Native_fabs(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::fabs(r); }); }
void Native_square(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return r * r; }); }
void Native_cube(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return r * (r * r); }); }
// A negative argument gives no number, as log's and pow's outside their domains do, so that a plan's value
// computed from it is refused where it was taken as 0. The plans' own formulas never take the root of a
// negative number: they take max(..., 0.0) or test the sign first.
void Native_sqrt(CMacroProgram& program, CMacroList* result) {
  ApplyReal(program, result, [](double r) { return std::sqrt(r); });
}
void Native_log(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::log(r); }); }
void Native_log10(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::log10(r); }); }
void Native_floor(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::floor(r); }); }
void Native_ceil(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::ceil(r); }); }

void Native_pow(CMacroProgram& program, CMacroList* result) {
  const double x = RealArgument(program, 0);
  const double y = RealArgument(program, 1);
  SetResult(result, std::pow(x, y));
}

void Native_round(CMacroProgram& program, CMacroList* result) {
  const double x = RealArgument(program, 0);
  const std::int32_t n = IntArgument(program, 1);
  SetResult(result, RoundToDecimals(x, n));
}

void Native_radians(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, RadiansToDegrees); }

void Native_arg(CMacroProgram& program, CMacroList* result) {
  const double x = RealArgument(program, 0);
  const double y = RealArgument(program, 1);
  double a = std::atan2(y, x);
  if (a < 0.0) {
    a += kTwoPi;
    if (a >= kTwoPi) a -= kTwoPi;
  }
  SetResult(result, RadiansToDegrees(a));
}

void Native_integer(CMacroProgram& program, CMacroList* result) {
  const double r = RealArgument(program, 0);
  SetResult(result, TruncateToInt(r));
}

void Native_sin(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::sin(DegreesToRadians(r)); }); }
void Native_asin(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return RadiansToDegrees(std::asin(r)); }); }
void Native_tan(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::tan(DegreesToRadians(r)); }); }
void Native_atan(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return RadiansToDegrees(std::atan(r)); }); }
void Native_cos(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return std::cos(DegreesToRadians(r)); }); }
void Native_acos(CMacroProgram& program, CMacroList* result) { ApplyReal(program, result, [](double r) { return RadiansToDegrees(std::acos(r)); }); }
