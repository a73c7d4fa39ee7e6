#pragma once
// The turn about an axis that the ToolMaker circle and rotational surfaces share. Angles count quarter turns:
// parameter t turns by t pi/2, so a full turn is 4 and the integers fall on the axis-aligned quarter points.

#include "Geometry/Coordinates.h"

// pi / 2, from acos(-1).
extern const double kTMQuarterTurn;
// The single-precision 0.01 of the ToolMaker evaluators' steps near poles and last nodes.
inline constexpr double kTMNearStep = static_cast<double>(0.01f);

// Index of the span holding a parameter: truncated toward zero, at most `last`; below 0 and not-a-number give 0.
int TMSpanIndex(double t, int last);

struct AxisPoint {
  CVector3d point;
  // The derivative of the point with respect to the angle parameter.
  CVector3d dt;
};

class AxisRotation {
public:
  // The axis is the direction scaled to length 1; a zero direction stays zero.
  void Set(const CVector3d& origin, const CVector3d& direction);

  CVector3d RotatePoint(double t, const CVector3d& p);
  // B + cos V + sin (axis x V), V taken as given.
  CVector3d RotateVector(double t, const CVector3d& base, const CVector3d& v);
  // The point F + R turned by t, and its t-derivative; `d` is turned with it. On the axis the derivative is
  // taken 0.01 along d (backwards when asked), so that poles and apexes keep a second direction.
  AxisPoint EvaluateFromFoot(double t, const CVector3d& foot, const CVector3d& radius, bool stepBack, CVector3d& d);
  AxisPoint EvaluateFromPoint(double t, const CVector3d& p, bool stepBack, CVector3d& d);

  const CVector3d& Origin() const { return origin_; }
  const CVector3d& Axis() const { return axis_; }

private:
  void UpdateAngle(double t);
  CVector3d FootOf(const CVector3d& p) const { return origin_ + axis_ * (p - origin_).Dot(axis_); }

  CVector3d origin_;
  CVector3d axis_;
  double angle_ = 0.0;
  double cosine_ = 1.0;
  double sine_ = 0.0;
};
