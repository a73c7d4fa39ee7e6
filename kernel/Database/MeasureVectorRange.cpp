/*
 * Keeps a running minimum and maximum of the dot products between the fed points and the
 * direction. Edges and arcs come down to calls of the virtual AddVertex, for their end points and,
 * on arcs, for points worked out on the curve, so the count is of feeds, not of distinct points.
 * Rotation and z offset act only on what is fed afterwards and must be set before the points they
 * belong to.
 */
#include "Database/MeasureVectorRange.h"

#include <cmath>

#include "Geometry/DiamondAngles.h"
#include "Geometry/Quaternion.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

double IntoTurn(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

bool Between(double a, double lo, double hi) { return lo <= hi ? lo <= a && a <= hi : hi <= a && a <= lo; }
}  // namespace

// The member function Octant hides the free one, hence the leading ::. The stored angles start at
// zero, which matches a direction_ equal to the base.
CMeasureVectorRange::CMeasureVectorRange(const CVector3f& direction)
    : baseDirection_(direction), octant_(::Octant(direction)), direction_(direction) {}

void CMeasureVectorRange::AddVertex(const CVector3f& p, int) {
  const float along = direction_.x * p.x + direction_.y * p.y + direction_.z * (p.z + zOffset_);
  // The first point sets both ends, so the initial field values take no part in the comparisons.
  if (count_ == 0) {
    minimum_ = maximum_ = along;
  } else if (along < minimum_) {
    minimum_ = along;
  } else if (along > maximum_) {
    maximum_ = along;
  }
  ++count_;
}

int CMeasureVectorRange::SetRotation(float a, float b, float c) {
  if (a != angleA_ || b != angleB_ || c != angleC_) {
    // Turning the direction backwards gives the same dot products as turning each point forwards,
    // so points can be fed unrotated. Zero angles take the base itself, free of rounding.
    direction_ = (a == 0.0f && b == 0.0f && c == 0.0f)
                     ? baseDirection_
                     : CQuaternion(CRotationAngles(a, b, c)).InverseRotate(baseDirection_);
    angleA_ = a;
    angleB_ = b;
    angleC_ = c;
  }
  octant_ = ::Octant(direction_);
  return octant_;
}

void CMeasureVectorRange::DrawEdge(const CVector3f& start, const CVector3f& end, bool continues, int colour) {
  // When continues is set, start must already have been fed as the end of the previous piece.
  if (!continues) AddVertex(start, colour);
  AddVertex(end, colour);
}

void CMeasureVectorRange::DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                    const CVector3f& end, bool continues, int colour) {
  if (!continues) AddVertex(start, colour);
  AddVertex(end, colour);
  const CVector2d toward(direction_.x, direction_.y);
  // A vertical direction gains nothing from the circle's sideways reach, and a zero vector has no
  // angle to compare.
  if (toward.x == 0.0 && toward.y == 0.0) return;
  const CVector2d fromStart(start.x - centre.x, start.y - centre.y), fromEnd(end.x - centre.x, end.y - centre.y);
  const double radius = std::sqrt(fromEnd.x * fromEnd.x + fromEnd.y * fromEnd.y);
  const double a = fromStart.DiamondAngle(), b = fromEnd.DiamondAngle();
  CVector2d chosen;
  if (DiamondAngleBetween(a, b, toward.DiamondAngle(), clockwise))
    chosen = toward;
  else if (DiamondAngleBetween(a, b, CVector2d(-toward.x, -toward.y).DiamondAngle(), clockwise))
    chosen = CVector2d(-toward.x, -toward.y);
  else
    return;
  const CVector2d unit = UnitVector2d(chosen);
  const float x = static_cast<float>(centre.x + radius * unit.x), y = static_cast<float>(centre.y + radius * unit.y);
  // The height at this point is not worked out; feeding it at both end heights brackets the value.
  AddVertex(CVector3f(x, y, start.z), colour);
  AddVertex(CVector3f(x, y, end.z), colour);
}

void CMeasureVectorRange::DrawArc3D(bool direction, const CVector3d& start, const CVector3d& centre,
                                    const CVector3d& end, bool continues, int colour) {
  if (!continues) AddVertex(ToVector3f(start), colour);
  AddVertex(ToVector3f(end), colour);
  // The arc's plane holds the vertical and one horizontal direction u.
  CVector3d u(start.x - centre.x, start.y - centre.y, 0.0);
  // A start straight above or below the centre gives no horizontal direction, so the end supplies
  // it.
  if (u.x == 0.0 && u.y == 0.0) u = CVector3d(end.x - centre.x, end.y - centre.y, 0.0);
  const double length = std::sqrt(u.x * u.x + u.y * u.y);
  if (length == 0.0) return;
  u = CVector3d(u.x / length, u.y / length, 0.0);
  const double du = direction_.x * u.x + direction_.y * u.y, dz = direction_.z;
  // The direction is perpendicular to the arc's plane, so the whole arc projects to one value.
  if (du == 0.0 && dz == 0.0) return;
  const auto angleOf = [&](const CVector3d& p) {
    return IntoTurn(std::atan2(p.z - centre.z, (p.x - centre.x) * u.x + (p.y - centre.y) * u.y));
  };
  const double from = angleOf(start), to = angleOf(end);
  const double radius = std::sqrt((end.x - centre.x) * (end.x - centre.x) + (end.y - centre.y) * (end.y - centre.y) +
                                  (end.z - centre.z) * (end.z - centre.z));
  double angle = IntoTurn(std::atan2(dz, du));
  if (angle == 0.0 && !direction) angle = kTwoPi;
  const auto add = [&](double t) {
    AddVertex(CVector3f(static_cast<float>(centre.x + radius * std::cos(t) * u.x),
                        static_cast<float>(centre.y + radius * std::cos(t) * u.y),
                        static_cast<float>(centre.z + radius * std::sin(t))),
              colour);
  };
  if (Between(angle, from, to)) add(angle);
  // On the full circle the projection is least half a turn from where it is greatest; 3*pi/2 gives
  // 5*pi/2, folded back to pi/2.
  double opposite = angle + kPi;
  if (opposite >= kTwoPi) opposite -= kTwoPi;
  if (Between(opposite, from, to)) add(opposite);
}

bool CMeasureVectorRange::BoxMayExtendRange(const CBox3f& box) const {
  // With nothing measured or an empty box, nothing can be ruled out, so the answer is yes.
  if (count_ == 0 || box.IsEmpty()) return true;
  CBox3f raised = box;
  if (zOffset_ != 0.0f) {
    raised.zmin += zOffset_;
    raised.zmax += zOffset_;
    raised.count = 6;
  }
  const CIntervalF along = raised.ProjectOnAxis(direction_);
  // Touching is not extending: with 2 to 8 measured, a box spanning 3 to 8 gives false and one
  // spanning 3 to 9 gives true.
  return along.lo < minimum_ || along.hi > maximum_;
}
