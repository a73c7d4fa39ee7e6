#include "Evaluator/Nurbs/BSplineBasis.h"

void CBasisTable::Shape(int degree) {
  degree_ = degree < 0 ? 0 : degree;
  values_.assign(Offset(degree_ + 1), 0.0);
}

int FindKnotSpan(const CKnotVector& knots, int spanCount, double t, CKnotSpanCache& cache) {
  if (cache.lo < cache.hi && knots.T(cache.lo) <= t && t < knots.T(cache.hi)) return cache.lo;
  int lo = 0;
  int hi = spanCount;
  while (lo + 2 <= hi) {
    const int mid = (lo + hi) / 2;
    if (knots.T(mid) > t)
      hi = mid;
    else if (knots.T(mid) == knots.T(hi))
      hi = mid;
    else
      lo = mid;
  }
  cache.lo = lo;
  cache.hi = hi;
  return lo;
}

void ComputeBasisFunctions(CBasisTable& B, int s, double t, const CKnotVector& T, int M) {
  B(0, 0) = 1.0;
  for (int k = 1; k <= M; ++k) {
    for (int j = 0; j <= k; ++j) {
      double left = 0.0;
      double right = 0.0;
      if (j > 0) {
        left = B(k - 1, j - 1) * (t - T.T(s + j - k));
        const double d = T.T(s + j) - T.T(s + j - k);
        if (d != 0.0) left /= d;
      }
      if (j < k) {
        right = B(k - 1, j) * (T.T(s + j + 1) - t);
        const double d = T.T(s + j + 1) - T.T(s + j - k + 1);
        if (d != 0.0) right /= d;
      }
      B(k, j) = left + right;
    }
  }
}

void ComputeBasisDerivatives(CBasisTable& D, int s, double t, const CKnotVector& T, int M, const CBasisTable& B) {
  D(0, 0) = 0.0;
  for (int k = 1; k <= M; ++k) {
    for (int j = 0; j <= k; ++j) {
      double left = 0.0;
      double right = 0.0;
      if (j > 0) {
        left = B(k - 1, j - 1) + (t - T.T(s + j - k)) * D(k - 1, j - 1);
        const double d = T.T(s + j) - T.T(s + j - k);
        if (d != 0.0) left /= d;
      }
      if (j < k) {
        right = (T.T(s + j + 1) - t) * D(k - 1, j) - B(k - 1, j);
        const double d = T.T(s + j + 1) - T.T(s + j - k + 1);
        if (d != 0.0) right /= d;
      }
      D(k, j) = left + right;
    }
  }
}
