/*
 * Builds a quadratic triangle patch from corners and edge control points, evaluates its points and
 * normals, and finds the patch parameters of a plan position. CurvedEdgeControl derives an edge's
 * control fraction and height from its end normals; CurvedTriangleControls turns offsets from
 * fraction 0.5 and heights into control points. Throughout, l weighs p1, m weighs p2 and 1 - l - m
 * weighs p0, so corners and edges must be passed in the same order to each function.
 */
#include "Geometry/CurvedTriangle.h"

#include <algorithm>
#include <cmath>

#include "Geometry/PolynomialRoots.h"
#include "Runtime/NumericHelpers.h"

namespace {

// The single-precision constants, at their widened values.
constexpr double kFractionLow = static_cast<double>(0.07f);
constexpr double kFractionHigh = static_cast<double>(0.93f);
constexpr double kFractionSnap = static_cast<double>(0.021f);
constexpr double kRootSlack = static_cast<double>(-0.01f);
constexpr double kEquationSlack = static_cast<double>(0.002f);
constexpr double kNegligibleLeverage = 1e-12;

CVector3d Widen(const CVector3f& p) { return {p.x, p.y, p.z}; }

// The control point of an edge a-b at plan fraction 0.5 + offset, at the given height.
CVector3f ControlPoint(const CVector3f& a, const CVector3f& b, float offset, float height) {
  // An edge without plan extent has one plan position, returned without interpolation rounding.
  if (a.x == b.x && a.y == b.y) return {a.x, a.y, height};
  const double t = 0.5 + static_cast<double>(offset);
  return {static_cast<float>(a.x * (1.0 - t) + b.x * t), static_cast<float>(a.y * (1.0 - t) + b.y * t), height};
}

}  // namespace

// Finds where the tangent planes at both ends meet above the chord: f is the plan fraction from
// p0, u the height over the chord. For (0,0,0) to (4,0,0) with normals (-1,0,1) and (3,0,1), num
// is 12 and den 16, so f = 0.75 and u = 3. Normal lengths cancel, but both z components must be
// non-zero.
CCurvedEdgeControl CurvedEdgeControl(double limit, const CVector3f& p0, const CVector3f& n0, const CVector3f& p1,
                                     const CVector3f& n1) {
  const CVector3d d = Widen(p1) - Widen(p0);
  const double o = d.Dot(Widen(n0));
  const double g = d.Dot(Widen(n1));
  const double num = g * n0.z;
  const double den = num - n1.z * o;
  double f = 0.5;
  // Accepts the quotient only when it lies strictly between 0 and 1, which also rules out den = 0;
  // otherwise f stays 0.5.
  if ((den > 0.0 && 0.0 < num && num < den) || (den <= 0.0 && den < num && num < 0.0)) {
    f = std::clamp(num / den, kFractionLow, kFractionHigh);
    // Snapping gives an offset of exactly 0, which CurvedTriangleInverse needs for its linear
    // shortcut.
    if (std::fabs(f - 0.5) < kFractionSnap) f = 0.5;
  }
  const double t0 = -f * o / n0.z;
  const double t1 = -(f - 1.0) * g / n1.z;
  // The heights differ when f is not the true meeting point, after clamping, snapping or the
  // default; their mean is then used.
  double u = t0 == t1 ? t0 : (t0 + t1) / 2.0;
  const double plan = d.x * d.x + d.y * d.y;
  const double c = std::sqrt(plan / (plan + d.z * d.z));
  // The curve rises half of u at its middle, and c, the cosine of the chord's slope, makes that
  // perpendicular to the chord. On a level edge with limit 0.1, u = 0.5 would rise 0.25, so u
  // becomes 0.2.
  if (std::fabs(c * u * 0.5) > limit) u = u > 0.0 ? 2.0 * limit / c : -(2.0 * limit / c);
  const float ff = static_cast<float>(f);
  const float chord = p0.z == p1.z ? p0.z : p0.z * (1.0f - ff) + p1.z * ff;
  return {f, static_cast<float>(chord + u)};
}

double QuadraticTriangleValue(double l, double m, double c0, double c1, double c2, double c01, double c12,
                              double c20) {
  // The weights sum to (o + l + m)^2 = 1. Edge controls are not on the surface: at l = 0.5, m = 0
  // the value is a quarter of c0 and c1 plus half of c01.
  const double o = 1.0 - l - m;
  return o * o * c0 + l * l * c1 + m * m * c2 + 2.0 * o * l * c01 + 2.0 * l * m * c12 + 2.0 * m * o * c20;
}

CVector3d QuadraticTrianglePoint(double l, double m, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                                 const CVector3f& j, const CVector3f& mid, const CVector3f& q) {
  return {QuadraticTriangleValue(l, m, p0.x, p1.x, p2.x, j.x, mid.x, q.x),
          QuadraticTriangleValue(l, m, p0.y, p1.y, p2.y, j.y, mid.y, q.y),
          QuadraticTriangleValue(l, m, p0.z, p1.z, p2.z, j.z, mid.z, q.z)};
}

void CurvedTriangleControls(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, float alpha, float h01,
                            float beta, float h12, float gamma, float h20, CVector3f& j, CVector3f& mid,
                            CVector3f& q) {
  // Offsets run along p0-p1, p1-p2 and p2-p0, so a positive gamma moves q towards p0.
  j = ControlPoint(p0, p1, alpha, h01);
  mid = ControlPoint(p1, p2, beta, h12);
  q = ControlPoint(p2, p0, gamma, h20);
}

CVector3d CurvedTriangleNormal(double l, double m, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                               float alpha, float h01, float beta, float h12, float gamma, float h20) {
  CVector3f jf, mf, qf;
  CurvedTriangleControls(p0, p1, p2, alpha, h01, beta, h12, gamma, h20, jf, mf, qf);
  const CVector3d P0 = Widen(p0), P1 = Widen(p1), P2 = Widen(p2), J = Widen(jf), M = Widen(mf), Q = Widen(qf);
  const double o = 1.0 - l - m;
  // Partial derivatives of the patch by l and m; their cross product points up when the corners
  // run counter-clockwise in plan.
  const CVector3d dl = P0 * (-2.0 * o) + P1 * (2.0 * l) + J * (2.0 - 4.0 * l - 2.0 * m) + M * (2.0 * m) - Q * (2.0 * m);
  const CVector3d dm = P0 * (-2.0 * o) + P2 * (2.0 * m) - J * (2.0 * l) + M * (2.0 * l) + Q * (2.0 - 2.0 * l - 4.0 * m);
  const CVector3d n = CrossProduct(dl, dm);
  return n == CVector3d() ? n : UnitVector3d(n);
}

// Solves q = a + l(b - a) + m(c - a) by Cramer's rule. With a (0,0), b (4,0), c (0,4) and q (1,2),
// den is 16 and the result (0.25, 0.5).
CVector2d LinearBarycentric(const CVector2d& q, const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  const double den = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const double l = (c.y - a.y) * (q.x - a.x) - (c.x - a.x) * (q.y - a.y);
  const double m = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  // Without plan area the undivided numerators come back.
  if (den == 0.0) return {l, m};
  return {l / den, m / den};
}

CVector2d CurvedTriangleInverse(const CVector2d& q, const CVector2d& p0, const CVector2d& p1, const CVector2d& p2,
                                double alpha, double beta, double gamma) {
  const CVector2d flat = LinearBarycentric(q, p0, p1, p2);
  if (alpha == 0.0 && beta == 0.0 && gamma == 0.0) return flat;  // the plan map is linear
  const double lf = flat.x, mf = flat.y;
  // A l^2 + B l + C l m + D = 0 and E m^2 + F m + G l m + H = 0.
  const double A = -2.0 * alpha, B = 1.0 + 2.0 * alpha, C = -2.0 * alpha - 2.0 * beta, D = -lf;
  const double E = 2.0 * gamma, F = 1.0 - 2.0 * gamma, G = 2.0 * beta + 2.0 * gamma, H = -mf;
  // Solving the first equation for m and putting it into the second leaves a polynomial in l
  // alone.
  double q4, q3, q2, q1, q0;
  if (E != 0.0) {
    q4 = E * A * A - G * C * A;
    q3 = 2.0 * E * A * B - F * C * A - G * C * B;
    q2 = E * (B * B + 2.0 * A * D) - F * C * B - G * C * D + H * C * C;
    q1 = 2.0 * E * B * D - F * C * D;
    q0 = E * D * D;
  } else {
    // With gamma 0 the second equation is linear in m, so the polynomial is at most a cubic.
    q4 = 0.0;
    q3 = -G * A;
    q2 = -F * A - G * B;
    q1 = H * C - F * B - G * D;
    q0 = -F * D;
  }
  const CQuarticRootPairs pairs = FactorQuartic(q4, q3, q2, q1, q0);

  bool found = false;
  double bestScore = -1.0;
  CVector2d best(-1.0, -1.0);
  auto consider = [&](double l, double m) {
    // Of several solutions the one nearest the flat coordinates wins; the penalty of 10 puts those
    // outside the triangle behind.
    double score = (lf - l) * (lf - l) + (mf - m) * (mf - m);
    if (std::min({l, m, 1.0 - l - m}) < 0.0) score += 10.0;
    if (!found || score < bestScore) {
      best = {l, m};
      bestScore = score;
      found = true;
    }
  };
  auto tryRoot = [&](double l) {
    const double k = C * l;
    // m from Eq1 divides by C l: with l at rounding level (a point on the side l = 0) that is noise over noise,
    // which may land near Eq2's other root and pass its check; Eq2 alone then gives m.
    const bool fromEq1 = std::fabs(k) > kNegligibleLeverage;
    double m1 = 0.0;
    if (fromEq1) {
      m1 = -(A * l * l + B * l + D) / k;
      // An m from the first equation that also satisfies the second is taken at once.
      if (std::fabs(m1 * (E * m1 + G * l + F) + H) <= kEquationSlack) {
        consider(l, m1);
        return;
      }
    }
    double x1 = 0.0, x2 = 0.0;
    const int count = SolveQuadratic(E, (G * l + F) / 2.0, H, 2.0, false, x1, x2);
    if (count >= 1) consider(l, x1);
    if (count == 2) consider(l, x2);
    // With fewer than two roots, the m that missed the check still competes by score.
    if (count < 2 && fromEq1) consider(l, m1);
  };
  const CRootPair list[2] = {pairs.first, pairs.second};
  for (int p = 0; p < 2; ++p) {
    // Rounding can push a double root's discriminant slightly below zero, so values down to -0.01
    // still count; a not-a-number is skipped.
    if (!(list[p].discriminant >= kRootSlack)) continue;
    const double r = SafeSqrt(list[p].discriminant);
    tryRoot(list[p].centre + r);
    if (p == 1 || r != 0.0) tryRoot(list[p].centre - r);
  }
  // Negative coordinates lie outside the triangle, so (-1, -1) cannot be mistaken for a position
  // in it.
  return found ? best : CVector2d(-1.0, -1.0);
}
