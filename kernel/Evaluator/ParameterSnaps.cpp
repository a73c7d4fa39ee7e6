/*
 * Find records zones around the breaks and spans that shrink to a point; Avoid later moves
 * parameters out of them without evaluating the surface. Both directions use the same helpers,
 * with the roles of u and v exchanged.
 */
#include "Evaluator/ParameterSnaps.h"

#include <cmath>

namespace {

// Ends closer than this are one point.
constexpr double kCollapsedDistance = 1e-8;

void AppendSnaps(const std::vector<double>& b, CSurfaceSnaps::SnapVector& snaps) {
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    CParameterSnap s;
    s.lo = i == 0 ? b[i] : b[i] - 0.01 * (b[i] - b[i - 1]);
    s.hi = i == n - 1 ? b[i] : b[i] + 0.01 * (b[i + 1] - b[i]);
    // An interior break pushes to the nearer side, the first always right, the last always left.
    s.split = b[i] + (i > 0 ? 1.0 : 0.0) - (i < n - 1 ? 1.0 : 0.0);
    snaps.push_back(s);
  }
}

// Spans j of `spanBreaks` whose ends coincide at the middle of some span of `acrossBreaks`.
template <typename PointAt>
void AppendCollapsed(const std::vector<double>& spanBreaks, const std::vector<double>& acrossBreaks,
                     PointAt pointAt, CSurfaceSnaps::SpanVector& collapsed) {
  const std::size_t n = spanBreaks.size();
  for (std::size_t i = 0; i + 1 < acrossBreaks.size(); ++i) {
    const double middle = (acrossBreaks[i] + acrossBreaks[i + 1]) * 0.5;
    for (std::size_t j = 1; j < n; ++j) {
      const CVector3d d = pointAt(spanBreaks[j - 1], middle) - pointAt(spanBreaks[j], middle);
      if (std::sqrt(d.Dot(d)) > kCollapsedDistance) continue;
      // The span is widened by 1% of its neighbour's width, or of 1.0 where there is no neighbour.
      // For breaks 0, 1, 3 a collapsed span 1 to 3 becomes 0.99 to 3.01.
      const double w0 = j == 1 ? 1.0 : spanBreaks[j - 1] - spanBreaks[j - 2];
      const double w1 = j == n - 1 ? 1.0 : spanBreaks[j + 1] - spanBreaks[j];
      collapsed.push_back({spanBreaks[j - 1] - 0.01 * w0, spanBreaks[j] + 0.01 * w1});
    }
  }
}

void ApplySnaps(const CSurfaceSnaps::SnapVector& snaps, double& p) {
  for (const auto& s : snaps)
    if (s.lo <= p && p <= s.hi) p = p > s.split ? s.hi : s.lo;
}

bool ApplyCollapsed(const CSurfaceSnaps::SpanVector& spans, const CInterval& range, double& p) {
  for (const auto& c : spans) {
    if (!(c.lo <= p && p <= c.hi)) continue;
    // An upper half whose high end is out of range falls back to the low end: in the range 0 to 3,
    // p = 2.5 in 0.99 to 3.01 moves to 0.99.
    if (p > (c.lo + c.hi) / 2 && range.Contains(c.hi))
      p = c.hi;
    else if (range.Contains(c.lo))
      p = c.lo;
    else
      return false;
  }
  return true;
}

}  // namespace

void CSurfaceSnaps::Find(const std::vector<double>& u, const std::vector<double>& v,
                         const CSurfacePointFunction& evaluate) {
  AppendSnaps(u, uSnaps_);
  AppendCollapsed(u, v, [&](double a, double b) { return evaluate(a, b); }, collapsedU_);
  AppendSnaps(v, vSnaps_);
  // The helper passes the span direction first, so the lambda swaps the arguments back to (u, v).
  AppendCollapsed(v, u, [&](double b, double a) { return evaluate(a, b); }, collapsedV_);
}

// u and v may already have been moved when this returns false.
bool CSurfaceSnaps::Avoid(double& u, double& v, const CInterval& uRange, const CInterval& vRange) const {
  ApplySnaps(uSnaps_, u);
  ApplySnaps(vSnaps_, v);
  if (!ApplyCollapsed(collapsedU_, uRange, u)) return false;
  return ApplyCollapsed(collapsedV_, vRange, v);
}
