#pragma once
// Turn fractions in radians, formed once at load time from acos(-1) so that every unit uses the same values.

#include <cmath>

inline const double kPi = std::acos(-1.0);
inline const double kHalfPi = kPi / 2.0;
inline const double kTwoPi = kPi * 2.0;
