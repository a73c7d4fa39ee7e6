#pragma once
// A non-uniform rational B-spline curve: the evaluation behind every spline curve evaluator. The reader's
// evaluator feeds sizes, control points, knots, weights and the range in that order; nothing here knows
// entities or transformations.

#include <span>
#include <vector>

#include "Evaluator/Nurbs/BSplineBasis.h"
#include "Evaluator/Nurbs/KnotVector.h"
#include "Geometry/Coordinates.h"

class CNurbsCurve {
public:
  CNurbsCurve() = default;

  // The number the log lines quote as "Parameter record %d" (the reader's record of the curve; 0 if none).
  void SetRecordNumber(int record) { record_ = record; }

  // K: upper control-point index, M: degree, N: span count (K - M + 1). N = 0 is logged and refused, as
  // are negative sizes and more spans than the control points carry.
  void SetSizes(int K, int M, int N);
  // K + 1 coordinates each.
  void SetControlPoints(std::span<const double> x, std::span<const double> y, std::span<const double> z);
  void SetControlPoints(std::span<const CVector3d> points);
  // Repairs decreasing runs; a knot vector that cannot be mended or is too short is refused.
  void SetKnots(const CKnotVector& knots);
  void SetUniformKnots();
  void SetClampedUniformKnots();
  void SetBezierKnots();
  // The plane flag is dropped for a zero normal; `closed` maps the range end onto the range start.
  void SetPlanarity(bool planar, const CVector3d& normal, bool closed);
  // With the polynomial flag every weight becomes 1 (unless the sender's flag is not to be trusted and the
  // weights differ); otherwise any weight not above 0 is logged and refused.
  void SetWeights(bool polynomial, std::span<const double> weights, bool polynomialFlagTrusted = true);
  void SetUnitWeights();
  // Ends outside the knot range are moved onto it (with a warning beyond float precision).
  void SetParameterRange(double t0, double t1);
  void SetFullParameterRange();
  // One control point at the origin: for entities that carry no spline data.
  void MakeDegeneratePoint();

  CVector3d PointAt(double t);
  CVector3d DerivativeAt(double t);
  // rangeStart, the interior knots inside the range, rangeEnd; returns their count.
  int GetBreakPoints(std::vector<double>& breaks) const;

  double RangeStart() const { return rangeStart_; }
  double RangeEnd() const { return rangeEnd_; }
  bool IsClosed() const { return closed_; }
  // A closed spline inside a chain of curves must end at its own end point, not at its start.
  void SetClosed(bool closed) { closed_ = closed; }
  bool IsPlanar() const { return planar_; }
  bool IsPolynomial() const { return polynomial_; }
  int UpperIndex() const { return K_; }
  int Degree() const { return M_; }
  int SpanCount() const { return N_; }
  const CKnotVector& Knots() const { return knots_; }
  const std::vector<double>& Weights() const { return weights_; }
  const std::vector<CVector3d>& ControlPoints() const { return points_; }

private:
  void RequireReady() const;
  // Sums of basis * weight * point and basis * weight over the span's control points.
  void Accumulate(int span, const double* factors, CVector3d& A, double& W) const;

  int record_ = 0;
  bool closed_ = false;
  CKnotVector knots_;
  int K_ = 0;
  int M_ = 0;
  int N_ = 0;
  bool planar_ = false;
  bool polynomial_ = false;
  std::vector<double> weights_;
  double rangeStart_ = 0.0;
  double rangeEnd_ = 0.0;
  std::vector<CVector3d> points_;
  CKnotSpanCache span_;
  CBasisTable basis_;
  CBasisTable derivatives_;
  bool sizesSet_ = false, pointsSet_ = false, planaritySet_ = false, knotsSet_ = false, weightsSet_ = false,
       rangeSet_ = false;
};

// True when every value equals the first.
bool AllEqual(std::span<const double> values);

// The polynomial flag a spline keeps: a flag not to be trusted holds only when every weight is the same.
// Polynomial weights all become 1.
bool SettlePolynomialFlag(bool polynomial, bool flagTrusted, std::vector<double>& weights);
// How many weights are not above zero; a rational spline needs every one positive.
int CountNonPositiveWeights(std::span<const double> weights);
