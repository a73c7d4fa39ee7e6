/*
 * Decides from point samples alone whether a surface patch is a cylinder or a cone. It first finds
 * the parameter direction in which the surface is straight, then compares two rulings: parallel
 * ones lead to the cylinder test, others to the cone test with circles across the rulings. Each
 * failed check ends the recognition at once, and the samples sit at uneven fractions of the
 * ranges.
 */
#include "Evaluator/CylinderConeRecognition.h"

#include <cmath>
#include <utility>

#include "Geometry/TriangleGeometry.h"

namespace {

double LengthSquared(const CVector3d& v) { return v.Dot(v); }

double Length(const CVector3d& v) { return std::sqrt(LengthSquared(v)); }

// The foot of p on the line through `origin` along the unit `direction`.
CVector3d Foot(const CVector3d& origin, const CVector3d& direction, const CVector3d& p) {
  return origin + direction * (p - origin).Dot(direction);
}

}  // namespace

double InterpolateRange(const CInterval& r, double t) {
  if (r.lo == r.hi) return r.lo;
  return r.lo * (1.0 - t) + r.hi * t;
}

int RecogniseCylinderOrConeBySampling(const CSurfacePointFunction& P, const CInterval& U, const CInterval& V,
                                      const CCylinderConeQuery& query, CCylinderConeResult& result) {
  using namespace CylinderConeKind;
  const auto u = [&](double f) { return InterpolateRange(U, f); };
  const auto v = [&](double f) { return InterpolateRange(V, f); };
  // The cross product of two unit vectors has the sine of their angle as its length, so its
  // squared length is compared with the squared tolerance and no root is needed.
  const double tolSq = query.angleTolerance * query.angleTolerance;

  // A straight edge at the range start shows which direction the rulings run.
  const CVector3d A = P(u(0), v(0));
  {
    const CVector3d B = P(u(0.685), v(0));
    const CVector3d C = P(u(0.412), v(0));
    const CVector3d e1 = UnitVector3d(C - A);
    const CVector3d e2 = UnitVector3d(B - A);
    // A, C and B lie on one line when the chords from A to the other two are parallel. If they are
    // not, the same test runs along v, and a patch curved both ways is refused.
    result.rulingAlongU = LengthSquared(CrossProduct(e2, e1)) <= tolSq;
  }
  if (!result.rulingAlongU) {
    const CVector3d D = P(u(0), v(0.639));
    const CVector3d E = P(u(0), v(0.391));
    const CVector3d e1 = UnitVector3d(E - A);
    const CVector3d e2 = UnitVector3d(D - A);
    if (LengthSquared(CrossProduct(e2, e1)) > tolSq) return NotRecognised;
  }

  const double uA = u(0.432), uB = u(0.751), vA = v(0.347), vB = v(0.683);
  const CVector3d Q1 = P(uA, vA);
  CVector3d Q2 = P(uA, vB);
  CVector3d Q3 = P(uB, vA);
  const CVector3d Q4 = P(uB, vB);
  // Q1-Q3 and Q2-Q4 run along the rulings.
  if (!result.rulingAlongU) std::swap(Q2, Q3);
  const CVector3d r1 = UnitVector3d(Q3 - Q1);
  const CVector3d r2 = UnitVector3d(Q4 - Q2);

  if (LengthSquared(CrossProduct(r2, r1)) <= tolSq) {
    const CVector3d Q5 = P(u(0.591), v(0.427));
    // The feet of Q5 on the rulings through Q1 and Q4: three points of one cross-section.
    const CVector3d X1 = Q1 + r1 * (Q5 - Q1).Dot(r1);
    const CVector3d X2 = Q4 + r1 * (Q5 - Q4).Dot(r1);
    CVector3d centre, normal;
    double radius = -1.0;
    // X1, X2 and Q5 lie in the plane through Q5 normal to r1, so their circle has the cylinder's
    // radius and its centre is on the axis. On a flat patch, which also has parallel rulings, the
    // three points are collinear and no circle exists.
    if (!Circumcircle3d(Q5, X1, X2, centre, radius, normal) || radius <= 0.0) return NotRecognised;
    // Three points that are not collinear always fit some circle, so a further sample must lie at
    // the same distance from the axis. This turns down profiles such as an ellipse.
    const CVector3d Q6 = P(u(0.631), v(0.388));
    const CVector3d F = Foot(centre, r1, Q6);
    if (std::fabs(Length(Q6 - F) - radius) >= query.distanceTolerance) return NotRecognised;
    // A and T are the two ends of one ruling; their feet on the axis give the axis the length of
    // the patch.
    const CVector3d T = result.rulingAlongU ? P(u(1), v(0)) : P(u(0), v(1));
    result.diameter1 = result.diameter2 = 2.0 * radius;
    result.axis = CSegment3d(Foot(centre, r1, A), Foot(centre, r1, T));
    return Cylinder;
  }

  if (!query.allowCone) return NotRecognised;
  // A circle across the rulings at the ruling fraction p.
  const auto crossSection = [&](double p, CVector3d& centre, double& radius, CVector3d& normal) {
    // p runs along the rulings and q across them, whichever of u and v that is.
    const auto at = [&](double q) { return result.rulingAlongU ? P(u(p), v(q)) : P(u(q), v(p)); };
    return Circumcircle3d(at(0.388), at(0.529), at(0.657), centre, radius, normal);
  };
  CVector3d C1, n1, C2, n2, C3, n3;
  double R1 = 0.0, R2 = 0.0, R3 = 0.0;
  if (!crossSection(0.0, C1, R1, n1)) return NotRecognised;
  result.diameter1 = 2.0 * R1;
  if (!crossSection(1.0, C2, R2, n2)) return NotRecognised;
  // The cone's tolerance on parallel circles is the unsquared angle tolerance.
  if (LengthSquared(CrossProduct(n1, n2)) > query.angleTolerance) return NotRecognised;
  result.diameter2 = 2.0 * R2;
  if (!crossSection(0.487, C3, R3, n3)) return NotRecognised;
  if (LengthSquared(CrossProduct(n1, n3)) > query.angleTolerance) return NotRecognised;
  // The axis turns round together with the diameters: end circles of 4 and 10 give diameter1 = 10
  // and an axis from C2 to C1. Equal diameters keep the order of the range.
  if (result.diameter2 > result.diameter1) {
    std::swap(result.diameter1, result.diameter2);
    result.axis = CSegment3d(C2, C1);
  } else {
    result.axis = CSegment3d(C1, C2);
  }
  return Cone;
}
