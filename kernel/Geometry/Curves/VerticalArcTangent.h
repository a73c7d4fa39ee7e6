#pragma once
// Where a straight line through a point touches the circle of a vertical arc.

#include "Geometry/Coordinates.h"

// Writes into tangent the point T of the arc's circle (centre C, start A, end B, upper half when upper is
// non-zero) whose tangent passes through P, and returns T's fraction along the arc from A (0) to B (1); -1 when
// P lies inside the circle, with T = P.
double VerticalArcTangentFraction(CVector3d& tangent, const CVector3d& C, const CVector3d& A, const CVector3d& B,
                                  int upper, const CVector3d& P);
