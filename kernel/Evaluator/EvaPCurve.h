#pragma once
// The base of every curve that lies on a surface: evaluated either in the surface's (u, v) space or in model
// space, with the (u, v) box the trimmed-surface code asks for.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorHolder.h"

namespace PCurveRepresentation {
constexpr int NotChosen = 0;
constexpr int ParameterSpace = 1;
constexpr int ModelSpace = 2;
}  // namespace PCurveRepresentation

class EvaPCurve : public EvaCurve {
public:
  EvaPCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
            int reserved, const CEntityKey& parentKey);

  // (u, v) at t in x and y; z is not used.
  virtual CVector3d ParameterPointAt(double t) = 0;
  // (du/dt, dv/dt) in the same form.
  virtual CVector3d ParameterDerivativeAt(double t) = 0;

  // The curve's (u, v) box from twelve samples per span, each span widened by a quarter when asked. False,
  // boxes untouched, unless the curve is evaluated in parameter space.
  bool GetParameterBox(CInterval& uBox, CInterval& vBox, bool widen);

  EvaSurface* Surface() const { return surface_.get(); }
  int Representation() const { return representation_; }

protected:
  // The surface point at the curve's (u, v), clamped into the surface's ranges.
  CVector3d SurfacePointAt(double t);
  // Su du/dt + Sv dv/dt, zero where the parameters cannot be moved off a collapsed span.
  CVector3d SurfaceDerivativeAt(double t);

  EvaluatorHolder<EvaSurface> surface_;
  int representation_ = PCurveRepresentation::NotChosen;
};
