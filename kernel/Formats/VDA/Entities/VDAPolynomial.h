#pragma once
// What the VDA-FS curve, surface and curve-on-surface evaluators share: finding the segment of a parameter
// among ascending parameter values (with a cache of the last one), and polynomials in the local parameter.

#include <cstddef>
#include <vector>

// The last segment found, as indices into the parameter values.
struct CSegmentCache {
  std::size_t lo = 0;
  std::size_t hi = 0;
};

struct CSegmentLocation {
  std::size_t index = 0;
  // The segment's parameter length, 1 for a segment of no length so that nothing is divided by 0.
  double length = 1.0;
  // (t - p[index]) / length: below 0 before the first segment, 1 and beyond after the last.
  double local = 0.0;
};

// `values` holds segmentCount + 1 ascending values; segmentCount is at least 1.
CSegmentLocation FindSegment(const std::vector<double>& values, std::size_t segmentCount, CSegmentCache& cache,
                             double t);

// Sum of c[k] x^k, lowest power first.
double EvaluatePolynomial(const double* coefficients, std::size_t count, double x);
// Its derivative with respect to x.
double EvaluatePolynomialDerivative(const double* coefficients, std::size_t count, double x);
