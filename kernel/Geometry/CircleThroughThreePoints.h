#pragma once
// The circle through three points in space.

#include "Geometry/Coordinates.h"

// False, leaving the outputs as they are, when two points coincide with the first or the three are nearly
// collinear (|a x b| below 0.001 |a| |b| for the edges a and b from the first point).
bool CircleThroughThreePoints(const CVector3d& p0, const CVector3d& p1, const CVector3d& p2, CVector3d& centre,
                              double& radius, CVector3d& normal);
