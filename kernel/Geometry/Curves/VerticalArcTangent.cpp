#include "Geometry/Curves/VerticalArcTangent.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Interval.h"
#include "Geometry/Curves/VerticalArc.h"

namespace {

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }

}  // namespace

double VerticalArcTangentFraction(CVector3d& tangent, const CVector3d& C, const CVector3d& A, const CVector3d& B,
                                  int upper, const CVector3d& P) {
  const double R = Length(A - C);
  if (Length(P - C) < R) {
    tangent = P;
    return -1.0;
  }
  const CVector3d e = A - C, f = B - C;
  const double R2 = R * R;
  const bool nearlyOpposite = f.Dot(e) / R2 < -0.99;
  const double side = upper ? 1.0 : -1.0;
  const CVector3d chord = B - A;
  CVector3d n(side * -chord.y, side * chord.x, 0.0);
  if (n.Dot(n) == 0.0) n = CrossProduct(e, f);
  n.z = 0.0;
  const double nLength = Length(n);
  if (nLength != 0.0) n = n / nLength;
  // P projected into the arc's plane.
  const CVector3d u(-n.y, n.x, 0.0);
  const double along = (P.x - C.x) * u.x + (P.y - C.y) * u.y;
  const CVector3d Q(C.x + along * u.x, C.y + along * u.y, P.z);
  const double L = Length(Q - C);
  const CVector3d w = UnitVector3d(Q - C);
  const double k = std::min(R2 / (L * L), 1.0);
  const double h = std::sqrt(std::max(k * (1.0 - k), 0.0));
  const CVector3d W = n * n.Dot(w) + CrossProduct(n, w);
  const CVector3d T1 = C + (w * k + W * h) * L;
  const CVector3d T2 = C + (w * k - W * h) * L;
  const double z1 = T1.z - C.z, z2 = T2.z - C.z;
  auto nearerToStart = [&]() -> const CVector3d& { return Length(T1 - A) < Length(T2 - A) ? T1 : T2; };
  if (upper) {
    if (z1 >= 0.0 && z2 >= 0.0)
      tangent = nearerToStart();
    else if (z1 >= 0.0 || z2 >= 0.0)
      tangent = z1 >= 0.0 ? T1 : T2;
    else
      tangent = z1 <= z2 ? T2 : T1;
  } else {
    if (z1 <= 0.0 && z2 <= 0.0)
      tangent = nearerToStart();
    else if (z1 <= 0.0 || z2 <= 0.0)
      tangent = z1 <= 0.0 ? T1 : T2;
    else
      tangent = z1 >= z2 ? T2 : T1;
  }
  const bool upperHalf = upper != 0;
  if (!nearlyOpposite) return VerticalArcFraction(A, C, B, upperHalf, tangent, false);
  // A half circle has no short way round: split it at its top or bottom point.
  const CVector3d M = C + CVector3d(0.0, 0.0, upperHalf ? R : -R);
  const double a1 = std::acos(std::clamp((M - C).Dot(e) / R2, -1.0, 1.0));
  const double a2 = std::acos(std::clamp(e.Dot(f) / R2, -1.0, 1.0));
  const double q1 = VerticalArcFraction(A, C, M, upperHalf, tangent, false);
  const double q2 = VerticalArcFraction(M, C, B, upperHalf, tangent, false);
  const CInterval unit(0.0, 1.0);
  if (unit.Contains(q1)) return a1 * q1 / a2;
  if (unit.Contains(q2)) return (a1 + (a2 - a1) * q2) / a2;
  return Length(B - tangent) > Length(A - tangent) ? 0.0 : 1.0;
}
