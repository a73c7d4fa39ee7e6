/*
 * Evaluates planes directly and cylinders, cones and spheres by turning a meridian, and hands
 * NURBS records to the rational B-spline evaluator. The shared constructor checks the entity and
 * derives the vectors; each kind then sets its parameter ranges. Evaluate turns the radius vector
 * for u by v, while the derivatives pass the unturned u-derivative through EvaluateFromFoot, which
 * turns it in place and returns the v-derivative. The transformation is applied last.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMAnalyticSurfaces.h"

#include <cmath>

#include "Geometry/SortedLists.h"
#include "Evaluator/EvaluatorLog.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMNurbs.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"
#include "Runtime/Ids.h"

// Equal neighbours pass, so 0, 0, 1, 1 is accepted and 0, 2, 1 is refused; the negated comparison
// refuses a not-a-number on either side as well.
void RequireNonDecreasingKnots(const std::vector<double>& knots, int record, const char* source) {
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) {
      LogEvaluatorMessage(EvaluatorLogSeverity::Error, FormatResourceString(MessageId::DecreasingKnots, record));
      ThrowAtSourceLocation(source, __LINE__, MessageId::BadInputData);
    }
}

EvaTMAxisSurface::EvaTMAxisSurface(const CGeometryEvaluatorArgs& args, std::int32_t type, const char* source,
                                   int typeLine, int rangeLine)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* entity = dynamic_cast<const TMAxisEntity*>(Entity());
  // One class serves several kinds, so the type number must match too; after this the derived
  // constructors can use static_cast.
  if (!entity || entity->GetTypeNumber() != type)
    ThrowAtSourceLocation(source, typeLine, MessageId::EntityWrongTypeInEvaluator);
  if (entity->uRange.min == entity->uRange.max || entity->vRange.min == entity->vRange.max)
    ThrowAtSourceLocation(source, rangeLine, MessageId::BadInputData);
  origin_ = entity->point0;
  axisStep_ = entity->point1 - entity->point0;
  radial_ = entity->point2 - entity->point1;
  rotation_.Set(entity->point0, entity->direction);
}

int EvaTMAxisSurface::GetUBreakPoints(std::vector<double>& breaks) {
  // The sphere sets this flag, as its equator falls on the integer u = 1.
  if (integerUBreaks_) return TMIntegerBreaks(breaks, uRange_);
  return SetRange(breaks, uRange_);
}

int EvaTMAxisSurface::GetVBreakPoints(std::vector<double>& breaks) {
  // Integers in v are quarter turns; the plane clears the flag because its v is a length along the
  // radius vector.
  if (turns_) return TMIntegerBreaks(breaks, vRange_);
  return SetRange(breaks, vRange_);
}

EvaTMPlane::EvaTMPlane(const CGeometryEvaluatorArgs& args)
    : EvaTMAxisSurface(args, TMPlane::kTypeNumber, "toolmaker\\EvaTMPlane", 21, 26) {
  const auto* plane = static_cast<const TMAxisEntity*>(Entity());
  // Three equal points leave both the axis step and the radius vector zero, so every parameter
  // would give the same point.
  if (plane->point0 == plane->point1 && plane->point0 == plane->point2)
    ThrowAtSourceLocation("toolmaker\\EvaTMPlane", 30, MessageId::BadInputData);
  turns_ = false;
  SetParameterRanges({plane->uRange.min, plane->uRange.max}, {plane->vRange.min, plane->vRange.max});
}

EvaTMCylinder::EvaTMCylinder(const CGeometryEvaluatorArgs& args)
    : EvaTMAxisSurface(args, TMCylinder::kTypeNumber, "toolmaker\\EvaTMCylinder", 22, 27) {
  const auto* entity = static_cast<const TMAxisEntity*>(Entity());
  SetParameterRanges({entity->uRange.min, entity->uRange.max}, {entity->vRange.min, entity->vRange.max});
}

CVector3d EvaTMCylinder::Evaluate(double u, double v) {
  // With the axis along z and radius vector (2, 0, 0), v = 1 puts the point at the foot plus (0,
  // 2, 0).
  return ApplyTransformToPoint(rotation_.RotateVector(v, Foot(u), radial_));
}

CVector3d EvaTMCylinder::DerivativeU(double u, double v) {
  CVector3d d = axisStep_;
  // d goes in as the unturned u-derivative and comes back turned; only that is wanted here, so the
  // returned point is dropped.
  rotation_.EvaluateFromFoot(v, Foot(u), radial_, u >= 1.0 - kTMNearStep, d);
  return ApplyTransformToVector(d);
}

CVector3d EvaTMCylinder::DerivativeV(double u, double v) {
  CVector3d d = axisStep_;
  return ApplyTransformToVector(rotation_.EvaluateFromFoot(v, Foot(u), radial_, u >= 1.0 - kTMNearStep, d).dt);
}

EvaTMCone::EvaTMCone(const CGeometryEvaluatorArgs& args)
    : EvaTMAxisSurface(args, TMCone::kTypeNumber, "toolmaker\\EvaTMCone", 22, 27) {
  const auto* entity = static_cast<const TMAxisEntity*>(Entity());
  SetParameterRanges({entity->uRange.min, entity->uRange.max}, {entity->vRange.min, entity->vRange.max});
}

CVector3d EvaTMCone::Evaluate(double u, double v) {
  // The radius grows linearly from 0 at Point0, the apex, to the full radius vector at u = 1.
  return ApplyTransformToPoint(rotation_.RotateVector(v, Foot(u), radial_ * u));
}

CVector3d EvaTMCone::DerivativeU(double u, double v) {
  CVector3d d = axisStep_ + radial_;
  rotation_.EvaluateFromFoot(v, Foot(u), radial_ * u, u >= 1.0 - kTMNearStep, d);
  return ApplyTransformToVector(d);
}

CVector3d EvaTMCone::DerivativeV(double u, double v) {
  // At the apex the radius is zero and the step of 0.01 along d supplies a direction: axis step
  // (0, 0, 1) and radius vector (1, 0, 0) give a v-derivative about 0.0111 long before the
  // transformation.
  CVector3d d = axisStep_ + radial_;
  return ApplyTransformToVector(rotation_.EvaluateFromFoot(v, Foot(u), radial_ * u, u >= 1.0 - kTMNearStep, d).dt);
}

EvaTMSphere::EvaTMSphere(const CGeometryEvaluatorArgs& args)
    : EvaTMAxisSurface(args, TMSphere::kTypeNumber, "toolmaker\\EvaTMSphere", 22, 27) {
  const auto* entity = static_cast<const TMAxisEntity*>(Entity());
  integerUBreaks_ = true;
  SetParameterRanges({entity->uRange.min, entity->uRange.max}, {entity->vRange.min, entity->vRange.max});
}

CVector3d EvaTMSphere::Evaluate(double u, double v) {
  // At u = 0.5 the factor is sqrt(0.75) and the foot lies half an axis step from the centre; when
  // both vectors have the same length, 0.25 + 0.75 = 1 keeps the point on the sphere.
  return ApplyTransformToPoint(rotation_.RotateVector(v, Foot(u), radial_ * SafeSqrt(2.0 * u - u * u)));
}

AxisPoint EvaTMSphere::Derivatives(double u, double v, CVector3d& du) {
  const double c = SafeSqrt(2.0 * u - u * u);
  // The meridian's u-derivative; at the poles, where it is unbounded, its direction scaled by c.
  du = c > 0.0 ? axisStep_ + radial_ * ((1.0 - u) / c) : radial_ * (1.0 - u);
  // At u = 2 du is minus the radius vector, so stepping backwards lands on the same side of the
  // axis as the forward step does at u = 0.
  return rotation_.EvaluateFromFoot(v, Foot(u), radial_ * c, u >= 2.0 - kTMNearStep, du);
}

CVector3d EvaTMSphere::DerivativeU(double u, double v) {
  CVector3d du;
  Derivatives(u, v, du);
  return ApplyTransformToVector(du);
}

CVector3d EvaTMSphere::DerivativeV(double u, double v) {
  CVector3d du;
  return ApplyTransformToVector(Derivatives(u, v, du).dt);
}

EvaTMNurbSurface::EvaTMNurbSurface(const CGeometryEvaluatorArgs& args)
    : EvaRationalBSplineSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* surface = dynamic_cast<const TMNurbSurface*>(Entity());
  if (!surface) ThrowAtSourceLocation("toolmaker\\EvaTMNurbSurface", 21, MessageId::EntityWrongTypeInEvaluator);
  // Both knot sequences are checked before anything is handed over, so a bad record throws with
  // none of the arrays set.
  RequireNonDecreasingKnots(surface->knotsU, surface->Key().Value(), "toolmaker\\EvaTMNurbSurface");
  RequireNonDecreasingKnots(surface->knotsV, surface->Key().Value(), "toolmaker\\EvaTMNurbSurface");
  SetSizes(surface->lastIndexU, surface->degreeU, surface->spanCountU, surface->lastIndexV, surface->degreeV,
           surface->spanCountV);
  SetControlPoints(surface->x, surface->y, surface->z);
  SetKnots(CKnotVector(surface->knotsU, -surface->degreeU), CKnotVector(surface->knotsV, -surface->degreeV));
  SetWeights(surface->polynomial == 1, surface->weights);
  SetParameterRanges(surface->uRange.min, surface->uRange.max, surface->vRange.min, surface->vRange.max);
}
