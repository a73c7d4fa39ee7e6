#pragma once
// A ToolMaker biarc in its node plane (z = 0), placed by its transformation: each span between two nodes is
// one arc, two tangent arcs meeting at a joint, or a straight segment, rebuilt from the node data on every
// evaluation.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class TMBiarc;

class EvaTMBiarc : public EvaCurve {
public:
  explicit EvaTMBiarc(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;

private:
  void Evaluate(double t, CVector2d& point, CVector2d& tangent) const;

  const TMBiarc* biarc_;
};
