/*
 * Sums the chord lengths of a polyline once, in the constructor, and then converts in both
 * directions by linear interpolation within one segment. LengthToParameter keeps its last bracket
 * in the object, while ConvertBreakPoints walks all segments in a single pass.
 */
#include "Evaluator/ArcLengthTable.h"

#include <cmath>

#include "Runtime/Exceptions.h"

CArcLengthTable::CArcLengthTable(const std::vector<CVector3d>& points, std::vector<double> parameters)
    : parameters_(std::move(parameters)) {
  if (points.empty() || points.size() != parameters_.size())
    ThrowAtSourceLocation("Evaluator\\EvaLengthCurve", __LINE__, MessageId::BadInputData);
  lengths_.reserve(points.size());
  lengths_.push_back(0.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const CVector3d d = points[i] - points[i - 1];
    lengths_.push_back(lengths_.back() + std::sqrt(d.Dot(d)));
  }
}

double CArcLengthTable::LengthToParameter(double s) {
  const int n = static_cast<int>(lengths_.size());
  // Both bracket ends start at 0, so the first lookup searches. With lengths 0, 2, 6 and
  // parameters 0, 1, 2, s = 3 ends in bracket 1 to 2 with f = 0.25 and gives 1.25.
  if (s < lengths_[lo_] || s >= lengths_[hi_]) {
    lo_ = 0;
    hi_ = n - 1;
    while (hi_ - lo_ >= 2) {
      const int mid = (lo_ + hi_) / 2;
      if (s >= lengths_[mid])
        lo_ = mid;
      else
        hi_ = mid;
    }
  }
  const double l0 = lengths_[lo_], l1 = lengths_[hi_];
  const double f = l0 == l1 ? 0.0 : (s - l0) / (l1 - l0);
  const double p0 = parameters_[lo_], p1 = parameters_[hi_];
  if (p0 == p1) return p0;
  return (1.0 - f) * p0 + f * p1;
}

void CArcLengthTable::ConvertBreakPoints(std::vector<double>& breaks, int count) const {
  int i = 0;
  for (std::size_t j = 1; j < lengths_.size(); ++j) {
    // i carries over from segment to segment, which is why the breaks must ascend.
    while (i < count && breaks[i] <= parameters_[j]) {
      double d = parameters_[j] - parameters_[j - 1];
      if (d == 0.0) d = 1.0;
      const double f = (breaks[i] - parameters_[j - 1]) / d;
      breaks[i] = lengths_[j - 1] == lengths_[j] ? lengths_[j - 1] : (1.0 - f) * lengths_[j - 1] + f * lengths_[j];
      ++i;
    }
  }
}
