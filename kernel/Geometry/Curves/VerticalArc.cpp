#include "Geometry/Curves/VerticalArc.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Box3f.h"

namespace {

double LengthOr1(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return length == 0.0 ? 1.0 : length;
}

CVector2d InPlane(const CVector3d& radial, const CVector3d& horizontalAxis) {
  return {horizontalAxis.Dot(radial), radial.z};
}

}  // namespace

CVector3d VerticalArcPlaneNormal(const CVector3d& startRadial, const CVector3d& endRadial, const CVector3d& chord,
                                 bool upper) {
  const CVector3d flat(chord.x, chord.y, 0.0);
  const CVector3d u = flat / LengthOr1(flat);
  const double side = upper ? 1.0 : -1.0;
  CVector3d normal(side * -u.y, side * u.x, 0.0);
  if (normal.Dot(normal) == 0.0) normal = CrossProduct(startRadial, endRadial);
  return normal / LengthOr1(normal);
}

double PolarAngle2d(const CVector2d& v) {
  double angle = std::atan2(v.y, v.x);
  if (angle < 0.0) angle += kTwoPi;
  // A tiny negative angle rounds up to a full turn.
  if (angle >= kTwoPi) angle = 0.0;
  return angle;
}

double NormaliseVerticalArcAngle(bool upper, double angle) {
  if (upper) {
    if (angle > kPi) return angle < 1.5 * kPi ? kPi : 0.0;
    return angle;
  }
  if (angle < kPi) return angle >= kHalfPi ? kPi : kTwoPi;
  return angle;
}

CVerticalArc::CVerticalArc(const CVector3d& start_, const CVector3d& centre_, const CVector3d& end_, bool upper_)
    : start(start_), centre(centre_), end(end_), upper(upper_) {
  startRadial = start - centre;
  endRadial = end - centre;
  radius = std::sqrt(startRadial.Dot(startRadial));
  chord = end - start;
  planeNormal = VerticalArcPlaneNormal(startRadial, endRadial, chord, upper);
  horizontalAxis = CVector3d(-planeNormal.y, planeNormal.x, 0.0);
  start2d = InPlane(startRadial, horizontalAxis);
  end2d = InPlane(endRadial, horizontalAxis);
  startAngleRaw = PolarAngle2d(start2d);
  endAngleRaw = PolarAngle2d(end2d);
  startAngle = NormaliseVerticalArcAngle(upper, startAngleRaw);
  endAngle = NormaliseVerticalArcAngle(upper, endAngleRaw);
}

CVector3d CVerticalArc::PointAtAngle(double angle) const {
  if (angle == startAngle) return start;
  if (angle == endAngle) return end;
  return centre + (horizontalAxis * std::cos(angle) + CVector3d(0.0, 0.0, 1.0) * std::sin(angle)) * radius;
}

double VerticalArcFraction(const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool upper,
                           const CVector3d& q, bool clampToUnit) {
  if (q == start) return 0.0;
  if (q == end) return 1.0;
  const CVector3d startRadial = start - centre, endRadial = end - centre;
  const CVector3d normal = VerticalArcPlaneNormal(startRadial, endRadial, end - start, upper);
  const CVector3d axis(normal.y, -normal.x, 0.0);
  const CVector2d s = InPlane(startRadial, axis), e = InPlane(endRadial, axis);
  const CArc2d arc(s, CVector2d(0.0, 0.0), e, s.x * e.y - s.y * e.x < 0.0);
  const double fraction = arc.FractionOf(InPlane(q - centre, axis));
  return clampToUnit ? std::clamp(fraction, 0.0, 1.0) : fraction;
}

void CBox3f::AddVerticalArc(bool upper, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                            bool skipStart) {
  if (!skipStart) AddPoint(ToVector3f(start));
  AddPoint(ToVector3f(end));
  const CVerticalArc arc(start, centre, end, upper);
  const double lo = std::min(arc.startAngle, arc.endAngle), hi = std::max(arc.startAngle, arc.endAngle);
  if (upper && lo < kHalfPi && kHalfPi < hi)
    AddPoint(ToVector3f(CVector3d(centre.x, centre.y, centre.z + arc.radius)));
  else if (!upper && lo < 1.5 * kPi && 1.5 * kPi < hi)
    AddPoint(ToVector3f(CVector3d(centre.x, centre.y, centre.z - arc.radius)));
}
