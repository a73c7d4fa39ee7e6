#pragma once
// Projections onto triangles and the circumcircle of three points.

#include "Geometry/Coordinates.h"

// Squared distance from P to its projection on the triangle's plane, with the projection's barycentric
// coordinates (A + u (B - A) + v (C - A)) in u and v; -1 when the projection falls outside the triangle or the
// triangle is degenerate. u and v keep what was computed before the test that failed.
double PointTriangleProjection3f(double& u, double& v, const CVector3f& A, const CVector3f& B, const CVector3f& C,
                                 const CVector3f& P);
// The same in the plane: the result is only the rounding residue.
double PointTriangleProjection2d(double& u, double& v, const CVector2d& A, const CVector2d& B, const CVector2d& C,
                                 const CVector2d& P);
// False for a degenerate triangle (a side of length 0, or a corner at A flatter than about 0.06 degrees).
bool Circumcircle3d(const CVector3d& A, const CVector3d& B, const CVector3d& C, CVector3d& centre, double& radius,
                    CVector3d& normal);
