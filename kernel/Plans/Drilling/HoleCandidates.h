#pragma once
// The hole detection's candidates: one hole or one piece of a hole found on a CAD surface, with the
// orientation-free axis (canonical direction, foot and angles) its stores compare, and the three ordered
// stores of whole holes, partial cylinders and partial cones.

#include <set>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"

// The tolerances the comparators use: the detection plan's, or 1e-6 each without one.
struct HoleTolerances {
  double point = 1e-6;
  double pointSquared = 1e-12;
  double angle = 1e-6;  // radians
};

struct HoleCandidate {
  const HoleTolerances* tolerances = nullptr;  // may be null: 1e-6 for both tolerances
  CEntityKey surface;
  bool angleInV = false;  // the surface test's byte: the second parameter (v) runs around the axis
  CVector3d a, b;         // the axis at the end of diameter d0 and at the other end
  CVector3d direction;    // (A - B) normalised when longer than 2.220446e-15
  double d0 = 0.0, d1 = 0.0;
  CVector3d foot;         // the axis line's point nearest the origin
  double thetaX = 0.0, thetaZ = 0.0;
  double length = 0.0;

  double PointTolerance() const { return tolerances ? tolerances->point : 1e-6; }
  double AngleTolerance() const { return tolerances ? tolerances->angle : 1e-6; }
};

struct ConeCandidate : HoleCandidate {
  CVector3d apex;
  double apexAngle = 0.0;
};

// The direction with one orientation for both ways along an axis: upward, or for a nearly horizontal axis
// (|z| below the angle tolerance) towards +y in the XY plane.
CVector3d CanonicalDirection(const CVector3d& direction, double angleTolerance);
HoleCandidate BuildHoleCandidate(const HoleTolerances* tolerances, const CEntityKey& surface, bool angleInV,
                                 const CVector3d& a, const CVector3d& b, double d0, double d1);

// v over its length, or v itself (the zero vector) when the length is 0.
CVector3d UnitOrZero(const CVector3d& v);

// p before q within the tolerance: x, then y, then z.
bool PointLessWithin(const CVector3d& p, const CVector3d& q, double tolerance);
// Equal exactly when both lie on one axis line within the tolerances.
struct AxisLineLess {
  bool operator()(const HoleCandidate& x, const HoleCandidate& y) const;
};
struct CylinderPieceLess {
  bool operator()(const HoleCandidate& x, const HoleCandidate& y) const;
};
struct ConePieceLess {
  bool operator()(const ConeCandidate& x, const ConeCandidate& y) const;
};

// Equal elements keep their insertion order (a multiset inserts after its equals).
using HoleStore = std::multiset<HoleCandidate, AxisLineLess>;
using CylinderPieceStore = std::multiset<HoleCandidate, CylinderPieceLess>;
using ConePieceStore = std::multiset<ConeCandidate, ConePieceLess>;
