/*
 * Decides which ends of core roughing passes count as trimmed, and shapes the plan path that
 * extends such an end to the extension boundary, as a line, an arc, or an arc with a tangent line.
 */
#include <cmath>

#include "Machining/EvaToolpathFrag.h"
#include "Machining/FragLinker.h"
#include "Machining/HorizontalLeadGeometry.h"
#include "Machining/ToolpathKinds.h"

namespace {

CVector2d Unit(const CVector2d& v) {
  double l = std::sqrt(v.Dot(v));
  if (l == 0.0) l = 1.0;
  return v / l;
}

}  // namespace

bool FragLinker::IsCoreRoughingTrimEnd(EvaToolpathFrag& frag, bool atStart) const {
  const CToolpathFrag& f = frag.Frag();
  if (evaluator->passKind != LinkPassKind::CoreRoughing || f.closed) return false;
  const std::int32_t type = database->GetEntityTypeNumber(f.sourceKey);
  if (type == ToolpathType::RampUp || type == ToolpathType::RampDown) return false;
  if (!evaluator->passesTrimmedOrRetyped) return true;
  const CVector3d p = atStart ? f.GetStartPoint() : f.GetEndPoint();
  return evaluator->IsNearTrimBoundary({p.x, p.y});
}

// Returns 1 for a line from P to E, 2 for an arc alone and 3 for an arc from P to T followed by a
// line to E. X is the direction at the far end.
int FragLinker::CoreRoughingExtensionPath(const CVector2d& P, const CVector2d& D, double r, CVector2d& E, CVector2d& T,
                                          CVector2d& X, bool& side, CVector2d& C) const {
  E = evaluator->NearestExtensionBoundaryPoint(P);
  X = Unit(E - P);
  side = false;
  C = P;
  if (r == 0.0 || -(X.Dot(D)) <= std::cos(evaluator->link.minSmoothingAngle)) {
    T = P;
    return 1;
  }
  // True when E lies to the right of D, which puts the circle's centre on that side too.
  side = X.x * D.y - X.y * D.x > 0.0;
  C = side ? P + CVector2d(D.y, -D.x) * r : P + CVector2d(-D.y, D.x) * r;
  T = CircleTangentPoint(E, P, C, r, side);
  if (!(T == P)) {
    X = Unit(E - T);
    return 3;
  }
  // The boundary lies inside the lead circle: the lead ends on the circle where it comes nearest.
  const CVector2d Q = C + Unit(E - C) * r;
  // A second projection from the boundary point refines the first guess Q; E then equals T, so no
  // line follows the arc.
  E = evaluator->NearestExtensionBoundaryPoint(Q);
  T = C + Unit(E - C) * r;
  E = T;
  const CVector2d radial = Unit(T - C);
  X = side ? PerpRight(radial) : PerpLeft(radial);
  return 2;
}
