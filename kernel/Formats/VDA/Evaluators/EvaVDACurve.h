#pragma once
// Evaluates a CURVE: the segment polynomials in the local parameter, extrapolated beyond the ends. The
// derivative is with respect to the curve's own parameter t.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/VDA/Entities/VDAPolynomial.h"

class VDACurve;

class EvaVDACurve : public EvaCurve {
public:
  // Besides the class, the lists must agree with the segment count (8017): a statement that failed part-way
  // leaves them short.
  explicit EvaVDACurve(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;

private:
  const VDACurve* curve_;
  CSegmentCache cache_;
};
