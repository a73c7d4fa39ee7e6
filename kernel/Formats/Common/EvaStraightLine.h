#pragma once
// The evaluator of a straight line given as a point and a step: base + step t over its parameter range,
// through the entity's own transformation chain. A format's line evaluator sets the three from its entity.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaStraightLine : public EvaCurve {
public:
  // The ends of the range.
  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override { return ApplyTransformToPoint(base_ + step_ * t); }
  CVector3d DerivativeAt(double, int) override { return ApplyTransformToVector(step_); }

protected:
  explicit EvaStraightLine(const CGeometryEvaluatorArgs& args);

  CVector3d base_;
  CVector3d step_;
};
