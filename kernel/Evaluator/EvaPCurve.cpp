/*
 * Turns a derived curve's (u, v) points and derivatives into surface points, surface tangents and
 * a parameter box.
 */
#include "Evaluator/EvaPCurve.h"

#include "Evaluator/ParameterBox.h"

EvaPCurve::EvaPCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                     int reserved, const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey) {}

bool EvaPCurve::GetParameterBox(CInterval& uBox, CInterval& vBox, bool widen) {
  if (representation_ != PCurveRepresentation::ParameterSpace) return false;
  std::vector<double> breaks;
  // Leaving before the sampling keeps both boxes as they were.
  if (GetBreakPoints(breaks) < 1) return false;
  SampleParameterBox(breaks, [this](double t) { return ParameterPointAt(t); }, widen, uBox, vBox);
  return true;
}

CVector3d EvaPCurve::SurfacePointAt(double t) {
  const CVector3d uv = ParameterPointAt(t);
  return surface_->Evaluate(surface_->URange().Clamp(uv.x), surface_->VRange().Clamp(uv.y));
}

CVector3d EvaPCurve::SurfaceDerivativeAt(double t) {
  const CVector3d uv = ParameterPointAt(t);
  const CVector3d d = ParameterDerivativeAt(t);
  double u = uv.x, v = uv.y;
  // This call may move u and v, so both surface partials are taken at the moved point, while d
  // stays the derivative at the unmoved t.
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  return surface_->DerivativeU(u, v) * d.x + surface_->DerivativeV(u, v) * d.y;
}
