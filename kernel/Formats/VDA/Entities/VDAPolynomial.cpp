/*
 * Finds the segment of a parameter by bisection and evaluates polynomials by Horner's scheme.
 */
#include "Formats/VDA/Entities/VDAPolynomial.h"

CSegmentLocation FindSegment(const std::vector<double>& values, std::size_t segmentCount, CSegmentCache& cache,
                             double t) {
  // A new cache has lo equal to hi and so never matches.
  if (!(cache.hi > cache.lo && values[cache.lo] <= t && t < values[cache.hi])) {
    std::size_t lo = 0, hi = segmentCount;
    // For values {0, 1, 2, 3} and t = 1.5 the bounds go from 0, 3 to 1, 3 and then 1, 2. A t
    // outside the values ends in the first or last segment.
    while (hi >= lo + 2) {
      const std::size_t mid = (lo + hi) / 2;
      if (t >= values[mid])
        lo = mid;
      else
        hi = mid;
    }
    cache = {lo, hi};
  }
  CSegmentLocation location;
  location.index = cache.lo;
  const double length = values[cache.hi] - values[cache.lo];
  location.length = length != 0.0 ? length : 1.0;
  location.local = (t - values[cache.lo]) / location.length;
  return location;
}

double EvaluatePolynomial(const double* coefficients, std::size_t count, double x) {
  double sum = 0.0;
  for (std::size_t k = count; k-- > 0;) sum = sum * x + coefficients[k];
  return sum;
}

double EvaluatePolynomialDerivative(const double* coefficients, std::size_t count, double x) {
  double sum = 0.0;
  // Stops before k = 0, as the constant term has no derivative: {5, 3, 2} at x = 2 gives 4, then 4
  // * 2 + 3 = 11.
  for (std::size_t k = count; k-- > 1;) sum = sum * x + static_cast<double>(k) * coefficients[k];
  return sum;
}
