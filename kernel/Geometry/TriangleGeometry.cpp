/*
 * Solves for a point's place on a triangle from dot products alone, so one template serves both
 * the plane and space callers. The float caller widens its points to double before any
 * subtraction. The circumcircle works from the same two edges at A and leaves its outputs
 * unwritten when it returns false.
 */
#include "Geometry/TriangleGeometry.h"

#include <cmath>

namespace {

template <typename V>
double ProjectOntoTriangle(double& u, double& v, const V& A, const V& B, const V& C, const V& P) {
  const V e1 = B - A, e2 = C - A, w = P - A;
  const double k = e1.Dot(e2), e11 = e1.Dot(e1), e22 = e2.Dot(e2);
  const double D = k * k - e11 * e22;
  if (D == 0.0 || e11 == 0.0) return -1.0;
  const double w1 = e1.Dot(w), w2 = e2.Dot(w);
  // With A = (0,0), B = (2,0), C = (0,2), P = (0.5,1): e11 = e22 = 4, k = 0, D = -16, w1 = 1, w2 =
  // 2, so v = 0.5 and u = 0.25.
  v = (k * w1 - e11 * w2) / D;
  if (v < 0.0 || v > 1.0) return -1.0;
  u = (w1 - k * v) / e11;
  if (u < 0.0 || u + v > 1.0) return -1.0;
  const V offset = A + e1 * u + e2 * v - P;
  return offset.Dot(offset);
}

}  // namespace

double PointTriangleProjection3f(double& u, double& v, const CVector3f& A, const CVector3f& B, const CVector3f& C,
                                 const CVector3f& P) {
  return ProjectOntoTriangle(u, v, ToVector3d(A), ToVector3d(B), ToVector3d(C), ToVector3d(P));
}

double PointTriangleProjection2d(double& u, double& v, const CVector2d& A, const CVector2d& B, const CVector2d& C,
                                 const CVector2d& P) {
  return ProjectOntoTriangle(u, v, A, B, C, P);
}

bool Circumcircle3d(const CVector3d& A, const CVector3d& B, const CVector3d& C, CVector3d& centre, double& radius,
                    CVector3d& normal) {
  const CVector3d e1 = B - A, e2 = C - A;
  const double e11 = e1.Dot(e1), e22 = e2.Dot(e2);
  const double l1 = std::sqrt(e11), l2 = std::sqrt(e22);
  if (l1 == 0.0 || l2 == 0.0) return false;
  const CVector3d n = CrossProduct(e1, e2);
  const double nn = n.Dot(n), ln = std::sqrt(nn);
  // ln is l1 * l2 times the sine of the angle at A, so the bound does not depend on the triangle's
  // size.
  if (ln < 0.001 * l1 * l2) return false;
  normal = n / ln;
  const CVector3d bc = B - C;
  radius = l1 * l2 * std::sqrt(bc.Dot(bc)) / (2.0 * ln);
  const double k = e1.Dot(e2);
  centre = A + (e1 * (e22 * (e11 - k)) + e2 * (e11 * (e22 - k))) / (2.0 * nn);
  return true;
}
