#pragma once
// Plane geometry of the horizontal leads: tangent points on a lead circle seen from a point, the length of a
// lead arc, where a helical lead starts on its circle, the common tangent of two lead circles, the side on
// which a fragment end can be moved clear of the surrounding toolpath, and writing a lead arc into a builder.

#include "Geometry/Coordinates.h"

class CTessLinearBase;
class ToolpathBuilder;

// The point where a tangent from E touches the circle (C, r) on `side` (true: P turns clockwise onto it),
// chosen against the reference point P; P itself when r is 0 or E lies on or inside the circle.
CVector2d CircleTangentPoint(const CVector2d& E, const CVector2d& P, const CVector2d& C, double r, bool side);

// k times the XY length of the arc around C from P to E, clockwise when `side`; 0 when P equals E.
double HorizontalLeadPathLength(double k, const CVector2d& P, const CVector2d& C, const CVector2d& E, bool side);

// The point on the circle (C, r) from which a descent of `slope` from height `from` ends at Q at height `to`,
// turning counter-clockwise towards Q when `direction` is false; the whole turns go to `laps`.
CVector2d HelixStartPoint(int& laps, double slope, double from, const CVector2d& C, const CVector2d& Q, double to,
                          double r, bool direction);

// The tangent that leaves circle 1 and reaches circle 2 in the given turning senses (clockwise flags); with
// `touching` the circles count as touching. False when there is none.
bool TangentBetweenCircles(CVector2d& t1, CVector2d& t2, const CVector2d& c1, double r1, bool clockwise1,
                           const CVector2d& c2, double r2, bool clockwise2, bool touching);

// The common tangent points of two lead circles, or, when there is none, the points of each circle nearest
// the other's circumference (and false).
bool CircleTangentOrClosestPoints(CVector2d& p1, CVector2d& p2, const CVector2d& c1, double r1, bool side1,
                                  const CVector2d& c2, double r2, bool side2, bool exactTouch);

// Writes the arc S to E around C as one profile, split at the point opposite E when it sweeps more than half
// a turn (a full turn when S and E meet in XY), the height following the sweep.
void AddHorizontalLeadArc(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E, const CVector2d& C,
                          double r, bool clockwise);

// The signed XY distance to every sub-path polyline of a toolpath: positive inside its closed profiles.
double SignedDistanceToToolpath(const CVector2f& point, const CTessLinearBase& toolpath);

// The angle on a circle of radius R at horizontal offset x from its vertical line.
double CircleAngleAtOffset(double x, double R);

// P moved by d across its direction D, to the left when that side keeps d - tolerance from the obstacle's
// profiles, else to the right; false when neither does, with the side of the larger clearance (the right on
// a tie).
bool OffsetToClearSide(const CTessLinearBase& obstacle, float tolerance, const CVector2d& P, const CVector2d& D,
                       double d, CVector2d& Q, bool& rightSide);
