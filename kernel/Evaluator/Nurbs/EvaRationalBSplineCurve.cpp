#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"

#include "Evaluator/PolynomialFlagTest.h"

EvaRationalBSplineCurve::EvaRationalBSplineCurve(CEntityDatabase* database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, int depth, int reserved,
                                                 const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey) {}

void EvaRationalBSplineCurve::SetWeights(bool polynomial, std::span<const double> weights) {
  const bool trusted = !polynomial || !IsPolynomialFlagUnreliable(SendingSystemText(), SendingSystemVersionText());
  spline_.SetWeights(polynomial, weights, trusted);
}

void EvaRationalBSplineCurve::SetParameterRange(double t0, double t1) {
  spline_.SetParameterRange(t0, t1);
  range_ = {spline_.RangeStart(), spline_.RangeEnd()};
}

void EvaRationalBSplineCurve::SetFullParameterRange() {
  spline_.SetFullParameterRange();
  range_ = {spline_.RangeStart(), spline_.RangeEnd()};
}

void EvaRationalBSplineCurve::MakeDegeneratePoint() {
  spline_.MakeDegeneratePoint();
  range_ = {spline_.RangeStart(), spline_.RangeEnd()};
}
