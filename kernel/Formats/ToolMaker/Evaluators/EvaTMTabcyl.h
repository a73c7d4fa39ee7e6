#pragma once
// A ToolMaker tabulated curve: one row of polynomial-surface nodes evaluated as a Hermite curve.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

#include "Formats/ToolMaker/Entities/TMPolysurf.h"

class EvaTMTabcyl : public EvaCurve {
public:
  explicit EvaTMTabcyl(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;

private:
  void PointAndTangent(double t, CVector3d& point, CVector3d& tangent) const;

  const TMTabcyl* curve_;
  int nu_ = 0;
  std::vector<CVector3d> uh_;
  std::vector<double> a_, b_;
};
