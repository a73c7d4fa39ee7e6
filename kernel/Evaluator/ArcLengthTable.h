#pragma once
// Arc length along a tessellated polyline of a curve, mapped back to the curve's parameter: the
// re-parametrisation behind the length curve evaluator.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Runtime/Memory/HeapAllocator.h"

// The lengths come from the creating thread's small-block heap; a table stays on that thread.
class CArcLengthTable {
public:
  using LengthVector = std::vector<double, HeapAllocator<double>>;

  // One curve parameter per point. An empty polyline, or parameters that do not match the points, is
  // refused with "Bad input data.": there is no length to map.
  CArcLengthTable(const std::vector<CVector3d>& points, std::vector<double> parameters);

  double TotalLength() const { return lengths_.back(); }
  const LengthVector& Lengths() const { return lengths_; }

  // The curve parameter at arc length s; outside [0, total) the first or last segment is extrapolated.
  // Successive lengths inside one segment reuse the cached bracket.
  double LengthToParameter(double s);
  // Turns the first `count` curve-parameter break points, ascending, into arc lengths in place. Break
  // points beyond the last recorded parameter keep their value.
  void ConvertBreakPoints(std::vector<double>& breaks, int count) const;

private:
  LengthVector lengths_{ThreadHeapAllocator<double>()};
  std::vector<double> parameters_;
  int lo_ = 0;
  int hi_ = 0;
};
