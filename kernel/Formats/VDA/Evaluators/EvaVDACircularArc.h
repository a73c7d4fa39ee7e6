#pragma once
// Evaluates a CIRCLE over its angle range [a1, a2]: C + r (cos t V1 + sin t V2), the axes taken as given.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class VDACircularArc;

class EvaVDACircularArc : public EvaCurve {
public:
  explicit EvaVDACircularArc(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;

private:
  const VDACircularArc* arc_;
};
