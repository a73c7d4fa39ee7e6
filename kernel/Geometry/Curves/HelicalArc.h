#pragma once
// A 3D arc about an arbitrary axis, optionally rising along it; its sense follows from its points, so its
// sweep never exceeds a half turn.

#include <vector>

#include "Geometry/Coordinates.h"

class CHelicalArc {
public:
  CVector3d start, centre, end;
  double radius = 0.0;
  CVector3d axis;  // used as given, not normalised
  bool planar = false;
  double startHeight = 0.0, endHeight = 0.0;
  CVector3d startRadial, endRadial;
  CVector3d tangentAxis;
  CVector2d start2d, end2d;  // in the arc's own frame: start2d = (0, radius)
  double cosTerm = 0.0, sinTerm = 0.0;
  bool clockwise = false;

  CHelicalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end, double radius,
              const CVector3d& axis, bool planar);

  // In [0, 2 pi).
  double Sweep() const;
  int SegmentCount(double tolerance) const;
  CVector3d PointAtFraction(double t) const;
  // Appends the start and then the chord points, each within the tolerance of the arc; at most 256 chords.
  void Linearise(std::vector<CVector3d>& points, double tolerance) const;

private:
  // start2d turned a quarter in the arc's direction.
  CVector2d TurnedStart() const { return clockwise ? PerpRight(start2d) : PerpLeft(start2d); }
};
