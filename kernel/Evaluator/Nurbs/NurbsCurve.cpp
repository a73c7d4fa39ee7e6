#include "Evaluator/Nurbs/NurbsCurve.h"

#include "Evaluator/EvaluatorLog.h"
#include "Evaluator/ParameterRange.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
constexpr const char* kSource = "evaluator\\EvaRationalBSplineCurve";

[[noreturn]] void Refuse(int line) { ThrowAtSourceLocation(kSource, line, MessageId::BadInputData); }
}  // namespace

bool AllEqual(std::span<const double> values) {
  for (double w : values)
    if (w != values.front()) return false;
  return true;
}

bool SettlePolynomialFlag(bool polynomial, bool flagTrusted, std::vector<double>& weights) {
  if (polynomial && !flagTrusted && !AllEqual(weights)) polynomial = false;
  if (polynomial) weights.assign(weights.size(), 1.0);
  return polynomial;
}

int CountNonPositiveWeights(std::span<const double> weights) {
  int bad = 0;
  for (double w : weights)
    if (!(w > 0.0)) ++bad;
  return bad;
}

void CNurbsCurve::SetSizes(int K, int M, int N) {
  if (N == 0) {
    LogEvaluatorMessage(EvaluatorLogSeverity::Error,
                        FormatResourceString(MessageId::ParameterRecordRationalBSpline5068, record_));
    Refuse(54);
  }
  // Spans beyond the control points, or negative sizes, would index outside them.
  if (K < 0 || M < 0 || N < 0 || N > K - M + 1) Refuse(54);
  K_ = K;
  M_ = M;
  N_ = N;
  basis_.Shape(M);
  derivatives_.Shape(M);
  span_ = {};
  sizesSet_ = true;
}

void CNurbsCurve::SetControlPoints(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> z) {
  const std::size_t count = static_cast<std::size_t>(K_) + 1;
  if (!sizesSet_ || x.size() != count || y.size() != count || z.size() != count) Refuse(54);
  points_.resize(count);
  for (std::size_t i = 0; i < count; ++i) points_[i] = {x[i], y[i], z[i]};
  pointsSet_ = true;
}

void CNurbsCurve::SetControlPoints(std::span<const CVector3d> points) {
  if (!sizesSet_ || points.size() != static_cast<std::size_t>(K_) + 1) Refuse(54);
  points_.assign(points.begin(), points.end());
  pointsSet_ = true;
}

void CNurbsCurve::SetKnots(const CKnotVector& knots) {
  // Only the knots the spline reads take part in the repair.
  if (!sizesSet_ || !TakeSplineKnots(knots, M_, N_, knots_)) Refuse(194);
  span_ = {};
  knotsSet_ = true;
}

void CNurbsCurve::SetUniformKnots() { SetKnots(MakeUniformKnots(M_, N_)); }
void CNurbsCurve::SetClampedUniformKnots() { SetKnots(MakeClampedUniformKnots(M_, N_)); }

void CNurbsCurve::SetBezierKnots() {
  // A degree-0 spline has one piece per control point.
  if (M_ == 0 && N_ != K_ + 1) Refuse(194);
  SetKnots(MakeBezierKnots(M_, N_, K_));
}

void CNurbsCurve::SetPlanarity(bool planar, const CVector3d& normal, bool closed) {
  planar_ = planar && !(normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0);
  closed_ = closed;
  planaritySet_ = true;
}

void CNurbsCurve::SetWeights(bool polynomial, std::span<const double> weights, bool polynomialFlagTrusted) {
  if (!sizesSet_ || weights.size() != static_cast<std::size_t>(K_) + 1) Refuse(254);
  weights_.assign(weights.begin(), weights.end());
  polynomial_ = SettlePolynomialFlag(polynomial, polynomialFlagTrusted, weights_);
  weightsSet_ = true;
  if (polynomial_) return;
  const int bad = CountNonPositiveWeights(weights_);
  if (bad > 0) {
    LogEvaluatorMessage(EvaluatorLogSeverity::Error,
                        FormatResourceString(MessageId::ParameterRecordRationalBSpline5056, record_, bad));
    weightsSet_ = false;
    Refuse(254);
  }
}

void CNurbsCurve::SetUnitWeights() {
  polynomial_ = true;
  weights_.assign(static_cast<std::size_t>(K_) + 1, 1.0);
  weightsSet_ = true;
}

void CNurbsCurve::SetParameterRange(double t0, double t1) {
  if (!knotsSet_) Refuse(194);
  t0 = CorrectRangeStart(t0, knots_.T(0), record_, 5057);
  t1 = CorrectRangeEnd(t1, knots_.T(N_), record_, 5058);
  rangeStart_ = t0;
  rangeEnd_ = t1;
  rangeSet_ = true;
}

void CNurbsCurve::SetFullParameterRange() {
  if (!knotsSet_) Refuse(194);
  SetParameterRange(knots_.T(0), knots_.T(N_));
}

void CNurbsCurve::MakeDegeneratePoint() {
  SetSizes(0, 0, 1);
  const CVector3d origin;
  SetControlPoints(std::span<const CVector3d>(&origin, 1));
  SetUniformKnots();
  SetUnitWeights();
  SetFullParameterRange();
}

void CNurbsCurve::RequireReady() const {
  // A reader that skipped a setter gets an error, not a read outside the arrays.
  if (!(sizesSet_ && pointsSet_ && knotsSet_ && weightsSet_)) Refuse(54);
}

void CNurbsCurve::Accumulate(int s, const double* f, CVector3d& A, double& W) const {
  A = {};
  W = 0.0;
  for (int j = 0; j <= M_; ++j) {
    const double bw = f[j] * weights_[static_cast<std::size_t>(s + j)];
    A = A + points_[static_cast<std::size_t>(s + j)] * bw;
    W += bw;
  }
}

CVector3d CNurbsCurve::PointAt(double t) {
  RequireReady();
  if (closed_ && t == rangeEnd_) t = rangeStart_;
  const int s = FindKnotSpan(knots_, N_, t, span_);
  ComputeBasisFunctions(basis_, s, t, knots_, M_);
  CVector3d A;
  double W;
  Accumulate(s, basis_.Top(), A, W);
  if (polynomial_ || W == 0.0) return A;
  return A / W;
}

CVector3d CNurbsCurve::DerivativeAt(double t) {
  RequireReady();
  const int s = FindKnotSpan(knots_, N_, t, span_);
  ComputeBasisFunctions(basis_, s, t, knots_, M_);
  ComputeBasisDerivatives(derivatives_, s, t, knots_, M_, basis_);
  CVector3d A, dA;
  double W, dW;
  Accumulate(s, basis_.Top(), A, W);
  Accumulate(s, derivatives_.Top(), dA, dW);
  return (dA * W - A * dW) / (W * W);
}

int CNurbsCurve::GetBreakPoints(std::vector<double>& breaks) const {
  breaks.clear();
  breaks.push_back(rangeStart_);
  for (int i = 1; i <= N_ - 1; ++i) {
    const double k = knots_.T(i);
    if (k > breaks.back() && k <= rangeEnd_) breaks.push_back(k);
  }
  if (breaks.back() < rangeEnd_) breaks.push_back(rangeEnd_);
  return static_cast<int>(breaks.size());
}
