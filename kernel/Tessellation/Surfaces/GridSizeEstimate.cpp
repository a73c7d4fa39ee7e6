#include "Tessellation/Surfaces/GridSizeEstimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Runtime/StopPoll.h"

namespace {

// Sampled spans per direction (break values thinned to this many) and samples per span.
constexpr std::size_t kMaxSpans = 16;
constexpr int kStepsPerSpan = 4;

// The sample values over `range`: its break values inside it, thinned, each span cut in equal steps.
std::vector<double> SampleValues(std::vector<double> breaks, const CInterval& range) {
  std::vector<double> ends{range.lo};
  std::sort(breaks.begin(), breaks.end());
  for (const double b : breaks)
    if (b > range.lo && b < range.hi) ends.push_back(b);
  ends.push_back(range.hi);
  if (ends.size() > kMaxSpans + 1) {
    std::vector<double> thinned;
    for (std::size_t k = 0; k <= kMaxSpans; ++k) thinned.push_back(ends[k * (ends.size() - 1) / kMaxSpans]);
    ends.swap(thinned);
  }
  std::vector<double> values;
  for (std::size_t k = 1; k < ends.size(); ++k)
    for (int s = 0; s < kStepsPerSpan; ++s) values.push_back(ends[k - 1] + (ends[k] - ends[k - 1]) * s / kStepsPerSpan);
  values.push_back(range.hi);
  return values;
}

double Length(const CVector3d& d) { return std::sqrt(d.Dot(d)); }

// How far single precision, in which the grid keeps its points, may round a point off: a chord is off the
// surface by that much whatever its length, so no split brings it nearer.
double SinglePrecisionRounding(const CVector3d& p) {
  return std::numeric_limits<float>::epsilon() * std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
}

}  // namespace

GridSizeEstimate EstimateGridSize(EvaSurface& surface, const CInterval& u, const CInterval& v, double tolerance,
                                  double maxCellSize, int maxSplitsForCellSize) {
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  GridSizeEstimate estimate{kUnbounded, kUnbounded};
  if (!(std::isfinite(u.lo) && std::isfinite(u.hi) && std::isfinite(v.lo) && std::isfinite(v.hi) && tolerance > 0))
    return estimate;
  std::vector<double> breaks;
  surface.GetUBreakPoints(breaks);
  const std::vector<double> us = SampleValues(breaks, u);
  breaks.clear();
  surface.GetVBreakPoints(breaks);
  const std::vector<double> vs = SampleValues(breaks, v);
  const std::size_t nu = us.size(), nv = vs.size();
  std::vector<CVector3d> points(nu * nv);
  for (std::size_t i = 0; i < nu; ++i) {
    PollStop();
    for (std::size_t j = 0; j < nv; ++j) {
      const CVector3d p = surface.PointAt(us[i], vs[j]);
      if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return estimate;
      points[i * nv + j] = p;
    }
  }
  // The chords one step needs, the worst over the lines across it: a chord of a step bends about an eighth
  // of the second difference over two steps away from the surface.
  auto chords = [&](bool alongU) {
    const std::size_t along = alongU ? nu : nv, across = alongU ? nv : nu;
    auto at = [&](std::size_t a, std::size_t c) { return alongU ? points[a * nv + c] : points[c * nv + a]; };
    double total = 0.0;
    for (std::size_t a = 1; a < along; ++a) {
      double worst = 1.0;
      for (std::size_t c = 0; c < across; ++c) {
        double bend = 0.0;
        for (const std::size_t k : {a - 1, a})
          if (k >= 1 && k + 1 < along) bend = std::max(bend, Length(at(k - 1, c) - at(k, c) * 2.0 + at(k + 1, c)));
        // The rounding is the least bend a step shows: far from the origin the grid chases it to its limit.
        bend = std::max(bend, 8.0 * std::max(SinglePrecisionRounding(at(a - 1, c)), SinglePrecisionRounding(at(a, c))));
        double n = std::ceil(std::sqrt(bend / (8.0 * tolerance)));
        if (maxCellSize > 0.0)
          n = std::max(n, std::min(std::ceil(Length(at(a, c) - at(a - 1, c)) / maxCellSize),
                                   static_cast<double>(std::max(maxSplitsForCellSize, 1))));
        worst = std::max(worst, n);
      }
      total += worst;
    }
    return total;
  };
  const double uChords = chords(true), vChords = chords(false);
  estimate.gridPoints = (uChords + 1.0) * (vChords + 1.0);
  estimate.triangles = 2.0 * uChords * vChords;
  return estimate;
}
