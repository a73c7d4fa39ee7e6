#pragma once
// Cox-de Boor evaluation of B-spline basis functions and their first derivatives on one knot span.

#include <vector>

#include "Evaluator/Nurbs/KnotVector.h"

// The triangle of basis values of degrees 0 .. M on one span: row k holds k + 1 values. Allocated once per
// evaluator and rewritten by every evaluation.
class CBasisTable {
public:
  CBasisTable() = default;
  explicit CBasisTable(int degree) { Shape(degree); }

  // Rows 0 .. degree, all zero.
  void Shape(int degree);
  int Degree() const { return degree_; }
  double operator()(int row, int j) const { return values_[Offset(row) + j]; }
  double& operator()(int row, int j) { return values_[Offset(row) + j]; }
  // The last row: the factors of the control points s .. s + M.
  const double* Top() const { return values_.data() + Offset(degree_); }

private:
  static std::size_t Offset(int row) { return static_cast<std::size_t>(row) * (row + 1) / 2; }
  int degree_ = 0;
  std::vector<double> values_ = std::vector<double>(1, 0.0);
};

// The cached span of the last evaluation: [T(lo), T(hi)) while a parameter stays in it.
struct CKnotSpanCache {
  int lo = 0;
  int hi = 0;
};

// The span s (0 <= s < spanCount) whose basis evaluates t: an interior knot belongs to the span starting
// there, T(spanCount) to the last span of non-zero length, parameters outside the range to the end spans.
int FindKnotSpan(const CKnotVector& knots, int spanCount, double t, CKnotSpanCache& cache);

void ComputeBasisFunctions(CBasisTable& basis, int span, double t, const CKnotVector& knots, int degree);
// `basis` must hold the values of the same span and t.
void ComputeBasisDerivatives(CBasisTable& derivatives, int span, double t, const CKnotVector& knots, int degree,
                             const CBasisTable& basis);
