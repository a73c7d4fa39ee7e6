#pragma once
// A non-uniform rational B-spline surface: the evaluation behind every spline surface evaluator. Control
// points and weights are stored with the v index running fastest: entry (i, j) at i * (K2 + 1) + j.

#include <span>
#include <vector>

#include "Evaluator/Nurbs/BSplineBasis.h"
#include "Evaluator/Nurbs/KnotVector.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

class CNurbsSurface {
public:
  CNurbsSurface() = default;

  void SetRecordNumber(int record) { record_ = record; }

  // u direction first. Negative sizes and more spans than control points in a direction are refused.
  void SetSizes(int K1, int M1, int N1, int K2, int M2, int N2);
  // Flat arrays in storage order.
  void SetControlPoints(std::span<const double> x, std::span<const double> y, std::span<const double> z);
  // K1 + 1 rows of K2 + 1 values each.
  void SetControlPointGrid(std::span<const std::vector<double>> x, std::span<const std::vector<double>> y,
                           std::span<const std::vector<double>> z);
  void SetKnots(const CKnotVector& u, const CKnotVector& v);
  void SetUniformKnots();
  void SetWeights(bool polynomial, std::span<const double> weights, bool polynomialFlagTrusted = true);
  void SetWeightGrid(bool polynomial, std::span<const std::vector<double>> weights,
                     bool polynomialFlagTrusted = true);
  void SetUnitWeights();
  // Ends outside the knot ranges are moved onto them (warning beyond float precision); an empty range in
  // either direction is refused.
  void SetParameterRanges(double u0, double u1, double v0, double v1);
  void SetFullParameterRanges();
  void MakeDegeneratePoint();

  CVector3d Evaluate(double u, double v);
  CVector3d DerivativeU(double u, double v);
  CVector3d DerivativeV(double u, double v);
  // The point and both first derivatives from one pair of basis evaluations.
  void EvaluateWithDerivatives(double u, double v, CVector3d& point, CVector3d& du, CVector3d& dv);
  int GetUBreakPoints(std::vector<double>& breaks) const;
  int GetVBreakPoints(std::vector<double>& breaks) const;

  CInterval URange() const { return {uStart_, uEnd_}; }
  CInterval VRange() const { return {vStart_, vEnd_}; }
  bool IsPolynomial() const { return polynomial_; }
  const CKnotVector& UKnots() const { return uKnots_; }
  const CKnotVector& VKnots() const { return vKnots_; }
  const std::vector<double>& Weights() const { return weights_; }

private:
  std::size_t Count() const { return (static_cast<std::size_t>(K1_) + 1) * (static_cast<std::size_t>(K2_) + 1); }
  void RequireReady() const;
  void ApplyWeightFlag(bool polynomial, bool polynomialFlagTrusted);
  // A, W from the tensor product of the two factor rows.
  void Accumulate(int su, int sv, const double* fu, const double* fv, CVector3d& A, double& W) const;
  // The derivative of the surface point with the factor rows fu, fv (one of them a derivative row).
  CVector3d PartialDerivative(int su, int sv, const double* fu, const double* fv) const;
  // The spans of (u, v), with both basis rows computed for them.
  void SpansAndBases(double u, double v, int& su, int& sv);

  int record_ = 0;
  int K1_ = 0, M1_ = 0, N1_ = 0, K2_ = 0, M2_ = 0, N2_ = 0;
  CKnotVector uKnots_, vKnots_;
  bool polynomial_ = false;
  std::vector<double> weights_;
  std::vector<CVector3d> points_;
  double uStart_ = 0.0, uEnd_ = 0.0, vStart_ = 0.0, vEnd_ = 0.0;
  CKnotSpanCache uSpan_, vSpan_;
  CBasisTable uBasis_, vBasis_, uDerivatives_, vDerivatives_;
  bool sizesSet_ = false, pointsSet_ = false, knotsSet_ = false, weightsSet_ = false, rangesSet_ = false;
};
