#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"

#include "Evaluator/PolynomialFlagTest.h"

EvaRationalBSplineSurface::EvaRationalBSplineSurface(CEntityDatabase* database, const CEntityKey& key,
                                                     const CEntityKey& workPlaneKey, int depth, int reserved,
                                                     const CEntityKey& parentKey)
    : EvaSurface(database, key, workPlaneKey, depth, reserved, parentKey) {}

bool EvaRationalBSplineSurface::PolynomialFlagTrusted(bool polynomial) const {
  return !polynomial || !IsPolynomialFlagUnreliable(SendingSystemText(), SendingSystemVersionText());
}

void EvaRationalBSplineSurface::SetWeights(bool polynomial, std::span<const double> weights) {
  spline_.SetWeights(polynomial, weights, PolynomialFlagTrusted(polynomial));
}

void EvaRationalBSplineSurface::SetWeightGrid(bool polynomial, std::span<const std::vector<double>> weights) {
  spline_.SetWeightGrid(polynomial, weights, PolynomialFlagTrusted(polynomial));
}

void EvaRationalBSplineSurface::SetParameterRanges(double u0, double u1, double v0, double v1) {
  spline_.SetParameterRanges(u0, u1, v0, v1);
  TakeRanges();
}

void EvaRationalBSplineSurface::SetFullParameterRanges() {
  spline_.SetFullParameterRanges();
  TakeRanges();
}

void EvaRationalBSplineSurface::MakeDegeneratePoint() {
  spline_.MakeDegeneratePoint();
  TakeRanges();
}
