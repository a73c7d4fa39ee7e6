#pragma once
// The probing direction shared by vectors and results: from the surface point towards the point the probe
// starts from, of length 1 in single precision; coincident points give the zero vector (divided by 1).

#include <cmath>

#include "Geometry/Coordinates.h"

inline CVector3f InspectionDirection(const CVector3f& from, const CVector3f& onto) {
  const CVector3f d = from - onto;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return d / (length == 0.0f ? 1.0f : length);
}
