#pragma once
// Interpolation that returns an end itself when both ends are equal, so that constant values stay exact.

#include "Geometry/Coordinates.h"

constexpr double LerpScalar(double t, double a, double b) { return a == b ? a : (1.0 - t) * a + t * b; }
constexpr float LerpScalar(float t, float a, float b) {
  return a == b ? a : static_cast<float>((1.0 - double(t)) * a + double(t) * b);
}
constexpr CVector2d LerpVector2d(double t, const CVector2d& a, const CVector2d& b) {
  return a == b ? a : a * (1.0 - t) + b * t;
}
constexpr CVector2d Midpoint2d(const CVector2d& a, const CVector2d& b) { return a == b ? a : (a + b) / 2.0; }
