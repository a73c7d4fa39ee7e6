#pragma once
// Curved triangles: quadratic Bezier triangles over a flat triangle (P0, P1, P2) whose three edge control points
// lift the edges so that the surface follows the vertex normals. A point is addressed by (l, m), the weights of
// P1 and P2 (P0 weighs o = 1 - l - m). In the compact form each edge P0-P1, P1-P2, P2-P0 carries an offset (the
// control's plan fraction along the edge less 0.5) and the control's height.

#include "Geometry/Coordinates.h"

struct CCurvedEdgeControl {
  double fraction = 0.5;  // along the edge from its first end
  double height = 0.0;    // single-precision value
};

// The control of the edge P0-P1 from the unit normals at its ends: where their tangent planes meet above the
// chord, its lift limited so that half of it, across the chord, stays within `limit`.
CCurvedEdgeControl CurvedEdgeControl(double limit, const CVector3f& p0, const CVector3f& n0, const CVector3f& p1,
                                     const CVector3f& n1);

double QuadraticTriangleValue(double l, double m, double c0, double c1, double c2, double c01, double c12, double c20);
// The surface point of the full form: corners and the controls J (P0-P1), M (P1-P2), Q (P2-P0).
CVector3d QuadraticTrianglePoint(double l, double m, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                                 const CVector3f& j, const CVector3f& mid, const CVector3f& q);
// The full form's three control points from the compact one.
void CurvedTriangleControls(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, float alpha, float h01,
                            float beta, float h12, float gamma, float h20, CVector3f& j, CVector3f& mid, CVector3f& q);
// The unit normal at (l, m), not oriented; a zero cross product comes back unchanged.
CVector3d CurvedTriangleNormal(double l, double m, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                               float alpha, float h01, float beta, float h12, float gamma, float h20);
// The weights of B and C of q in the flat triangle; a degenerate triangle gives the undivided numerators.
CVector2d LinearBarycentric(const CVector2d& q, const CVector2d& a, const CVector2d& b, const CVector2d& c);
// The (l, m) whose surface point lies over q in plan; (-1, -1) when no root is found. A point outside the
// triangle gives parameters outside [0, 1].
CVector2d CurvedTriangleInverse(const CVector2d& q, const CVector2d& p0, const CVector2d& p1, const CVector2d& p2,
                                double alpha, double beta, double gamma);

// The n * n flat triangles of a curved triangle's full form, each handed to `emit` as three corners.
template <class Emit>
void ForEachQuadraticTriangleFacet(int n, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                                   const CVector3f& j, const CVector3f& mid, const CVector3f& q, Emit&& emit) {
  const float step = 1.0f / static_cast<float>(n);
  auto at = [&](float l, float m) { return ToVector3f(QuadraticTrianglePoint(l, m, p0, p1, p2, j, mid, q)); };
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n - i + 1; ++k) {
      const float a0 = static_cast<float>(i - 1) * step, a1 = static_cast<float>(i) * step;
      const float b0 = static_cast<float>(k - 1) * step, b1 = static_cast<float>(k) * step;
      const CVector3f A = at(a0, b0), B = at(a0, b1), C = at(a1, b0);
      emit(A, C, B);
      if (i + k <= n) emit(C, at(a1, b1), B);
    }
  }
}
