#pragma once
// A curve re-parametrised by arc length, measured along a tessellated polyline of it. Derivatives stay those
// of the underlying parameter.

#include <memory>

#include "Evaluator/ArcLengthTable.h"
#include "Evaluator/EvaCurve.h"

class EvaLengthCurve : public EvaCurve {
public:
  // The polyline must be a curve polyline with at least one point ("Bad input data." otherwise).
  EvaLengthCurve(CEntityDatabase* database, const CEntityKey& curveKey, const EvaluatorHolder<EvaCurve>& curve,
                 const CEntityKey& polylineKey);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double s) override { return curve_->PointAt(LengthToParameter(s)); }
  CVector3d DerivativeAt(double s, int n) override { return curve_->DerivativeAt(LengthToParameter(s), n); }
  double LengthToParameter(double s) { return table_->LengthToParameter(s); }

private:
  EvaluatorHolder<EvaCurve> curve_;
  CEntityHolderR<CEntityBase> polyline_;
  std::unique_ptr<CArcLengthTable> table_;
};

EvaLengthCurve* CreateLengthCurveEvaluator(CEntityDatabase* database, const CEntityKey& curveKey,
                                           const EvaluatorHolder<EvaCurve>& curve, const CEntityKey& polylineKey);
