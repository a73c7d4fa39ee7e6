/*
 * Evaluates a tensor-product rational spline surface. The setters fill the state in a fixed order:
 * sizes first, because points, knots and weights are checked against them, and knots before
 * ranges, because range ends are moved onto the knots. An evaluation then finds the knot span and
 * basis row of each direction, sums weighted control points over that patch, and divides by the
 * summed weights. Derivatives reuse the same sums with one basis row exchanged for its derivative
 * row. The evaluation methods write the span caches and basis tables held in the object, so two
 * threads must not evaluate one surface at the same time.
 */
#include "Evaluator/Nurbs/NurbsSurface.h"

#include "Evaluator/EvaluatorLog.h"
#include "Evaluator/Nurbs/NurbsCurve.h"
#include "Evaluator/ParameterRange.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
constexpr const char* kSource = "evaluator\\EvaRationalBSplineSurface";

[[noreturn]] void Refuse(int line) { ThrowAtSourceLocation(kSource, line, MessageId::BadInputData); }

// A span index s reads the control points s to s + M, so the last span, N - 1, needs N - 1 + M <=
// K. With K = 5 and M = 3 at most 3 spans fit.
bool SizesFit(int K, int M, int N) { return K >= 0 && M >= 0 && N >= 0 && N <= K - M + 1; }

// The derivative of A / W from those of A and W.
CVector3d QuotientDerivative(const CVector3d& A, double W, const CVector3d& dA, double dW) {
  // The quotient rule, divided by W twice so that W * W is never formed and cannot overflow or
  // underflow. With A.x = 2, W = 2, dA.x = 3 and dW = 1 it gives (6 - 2) / 2 / 2 = 1.
  return (dA * W - A * dW) / W / W;
}

// Lists start, the distinct knots strictly inside the range, and end. Comparing with the last
// value kept drops repeated knots as well as those at or before start: knots 0, 1, 1, 2 with the
// range 0.5 to 2 give 0.5, 1, 2.
void SurfaceBreakPoints(const CKnotVector& knots, int N, double start, double end, std::vector<double>& breaks) {
  breaks.clear();
  breaks.push_back(start);
  for (int i = 1; i <= N - 1; ++i) {
    const double k = knots.T(i);
    if (k > breaks.back() && k < end) breaks.push_back(k);
  }
  breaks.push_back(end);
}
}  // namespace

void CNurbsSurface::SetSizes(int K1, int M1, int N1, int K2, int M2, int N2) {
  if (!SizesFit(K1, M1, N1) || !SizesFit(K2, M2, N2)) Refuse(153);
  K1_ = K1;
  M1_ = M1;
  N1_ = N1;
  K2_ = K2;
  M2_ = M2;
  N2_ = N2;
  // A direction's tables depend on its degree alone, so they are shaped here and reused by every
  // evaluation.
  uBasis_.Shape(M1);
  uDerivatives_.Shape(M1);
  vBasis_.Shape(M2);
  vDerivatives_.Shape(M2);
  // Spans remembered under the previous sizes mean nothing for the new ones.
  uSpan_ = {};
  vSpan_ = {};
  sizesSet_ = true;
}

void CNurbsSurface::SetControlPoints(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z) {
  const std::size_t n = Count();
  if (!sizesSet_ || x.size() != n || y.size() != n || z.size() != n) Refuse(153);
  points_.resize(n);
  for (std::size_t i = 0; i < n; ++i) points_[i] = {x[i], y[i], z[i]};
  pointsSet_ = true;
}

// Flattens the grid into the same storage order as the flat setter: with K2 = 3 a row has 4
// columns, and entry (2, 1) lands at 2 * 4 + 1 = 9.
void CNurbsSurface::SetControlPointGrid(std::span<const std::vector<double>> x,
                                        std::span<const std::vector<double>> y,
                                        std::span<const std::vector<double>> z) {
  const std::size_t rows = static_cast<std::size_t>(K1_) + 1;
  const std::size_t columns = static_cast<std::size_t>(K2_) + 1;
  if (!sizesSet_ || x.size() != rows || y.size() != rows || z.size() != rows) Refuse(153);
  points_.resize(Count());
  for (std::size_t i = 0; i < rows; ++i) {
    if (x[i].size() != columns || y[i].size() != columns || z[i].size() != columns) Refuse(153);
    for (std::size_t j = 0; j < columns; ++j) points_[i * columns + j] = {x[i][j], y[i][j], z[i][j]};
  }
  pointsSet_ = true;
}

void CNurbsSurface::SetKnots(const CKnotVector& u, const CKnotVector& v) {
  if (!sizesSet_ || !TakeSplineKnots(u, M1_, N1_, uKnots_) || !TakeSplineKnots(v, M2_, N2_, vKnots_)) {
    // The u knots may already have been replaced when the v knots fail, so the flag is dropped and
    // evaluation is refused until a complete pair has been accepted.
    knotsSet_ = false;
    LogEvaluatorMessage(EvaluatorLogSeverity::Error, FormatResourceString(MessageId::DecreasingKnots, record_));
    Refuse(153);
  }
  // The cached spans were found in the old knot vectors.
  uSpan_ = {};
  vSpan_ = {};
  knotsSet_ = true;
}

void CNurbsSurface::SetUniformKnots() { SetKnots(MakeUniformKnots(M1_, N1_), MakeUniformKnots(M2_, N2_)); }

// The shared end of both weight setters; weights_ must already hold the full set. A flag that
// holds turns all weights into 1, so only rational weights need the check for positive values. The
// log message carries the number of bad weights, not their positions.
void CNurbsSurface::ApplyWeightFlag(bool polynomial, bool polynomialFlagTrusted) {
  polynomial_ = SettlePolynomialFlag(polynomial, polynomialFlagTrusted, weights_);
  weightsSet_ = true;
  if (polynomial_) return;
  const int bad = CountNonPositiveWeights(weights_);
  if (bad > 0) {
    // Keeps RequireReady refusing the surface if the caller catches the exception and carries on.
    weightsSet_ = false;
    LogEvaluatorMessage(EvaluatorLogSeverity::Error,
                        FormatResourceString(MessageId::ParameterRecordRationalBSpline, record_, bad));
    Refuse(214);
  }
}

void CNurbsSurface::SetWeights(bool polynomial, std::span<const double> weights, bool polynomialFlagTrusted) {
  if (!sizesSet_ || weights.size() != Count()) Refuse(214);
  weights_.assign(weights.begin(), weights.end());
  ApplyWeightFlag(polynomial, polynomialFlagTrusted);
}

void CNurbsSurface::SetWeightGrid(bool polynomial, std::span<const std::vector<double>> weights,
                                  bool polynomialFlagTrusted) {
  const std::size_t rows = static_cast<std::size_t>(K1_) + 1;
  const std::size_t columns = static_cast<std::size_t>(K2_) + 1;
  if (!sizesSet_ || weights.size() != rows) Refuse(214);
  weights_.clear();
  // Appending row after row gives the v-fastest order that the control points use, so one index
  // serves both arrays.
  for (const auto& row : weights) {
    if (row.size() != columns) Refuse(214);
    weights_.insert(weights_.end(), row.begin(), row.end());
  }
  ApplyWeightFlag(polynomial, polynomialFlagTrusted);
}

void CNurbsSurface::SetUnitWeights() {
  polynomial_ = true;
  weights_.assign(Count(), 1.0);
  weightsSet_ = true;
}

// Each end is corrected on its own side only, and the check for an empty range comes afterwards.
// With knots from 0 to 1, the range 0.2 to 1.5 becomes 0.2 to 1, while 2 to 3 becomes 2 to 1 and
// is refused. The members are written after both checks, so a refused call leaves the former
// ranges in place.
void CNurbsSurface::SetParameterRanges(double u0, double u1, double v0, double v1) {
  if (!knotsSet_) Refuse(153);
  // Each end has its own message number, so a warning tells which of the four was moved.
  u0 = CorrectRangeStart(u0, uKnots_.T(0), record_, 5069);
  u1 = CorrectRangeEnd(u1, uKnots_.T(N1_), record_, 5070);
  v0 = CorrectRangeStart(v0, vKnots_.T(0), record_, 5071);
  v1 = CorrectRangeEnd(v1, vKnots_.T(N2_), record_, 5072);
  CheckSurfaceURange({u0, u1});
  CheckSurfaceVRange({v0, v1});
  uStart_ = u0;
  uEnd_ = u1;
  vStart_ = v0;
  vEnd_ = v1;
  rangesSet_ = true;
}

void CNurbsSurface::SetFullParameterRanges() {
  if (!knotsSet_) Refuse(153);
  SetParameterRanges(uKnots_.T(0), uKnots_.T(N1_), vKnots_.T(0), vKnots_.T(N2_));
}

void CNurbsSurface::MakeDegeneratePoint() {
  // One control point, degree 0 and one span per direction is the smallest size with a span to
  // evaluate: N = 1 just meets 0 - 0 + 1. The calls below follow the order that the setters
  // require.
  SetSizes(0, 0, 1, 0, 0, 1);
  const double zero[1] = {0.0};
  SetControlPoints(zero, zero, zero);
  SetUniformKnots();
  SetUnitWeights();
  SetFullParameterRanges();
}

// The ranges are left out on purpose of this test: evaluation reads sizes, points, knots and
// weights, and does not compare u or v with the range.
void CNurbsSurface::RequireReady() const {
  if (!(sizesSet_ && pointsSet_ && knotsSet_ && weightsSet_)) Refuse(153);
}

// The spans come first because the basis rows are computed for them. The rows stay in uBasis_ and
// vBasis_ until the next evaluation, and the derivative calls that follow take them as input.
void CNurbsSurface::SpansAndBases(double u, double v, int& su, int& sv) {
  RequireReady();
  su = FindKnotSpan(uKnots_, N1_, u, uSpan_);
  sv = FindKnotSpan(vKnots_, N2_, v, vSpan_);
  ComputeBasisFunctions(uBasis_, su, u, uKnots_, M1_);
  ComputeBasisFunctions(vBasis_, sv, v, vKnots_, M2_);
}

// fu must hold M1 + 1 factors and fv M2 + 1. Points are stored without their weights, so each
// weight is multiplied in here.
void CNurbsSurface::Accumulate(int su, int sv, const double* fu, const double* fv, CVector3d& A, double& W) const {
  A = {};
  W = 0.0;
  const std::size_t columns = static_cast<std::size_t>(K2_) + 1;
  for (int i = 0; i <= M1_; ++i) {
    // Index of the patch's first entry in this row. With K2 = 4, su = 1, sv = 1 and i = 2 it is 3
    // * 5 + 1 = 16, and degree M2 = 2 reads entries 16 to 18.
    const std::size_t row = static_cast<std::size_t>(su + i) * columns + static_cast<std::size_t>(sv);
    for (int j = 0; j <= M2_; ++j) {
      const double bw = fu[i] * fv[j] * weights_[row + j];
      A = A + points_[row + j] * bw;
      W += bw;
    }
  }
}

// The plain sums A and W come from the member basis rows, so those must still belong to su and sv.
CVector3d CNurbsSurface::PartialDerivative(int su, int sv, const double* fu, const double* fv) const {
  CVector3d A, dA;
  double W, dW;
  Accumulate(su, sv, uBasis_.Top(), vBasis_.Top(), A, W);
  Accumulate(su, sv, fu, fv, dA, dW);
  return QuotientDerivative(A, W, dA, dW);
}

CVector3d CNurbsSurface::Evaluate(double u, double v) {
  int su, sv;
  SpansAndBases(u, v, su, sv);
  CVector3d A;
  double W;
  Accumulate(su, sv, uBasis_.Top(), vBasis_.Top(), A, W);
  // Polynomial weights are all 1 and the basis functions sum to 1, so the division would change
  // nothing but rounding. A zero W returns the undivided sum instead of dividing by zero.
  if (polynomial_ || W == 0.0) return A;
  return A / W;
}

CVector3d CNurbsSurface::DerivativeU(double u, double v) {
  int su, sv;
  SpansAndBases(u, v, su, sv);
  // Only the u factors depend on u, so the v direction keeps its plain basis row.
  ComputeBasisDerivatives(uDerivatives_, su, u, uKnots_, M1_, uBasis_);
  return PartialDerivative(su, sv, uDerivatives_.Top(), vBasis_.Top());
}

CVector3d CNurbsSurface::DerivativeV(double u, double v) {
  int su, sv;
  SpansAndBases(u, v, su, sv);
  ComputeBasisDerivatives(vDerivatives_, sv, v, vKnots_, M2_, vBasis_);
  return PartialDerivative(su, sv, uBasis_.Top(), vDerivatives_.Top());
}

// Three sums serve all three results, where separate calls to Evaluate, DerivativeU and
// DerivativeV would take five and repeat the span searches.
void CNurbsSurface::EvaluateWithDerivatives(double u, double v, CVector3d& point, CVector3d& du, CVector3d& dv) {
  int su, sv;
  SpansAndBases(u, v, su, sv);
  ComputeBasisDerivatives(uDerivatives_, su, u, uKnots_, M1_, uBasis_);
  ComputeBasisDerivatives(vDerivatives_, sv, v, vKnots_, M2_, vBasis_);
  CVector3d A, Au, Av;
  double W, Wu, Wv;
  Accumulate(su, sv, uBasis_.Top(), vBasis_.Top(), A, W);
  Accumulate(su, sv, uDerivatives_.Top(), vBasis_.Top(), Au, Wu);
  Accumulate(su, sv, uBasis_.Top(), vDerivatives_.Top(), Av, Wv);
  point = (polynomial_ || W == 0.0) ? A : A / W;
  du = QuotientDerivative(A, W, Au, Wu);
  dv = QuotientDerivative(A, W, Av, Wv);
}

// Until ranges have been set both ends are 0, and the result is just those two values.
int CNurbsSurface::GetUBreakPoints(std::vector<double>& breaks) const {
  SurfaceBreakPoints(uKnots_, N1_, uStart_, uEnd_, breaks);
  return static_cast<int>(breaks.size());
}

int CNurbsSurface::GetVBreakPoints(std::vector<double>& breaks) const {
  SurfaceBreakPoints(vKnots_, N2_, vStart_, vEnd_, breaks);
  return static_cast<int>(breaks.size());
}
