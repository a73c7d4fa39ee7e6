#include "Tessellation/CutterOffsets.h"

#include <algorithm>
#include <cmath>

CEdgeControlPoint ComputeEdgeControl(double smoothTol, const CVector3d& a, const CVector3d& nA, const CVector3d& b,
                                     const CVector3d& nB) {
  const CVector3d e = b - a;
  const double g = e.Dot(nB);
  const double o = e.Dot(nA);
  const double m = g * nA.z;
  const double r = m - nB.z * o;
  CEdgeControlPoint result;
  double u = 0.5;
  if ((r > 0 && m > 0 && m < r) || (r <= 0 && r < m && m < 0)) {
    u = std::clamp(m / r, 0.07, 0.93);
    if (std::fabs(u - 0.5) < 0.021) u = 0.5;
  }
  const double first = -(o * u / nA.z);
  const double second = -((u - 1.0) * g / nB.z);
  double bulge = first != second ? (first + second) / 2.0 : first;
  const double s = std::hypot(e.x, e.y);
  if (std::fabs(s * bulge / 2.0) > smoothTol) bulge = std::copysign(2.0 * smoothTol / s, bulge);
  const double height = a.z == b.z ? a.z : a.z + (b.z - a.z) * u;
  result.u = u;
  result.z = height + bulge;
  return result;
}
