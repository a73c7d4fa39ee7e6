#pragma once
// Evaluators of the toolkit curves made of other curves: a trimmed curve runs along its basis from trim 1 to
// trim 2 (wrapping once through the end of a periodic basis), a segment is its parent curve, and a composite
// curve strings its segments' ranges one after another. Composite curves on a surface, and the boundary
// curves of faces, have segments in the surface's parameter space and evaluate through the surface.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaGAXOTrimmedCurve : public EvaCurve {
public:
  explicit EvaGAXOTrimmedCurve(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;

private:
  double BasisParameter(double t) const;

  EvaluatorHolder<EvaCurve> basis_;
};

class EvaGAXOCompositeCurveSegment : public EvaCurve {
public:
  explicit EvaGAXOCompositeCurveSegment(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override { return parent_->GetBreakPoints(breaks); }
  CVector3d PointAt(double t) override { return ApplyTransformToPoint(parent_->PointAt(t)); }
  CVector3d DerivativeAt(double t, int side) override {
    return ApplyTransformToVector(parent_->DerivativeAt(t, side));
  }

private:
  EvaluatorHolder<EvaCurve> parent_;
};

// The segments of a composite curve over the cumulative table of their range lengths.
class GAXOSegmentChain {
public:
  // A count of 0, or one that differs from the number of keys, is bad input (8017 from `source`, `line`).
  void Build(CEntityDatabase* database, const std::vector<CEntityKey>& keys, std::int32_t count, int depth,
             const char* source, int line);

  // The segment and its own parameter for t; side -1 at a joint takes the segment that ends there. Below
  // the range the first segment is extrapolated.
  EvaCurve& Locate(double t, int side, double& s);
  // The segments' break points shifted onto the table, joints counted once.
  int GetBreakPoints(std::vector<double>& breaks);
  CInterval Range() const { return {table_.front(), table_.back()}; }

private:
  std::vector<EvaluatorHolder<EvaCurve>> segments_;
  std::vector<double> table_;
  int lo_ = 0;
  int hi_ = 0;
};

class EvaGAXOCompositeCurve : public EvaCurve {
public:
  explicit EvaGAXOCompositeCurve(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override { return chain_.GetBreakPoints(breaks); }
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;

private:
  GAXOSegmentChain chain_;
};

class EvaGAXOCompositeCurveOnSurface : public EvaPCurve {
public:
  // Shares the surface evaluator its creator passes; without one it makes the surface its entity names.
  explicit EvaGAXOCompositeCurveOnSurface(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override { return chain_.GetBreakPoints(breaks); }
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  CVector3d ParameterPointAt(double t) override;
  CVector3d ParameterDerivativeAt(double t) override { return ParameterDerivative(t, 0); }
  // Model-space evaluation takes the segments as model curves.
  void SetRepresentation(int representation) { representation_ = representation; }

private:
  CVector3d ParameterDerivative(double t, int side);

  GAXOSegmentChain chain_;
};

class EvaGAXOBoundaryCurve : public EvaGAXOCompositeCurveOnSurface {
public:
  explicit EvaGAXOBoundaryCurve(const CGeometryEvaluatorArgs& args);

  virtual bool IsOuter() const { return false; }
};

class EvaGAXOOuterBoundaryCurve : public EvaGAXOBoundaryCurve {
public:
  using EvaGAXOBoundaryCurve::EvaGAXOBoundaryCurve;

  bool IsOuter() const override { return true; }
};
