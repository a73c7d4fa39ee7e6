/*
 * Derives the circle from the two edges leaving the first point, and writes the outputs only once
 * degenerate input has been refused.
 */
#include "Geometry/CircleThroughThreePoints.h"

#include <cmath>

bool CircleThroughThreePoints(const CVector3d& p0, const CVector3d& p1, const CVector3d& p2, CVector3d& centre,
                              double& radius, CVector3d& normal) {
  const CVector3d a = p1 - p0, b = p2 - p0;
  const double aa = a.Dot(a), bb = b.Dot(b), ab = a.Dot(b);
  const double la = std::sqrt(aa), lb = std::sqrt(bb);
  const CVector3d axb = CrossProduct(a, b);
  const double cross2 = axb.Dot(axb), cross = std::sqrt(cross2);
  if (la == 0.0 || lb == 0.0 || !(cross >= 0.001 * la * lb)) return false;
  const CVector3d d = a - b;
  radius = la * lb * std::sqrt(d.Dot(d)) / (2.0 * cross);
  normal = axb / cross;
  // For (0,0,0), (2,0,0), (0,2,0) both weights are 0.5, so the centre is (1,1,0).
  centre = p0 + a * (bb * (aa - ab) / (2.0 * cross2)) + b * (aa * (bb - ab) / (2.0 * cross2));
  return true;
}
