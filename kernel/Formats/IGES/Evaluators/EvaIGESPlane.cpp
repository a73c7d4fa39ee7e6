/*
 * Builds a plane's frame from its equation a x + b y + c z = d: the unit normal, the plane's point
 * nearest the coordinate origin and two perpendicular axes in the plane.
 */
#include "Formats/IGES/Evaluators/EvaIGESPlane.h"

#include <cmath>

#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr double kSteepAxis = 0.949999988079071;

CVector3d Normalised(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return length == 0.0 ? v : v / length;
}

}  // namespace

EvaIGESPlane::EvaIGESPlane(const CGeometryEvaluatorArgs& args)
    : EvaPlaneCommon(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* plane = dynamic_cast<const IGESPlane*>(Entity());
  if (!plane) ThrowAtSourceLocation("IGES Geometry\\EvaIGESPlane", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  const CVector3d coefficients{plane->a, plane->b, plane->c};
  const double length = std::sqrt(coefficients.Dot(coefficients));
  normal_ = Normalised(coefficients);
  // Dividing by the length allows coefficients of any scale: (0, 0, 2) with d 6 gives (0, 0, 3).
  // All-zero coefficients give the coordinate origin.
  origin_ = length == 0.0 ? CVector3d{} : normal_ * (plane->d / length);
  reference_ = std::fabs(normal_.z) > kSteepAxis ? CVector3d{1, 0, 0} : CVector3d{0, 0, 1};
  uAxis_ = Normalised(reference_ - normal_ * normal_.Dot(reference_));
  vAxis_ = Normalised(CrossProduct(normal_, uAxis_));
  SetRangesFromTrimmingCurves(false, false);
}
