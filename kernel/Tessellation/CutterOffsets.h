#pragma once
// Cutter offsets of the tool-offset smoothing.

#include "Geometry/Coordinates.h"
#include "Geometry/CutterShape.h"

// A cutter of the common kinds from its radius and corner radius: flat without a corner, ball when the corner
// fills the radius.
CCutterShape CutterShapeFromRadii(double radius, double cornerRadius);

// Where the cutter's corner centre lies from the contact point for a surface normal: corner radius along the
// unit normal plus the flat radius along its horizontal direction; zero for a zero normal.
CVector3d ContactOffsetForNormal(const CCutterShape& cutter, const CVector3d& normal);

// The mid-edge control point of a smoothed offset edge A'B' with the vertex normals at its ends: (u, z), the
// parameter along A'B' and the height.
struct CEdgeControlPoint {
  double u = 0.5;
  double z = 0.0;
};
CEdgeControlPoint ComputeEdgeControl(double smoothTol, const CVector3d& a, const CVector3d& normalA,
                                     const CVector3d& b, const CVector3d& normalB);
