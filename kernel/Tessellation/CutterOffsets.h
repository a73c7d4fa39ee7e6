#pragma once
// The curved edges of the tool-offset smoothing.

#include "Geometry/Coordinates.h"

// The mid-edge control point of a smoothed offset edge A'B' with the vertex normals at its ends: (u, z), the
// parameter along A'B' and the height.
struct CEdgeControlPoint {
  double u = 0.5;
  double z = 0.0;
};
CEdgeControlPoint ComputeEdgeControl(double smoothTol, const CVector3d& a, const CVector3d& normalA,
                                     const CVector3d& b, const CVector3d& normalB);
