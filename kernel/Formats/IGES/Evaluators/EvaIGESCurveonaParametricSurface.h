#pragma once
// Evaluates a curve on a surface (IGES types 142 and 141) through its parameter-space curve on the surface
// or through its model-space curve, whichever the caller, the sender or the kind of surface chooses, falling
// back to the other when the chosen one cannot be evaluated.

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class IGESCurveonaParametricSurface;

class EvaIGESCurveonaParametricSurface : public EvaPCurve {
public:
  // args.surface: the surface evaluator to share (it must evaluate the curve's surface, else 8015), or empty.
  // args.representation: nonzero replaces the entity's preference (1 parameter space, 2 model space).
  explicit EvaIGESCurveonaParametricSurface(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  CVector3d ParameterPointAt(double t) override;
  CVector3d ParameterDerivativeAt(double t) override;

private:
  bool TryRepresentation(const CGeometryEvaluatorArgs& args, int representation);
  EvaCurve& InUse() const;

  const IGESCurveonaParametricSurface* entity_;
  EvaluatorHolder<EvaCurve> parameterCurve_;
  EvaluatorHolder<EvaCurve> modelCurve_;
};
