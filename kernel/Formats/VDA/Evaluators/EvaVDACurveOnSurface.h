#pragma once
// Evaluates a CONS in one of two modes: in parameter space its (u, v) polynomials through the surface's
// evaluator, or in model space its model-space curve mapped onto [s1, s2]. A transformation the inner
// evaluator has applied already is not applied again, so a TMAT shared by the curve and its surface moves
// every point once.

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/VDA/Entities/VDAPolynomial.h"

class VDACurveOnSurface;

// The transformation entity an evaluator's own chain starts from; 0 when it has none.
CEntityKey OwnTransformationKey(const EvaBase& evaluator);
// The key of the entity an evaluator evaluates; 0 when it has none.
CEntityKey EvaluatedKey(const EvaBase& evaluator);

class EvaVDACurveOnSurface : public EvaPCurve {
public:
  // args.surface: a surface evaluator to share (it must evaluate the CONS's surface, else 8015), or empty.
  // args.representation: 0 or 1 parameter space; anything else model space when there is a model curve.
  explicit EvaVDACurveOnSurface(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;
  CVector3d ParameterPointAt(double t) override;
  CVector3d ParameterDerivativeAt(double t) override;

  // The range [min(s1, s2), max(s1, s2)] leaves the range of the parameter-space polynomials (model space).
  bool RangeExceeded() const { return rangeExceeded_; }
  // The transformation that this curve adds to points and vectors of the surface it lies on.
  CVector3d ToCurvePoint(const CVector3d& surfacePoint) const;
  CVector3d ToCurveVector(const CVector3d& surfaceVector) const;
  // The first transformation applied to its points: its surface's in parameter space, its model curve's in
  // model space, else its own.
  CEntityKey InnerTransformationKey() const;

private:
  CSegmentLocation Locate(double t);
  // x in [0, 1] along [start, end], turned round when reversed.
  double ModelFraction(double t) const;
  double ModelParameter(double x) const;

  const VDACurveOnSurface* cons_;
  EvaluatorHolder<EvaCurve> modelCurve_;
  bool reversed_ = false;
  bool rangeExceeded_ = false;
  // Whether this curve's own chain is a transformation the inner evaluator has not applied.
  bool ownChainAdds_ = true;
  CSegmentCache cache_;
};
