#pragma once
// Arc geometry shared by the NC writers, the display, the simulation and the kernel's arcs: the plane code and
// direction, the angles and sweep, points along the arc, its box and its single-quadrant pieces. An arc is its
// start, end, centre and the unit normal of its plane, all in single precision.

#include <vector>

#include "model/MachiningTypes.h"

using TAffineVectorList = std::vector<TVector3f>;

struct TArcPlane {
  int Plane = 999;     // 17 XY, 18 XZ, 19 YZ, 999 none
  int Direction = 2;   // 2 clockwise, 3 counter-clockwise
};

struct TArcAngles {
  double Radius = 0;
  double StartAngle = 0;
  double EndAngle = 0;
  double Sweep = 0;
  bool Clockwise = false;
};

TArcPlane GetArcPlaneCode(double nx, double ny, double nz);
// An arc whose normal lies within the axis tolerance of an axis may still end off its start's plane (a
// vertical arc turned a fraction of a degree): written in that plane its end word would drop the difference.
// True when the ends differ along the plane's normal axis by more than the programs' last written digit.
bool LeavesArcPlane(const TArcPlane& code, const TVector3f& start, const TVector3f& end);
TArcAngles GetArcAngles(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal);
// Points at most about `stepSize` apart along the arc, from exactly Start to exactly End.
void InterpolateArc(const TVector3f& start, const TVector3f& end, const TVector3f& centre, TAffineVectorList* list,
                    double stepSize, const TVector3f& normal);
void GetArcBounds(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal,
                  TVector3f& min, TVector3f& max);
// The axis crossings after the start in the arc's direction, then the end unless it lies on an axis.
void SplitArcAtQuadrants(const TVector3f& start, const TVector3f& end, const TVector3f& centre,
                         TAffineVectorList* list, const TVector3f& normal);
int GetAngleOctant(double angleDegrees);
