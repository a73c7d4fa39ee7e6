/*
 * Ignores the parameter when evaluating: every t gives the same transformed position and a zero
 * derivative of any order.
 */
#pragma once
// A single point presented as a curve of the one parameter 0.

#include "Evaluator/EvaCurve.h"

class EvaPoint : public EvaCurve {
public:
  EvaPoint(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
           int reserved, const CEntityKey& parentKey = CEntityKey());

  // Kept untransformed, since PointAt applies the transform on each call.
  void SetPosition(const CVector3d& position) { position_ = position; }
  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double) override { return ApplyTransformToPoint(position_); }
  CVector3d DerivativeAt(double, int) override { return ApplyTransformToVector({}); }

private:
  CVector3d position_;
};
