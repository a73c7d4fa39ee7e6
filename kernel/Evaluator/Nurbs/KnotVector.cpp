#include "Evaluator/Nurbs/KnotVector.h"

bool CoversSplineKnots(const CKnotVector& knots, int degree, int spanCount) {
  if (degree < 0 || spanCount < 0) return false;
  const long long needed = static_cast<long long>(spanCount) + 2LL * degree + 1;
  const long long first = -static_cast<long long>(degree) - knots.firstIndex;
  return first >= 0 && first + needed <= static_cast<long long>(knots.values.size());
}

bool TakeSplineKnots(const CKnotVector& knots, int degree, int spanCount, CKnotVector& out) {
  if (!CoversSplineKnots(knots, degree, spanCount)) return false;
  CKnotVector used;
  used.firstIndex = -degree;
  const auto first = knots.values.begin() + (-degree - knots.firstIndex);
  used.values.assign(first, first + (spanCount + 2 * degree + 1));
  return out.Set(used, degree, spanCount);
}

bool CKnotVector::Set(const CKnotVector& source, int degree, int spanCount) {
  *this = source;
  const int first = -degree;
  const int last = spanCount + degree;
  for (;;) {
    int i = first;
    while (i < last && !(T(i + 1) < T(i))) ++i;
    if (i >= last) return true;
    double lo = T(i + 1);
    double hi = T(i);
    int j = i + 1;
    while (j > first && T(j - 1) >= lo) {
      --j;
      const double k = T(j);
      if (k < lo)
        lo = k;
      else if (k > hi)
        hi = k;
    }
    while (i < last && T(i + 1) <= hi) {
      ++i;
      const double k = T(i);
      if (k < lo)
        lo = k;
      else if (k > hi)
        hi = k;
    }
    if (j == first && i == last) return false;
    const double middle = (hi + lo) * 0.5;
    for (int k = j; k <= i; ++k) T(k) = middle;
  }
}

CKnotVector MakeUniformKnots(int degree, int spanCount) {
  CKnotVector knots;
  knots.firstIndex = -degree;
  for (int i = -degree; i <= spanCount + degree; ++i) knots.values.push_back(i);
  return knots;
}

CKnotVector MakeClampedUniformKnots(int degree, int spanCount) {
  CKnotVector knots;
  knots.firstIndex = -degree;
  for (int i = 0; i <= degree; ++i) knots.values.push_back(0.0);
  for (int i = 1; i <= spanCount; ++i) knots.values.push_back(i);
  for (int i = 0; i < degree; ++i) knots.values.push_back(spanCount);
  return knots;
}

CKnotVector MakeBezierKnots(int degree, int spanCount, int upperControlIndex) {
  CKnotVector knots;
  knots.firstIndex = -degree;
  if (degree <= 0) {
    // A degree-0 piece per control point: knots 0, 1, .., K + 1 (N = K + 1 spans).
    for (int i = 0; i <= upperControlIndex + 1; ++i) knots.values.push_back(i);
    return knots;
  }
  for (int i = 0; i <= degree; ++i) knots.values.push_back(0.0);
  int counter = 1;
  int segment = 0;
  while (counter <= spanCount) {
    ++segment;
    for (int i = 0; i < degree; ++i) knots.values.push_back(segment);
    counter += degree;
  }
  while (counter <= upperControlIndex + 1) {
    knots.values.push_back(segment);
    ++counter;
  }
  return knots;
}
