#pragma once
// An arc standing in the vertical plane through its chord, in the upper or the lower half of its circle.
// Angles are measured in that plane from the horizontal axis, in [0, 2 pi).

#include "Geometry/Coordinates.h"

class CVerticalArc {
public:
  // Keeps a reference to start: the caller keeps the point alive as long as the arc.
  CVerticalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool upper);

  const CVector3d& start;
  CVector3d centre, end;
  bool upper;
  CVector3d startRadial, endRadial;
  double radius;
  CVector3d chord;
  CVector3d planeNormal;
  CVector3d horizontalAxis;
  CVector2d start2d, end2d;
  double startAngleRaw, endAngleRaw;
  double startAngle, endAngle;

  // The stored end points themselves at their exact angles.
  CVector3d PointAtAngle(double angle) const;
};

// The unit horizontal normal of the plane of a vertical arc (from the chord, or from the radials when the chord
// is vertical).
CVector3d VerticalArcPlaneNormal(const CVector3d& startRadial, const CVector3d& endRadial, const CVector3d& chord,
                                 bool upper);
// Keeps an end angle in the arc's half of the circle.
double NormaliseVerticalArcAngle(bool upper, double angle);
// Fraction of q's direction along the vertical arc; 0 and 1 for the end points themselves.
double VerticalArcFraction(const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool upper,
                           const CVector3d& q, bool clampToUnit);
// atan2 moved into [0, 2 pi).
double PolarAngle2d(const CVector2d& v);
