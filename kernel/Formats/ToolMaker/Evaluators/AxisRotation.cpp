/*
 * Turns points, vectors and derivative frames about one axis. Set gives the axis and has to come
 * before the turns that rely on it. Each turn passes through UpdateAngle, which keeps the last
 * angle's sine and cosine in the object, so evaluating changes it and threads should not share one
 * instance.
 */
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"

#include <cmath>

const double kTMQuarterTurn = std::acos(-1.0) / 2.0;

namespace {
double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
CVector3d DivideOrKeep(const CVector3d& v) {
  const double length = Length(v);
  return length == 0.0 ? v : v / length;
}
}  // namespace

int TMSpanIndex(double t, int last) {
  // The negated test also catches not-a-number, and both bounds come before the cast so that it
  // cannot overflow; with last = 5, 2.7 gives 2.
  if (!(t > 0.0)) return 0;
  if (t >= static_cast<double>(last)) return last;
  return static_cast<int>(t);
}

void AxisRotation::Set(const CVector3d& origin, const CVector3d& direction) {
  origin_ = origin;
  axis_ = DivideOrKeep(direction);
}

void AxisRotation::UpdateAngle(double t) {
  const double angle = t * kTMQuarterTurn;
  if (angle == angle_) return;
  angle_ = angle;
  cosine_ = std::cos(angle);
  sine_ = std::sin(angle);
}

CVector3d AxisRotation::RotatePoint(double t, const CVector3d& p) {
  UpdateAngle(t);
  const CVector3d foot = FootOf(p);
  const CVector3d r = p - foot;
  // With a unit axis r is square to it, so the axial term of the general rotation formula drops
  // out.
  return foot + r * cosine_ + CrossProduct(axis_, r) * sine_;
}

CVector3d AxisRotation::RotateVector(double t, const CVector3d& base, const CVector3d& v) {
  UpdateAngle(t);
  return base + v * cosine_ + CrossProduct(axis_, v) * sine_;
}

AxisPoint AxisRotation::EvaluateFromFoot(double t, const CVector3d& foot, const CVector3d& radius, bool stepBack,
                                         CVector3d& d) {
  UpdateAngle(t);
  const double r = Length(radius);
  CVector3d rn = r == 0.0 ? radius : radius / r;
  CVector3d w = CrossProduct(axis_, rn);
  CVector3d e = rn * cosine_ + w * sine_;
  CVector3d tangent = w * cosine_ - rn * sine_;
  AxisPoint result;
  result.point = foot + e * r;
  result.dt = tangent * (r * kTMQuarterTurn);
  if (Length(result.dt) == 0.0) {
    const double step = stepBack ? -kTMNearStep : kTMNearStep;
    // On the axis a nearby point lends the radial direction; result.point stays where it was.
    const CVector3d q = result.point + DivideOrKeep(d) * step;
    const CVector3d r2 = q - FootOf(q);
    rn = UnitVector3d(r2);
    w = CrossProduct(axis_, rn);
    e = rn * cosine_ + w * sine_;
    tangent = w * cosine_ - rn * sine_;
    result.dt = tangent * (Length(r2) * kTMQuarterTurn);
  }
  // Splits d along the axis, rn and w and rebuilds it on their turned images. It must follow the
  // fallback, which replaces rn and w.
  d = axis_ * d.Dot(axis_) + e * d.Dot(rn) + tangent * d.Dot(w);
  return result;
}

AxisPoint AxisRotation::EvaluateFromPoint(double t, const CVector3d& p, bool stepBack, CVector3d& d) {
  const CVector3d foot = FootOf(p);
  return EvaluateFromFoot(t, foot, p - foot, stepBack, d);
}
