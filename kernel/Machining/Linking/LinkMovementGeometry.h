#pragma once
// Small vector helpers of the link movement code: plan parts, lengths and plan distances.

#include <cmath>

#include "Geometry/Coordinates.h"

namespace linkgeo {

inline CVector2d XY(const CVector3d& v) { return {v.x, v.y}; }
inline double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
inline double Length(const CVector2d& v) { return std::sqrt(v.Dot(v)); }
inline double Distance(const CVector3d& a, const CVector3d& b) { return Length(a - b); }
inline double DistanceXY(const CVector3d& a, const CVector3d& b) { return Length(XY(a) - XY(b)); }
inline bool SameXY(const CVector3d& a, const CVector3d& b) { return a.x == b.x && a.y == b.y; }
// v over its length, or over 1 when that is 0.
inline CVector3d UnitOr1(const CVector3d& v) {
  const double l = Length(v);
  return v / (l == 0.0 ? 1.0 : l);
}
inline CVector2d UnitOr1(const CVector2d& v) {
  const double l = Length(v);
  return v / (l == 0.0 ? 1.0 : l);
}
inline CVector3d Lerp(const CVector3d& a, const CVector3d& b, double t) {
  return a == b ? a : a * (1.0 - t) + b * t;
}
inline CVector2d Lerp(const CVector2d& a, const CVector2d& b, double t) {
  return a == b ? a : a * (1.0 - t) + b * t;
}

}  // namespace linkgeo
