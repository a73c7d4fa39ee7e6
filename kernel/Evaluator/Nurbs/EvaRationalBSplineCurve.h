#pragma once
// The evaluator behind every rational B-spline curve of the readers: the derived evaluator reads its entity
// and feeds the spline through the setters (sizes, control points, knots, planarity, weights, range).

#include "Evaluator/EvaCurve.h"
#include "Evaluator/Nurbs/NurbsCurve.h"

class EvaRationalBSplineCurve : public EvaCurve {
public:
  EvaRationalBSplineCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                          int depth, int reserved, const CEntityKey& parentKey);

  int GetBreakPoints(std::vector<double>& breaks) override { return spline_.GetBreakPoints(breaks); }
  CVector3d PointAt(double t) override { return ApplyTransformToPoint(spline_.PointAt(t)); }
  CVector3d DerivativeAt(double t, int) override { return ApplyTransformToVector(spline_.DerivativeAt(t)); }

  const CNurbsCurve& Spline() const { return spline_; }
  // A closed spline inside a chain of curves must end at its own end point, not at its start.
  void SetClosedFlag(bool closed) { spline_.SetClosed(closed); }

protected:
  void SetRecordNumber(int record) { spline_.SetRecordNumber(record); }
  void SetSizes(int K, int M, int N) { spline_.SetSizes(K, M, N); }
  void SetControlPoints(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    spline_.SetControlPoints(x, y, z);
  }
  void SetKnots(const CKnotVector& knots) { spline_.SetKnots(knots); }
  void SetUniformKnots() { spline_.SetUniformKnots(); }
  void SetClampedUniformKnots() { spline_.SetClampedUniformKnots(); }
  void SetBezierKnots() { spline_.SetBezierKnots(); }
  void SetPlanarity(bool planar, const CVector3d& normal, bool closed) { spline_.SetPlanarity(planar, normal, closed); }
  // A polynomial flag from a sender known to set it wrongly is dropped when the weights differ.
  void SetWeights(bool polynomial, std::span<const double> weights);
  void SetUnitWeights() { spline_.SetUnitWeights(); }
  void SetParameterRange(double t0, double t1);
  void SetFullParameterRange();
  void MakeDegeneratePoint();

  CNurbsCurve spline_;
};
