#include "Geometry/DirectionRange.h"

CDirectionRange CDirectionRange::Between(int node, double start, double end) {
  CDirectionRange r;
  r.node = node;
  r.start = start;
  r.extent = end < start ? end - start + 4.0 : end - start;
  r.opposite = start < 2.0 ? start + 2.0 : start - 2.0;
  return r;
}

bool CDirectionRange::IsAntipodal(const CDirectionRange& r1, const CDirectionRange& r2) {
  const double a = r2.opposite, b = a + r2.extent, c = r1.start;
  // Either range may wrap past a full turn; then its test splits at 4.
  if (b >= 4.0 ? c >= a - kAngleTolerance || c <= b - 4.0 + kAngleTolerance
               : a - kAngleTolerance <= c && c <= b + kAngleTolerance)
    return true;
  const double d = c + r1.extent;
  if (d >= 4.0) return a >= c - kAngleTolerance || a <= d - 4.0 + kAngleTolerance;
  return c - kAngleTolerance <= a && a <= d + kAngleTolerance;
}
