/*
 * Evaluates a curve lying on a surface from one of two representations: a (u, v) curve mapped
 * through the surface, or a curve in model space. The constructor obtains the surface, settles
 * which representation to prefer, and falls back to the other if the first cannot be built. The
 * choice is then fixed, and range, break points, points and derivatives all follow it.
 */
#include "Formats/IGES/Evaluators/EvaIGESCurveonaParametricSurface.h"

#include "Evaluator/EvaluatorLog.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr const char* kSource = "IGES Geometry\\EvaIGESCurveonaParametricSurface";

// Plane, plane surface, cylinder, cone, sphere and torus: their parameter box is fitted to the curves on them,
// so a curve in their (u, v) space has no fixed meaning.
bool HasNoNaturalParameterBox(std::int32_t type) {
  return type == 108 || type == 190 || type == 192 || type == 194 || type == 196 || type == 198;
}

}  // namespace

EvaIGESCurveonaParametricSurface::EvaIGESCurveonaParametricSurface(const CGeometryEvaluatorArgs& args)
    : EvaPCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      entity_(dynamic_cast<const IGESCurveonaParametricSurface*>(Entity())) {
  if (!entity_) ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
  // A non-zero request from the caller overrides the preference stored in the entity.
  int preference = args.representation != 0 ? args.representation : entity_->preference;

  if (args.surface && *args.surface) {
    const CEntityBase* shared = (*args.surface)->Entity();
    // The (u, v) values have meaning on the entity's own surface alone, so a shared evaluator must
    // be for that same key.
    if (!shared || shared->Key() != entity_->surface) ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
    surface_ = *args.surface;
  } else {
    EvaluatorHolder<EvaSurface> none;
    surface_.Assign(CreateGeometryEvaluator(args.database, entity_->surface, args.workPlane, args.depth, args.reserved,
                                            none, -1, CEntityKey()));
  }

  const CEntityBase* surfaceEntity = surface_->Entity();
  const bool unparameterised = surfaceEntity && HasNoNaturalParameterBox(surfaceEntity->GetTypeNumber());
  // This overrides even an explicit request for the (u, v) curve.
  if (preference == PCurveRepresentation::ParameterSpace && unparameterised) {
    preference = PCurveRepresentation::ModelSpace;
    LogEvaluatorMessage(EvaluatorLogSeverity::Warning, LoadResourceString(MessageId::ModelSpaceOnPlane));
  } else if (preference != PCurveRepresentation::ParameterSpace && preference != PCurveRepresentation::ModelSpace) {
    // Any other preference value leaves the choice to the surface type.
    preference = unparameterised ? PCurveRepresentation::ModelSpace : PCurveRepresentation::ParameterSpace;
  }
  const int other = preference == PCurveRepresentation::ModelSpace ? PCurveRepresentation::ParameterSpace
                                                                   : PCurveRepresentation::ModelSpace;
  // The second attempt runs only if the first fails. The fallback ignores the surface type, so a
  // plane can still end up with its (u, v) curve when the model curve is absent or cannot be
  // built.
  if (!TryRepresentation(args, preference) && !TryRepresentation(args, other))
    ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  // Must follow the attempts, since InUse depends on the representation they record.
  range_ = InUse().ParameterRange();
}

// A null key, an empty result or a source-location exception counts as failure and lets the caller
// try the other curve; other exceptions pass through. The representation is recorded last, so a
// failed attempt leaves it unchanged.
bool EvaIGESCurveonaParametricSurface::TryRepresentation(const CGeometryEvaluatorArgs& args, int representation) {
  const bool parameterSpace = representation == PCurveRepresentation::ParameterSpace;
  const CEntityKey curve = parameterSpace ? entity_->parameterCurve : entity_->modelCurve;
  if (curve.IsNull()) return false;
  try {
    EvaluatorHolder<EvaSurface> none;
    EvaluatorHolder<EvaCurve> made;
    // The (u, v) curve lives in the surface's own coordinates, untouched by the caller's work plane.
    made.Assign(parameterSpace ? CreateGeometryEvaluator(args.database, curve, CEntityKey(), args.depth, 0, none, -1,
                                                         CEntityKey())
                               : CreateGeometryEvaluator(args.database, curve, args.workPlane, args.depth,
                                                         args.reserved, none, -1, CEntityKey()));
    if (!made) return false;
    (parameterSpace ? parameterCurve_ : modelCurve_) = made;
  } catch (const CExceptionSourceLocation&) {
    return false;
  }
  representation_ = representation;
  return true;
}

EvaCurve& EvaIGESCurveonaParametricSurface::InUse() const {
  return representation_ == PCurveRepresentation::ParameterSpace ? *parameterCurve_ : *modelCurve_;
}

int EvaIGESCurveonaParametricSurface::GetBreakPoints(std::vector<double>& breaks) {
  return InUse().GetBreakPoints(breaks);
}

CVector3d EvaIGESCurveonaParametricSurface::PointAt(double t) {
  if (representation_ == PCurveRepresentation::ParameterSpace) return ApplyTransformToPoint(SurfacePointAt(t));
  return ApplyTransformToPoint(modelCurve_->PointAt(t));
}

CVector3d EvaIGESCurveonaParametricSurface::DerivativeAt(double t, int side) {
  if (representation_ != PCurveRepresentation::ParameterSpace)
    return ApplyTransformToVector(modelCurve_->DerivativeAt(t, side));
  // Chain rule: the surface's u and v derivatives weighted by the (u, v) curve's own. With surface
  // derivatives (2, 0, 0) and (0, 3, 0) and d = (1, 2), the result before transformation is (2, 6,
  // 0).
  const CVector3d uv = parameterCurve_->PointAt(t);
  const CVector3d d = parameterCurve_->DerivativeAt(t, side);
  // The curve may stray outside the surface's ranges, so u and v are clamped before the surface is
  // evaluated.
  double u = surface_->URange().Clamp(uv.x), v = surface_->VRange().Clamp(uv.y);
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  return ApplyTransformToVector(surface_->DerivativeU(u, v) * d.x + surface_->DerivativeV(u, v) * d.y);
}

// Requires the (u, v) curve, which is not built when the model curve was chosen at the first
// attempt.
CVector3d EvaIGESCurveonaParametricSurface::ParameterPointAt(double t) { return parameterCurve_->PointAt(t); }

CVector3d EvaIGESCurveonaParametricSurface::ParameterDerivativeAt(double t) {
  return parameterCurve_->DerivativeAt(t, 0);
}
