/*
 * Thins out a closed polyline by repeatedly removing the vertex with the highest weight whose
 * removal stays within the divergence. Each remaining vertex has an entry with its position in the
 * original word list, and Evaluate fills in deviation and weight from the entry's two current
 * neighbours. A removal changes the neighbours of just two entries, so only those are evaluated
 * again. The point store is only read; the result reuses the original vertex words.
 */
#include "Machining/Passes/PassSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Geometry/Curves/Segment.h"
#include "Geometry/GridVal.h"

namespace {

// The single-precision 0.1 widened: the smallest angle counted and the band of flat turns.
constexpr double kTenth = static_cast<double>(0.1f);

struct SmoothingEntry {
  int position = 0;
  float deviation = -1.0f;
  float weight = 0.0f;
};

CVector3d PointOf(const CMsArrayView& points, CGridVal word) {
  const CVector3f p = points.Get(static_cast<int>(GridVal::Index(word)));
  return CVector3d(p.x, p.y, p.z);
}

void Evaluate(const CMsArrayView& points, const std::vector<CGridVal>& words, int positions,
              const SmoothingEntry& before, SmoothingEntry& entry, const SmoothingEntry& after) {
  const CVector3d p = PointOf(points, words[static_cast<size_t>(before.position)]);
  const CVector3d q = PointOf(points, words[static_cast<size_t>(after.position)]);
  const CVector3d c = PointOf(points, words[static_cast<size_t>(entry.position)]);
  const CSegment3d edge(p, q);
  double deviation = 0.0;
  // The walk covers the original vertices between the two neighbours, including those already
  // removed, so deviations cannot add up unnoticed over several removals. The modulo carries it
  // past the closing point.
  for (int k = (before.position + 1) % positions; k != after.position; k = (k + 1) % positions)
    deviation = std::max(deviation, edge.Closest(PointOf(points, words[static_cast<size_t>(k)])).distanceSquared);
  entry.deviation = static_cast<float>(deviation);

  const CVector3d u = p - c, v = q - c;
  const CVector3d w = CrossProduct(u, v);
  const double s = std::sqrt(w.Dot(w)), dot = u.Dot(v);
  double angle = (s == 0.0 && dot == 0.0) ? 0.0 : std::atan2(s, dot);
  if (angle < 0.0) angle += 2.0 * std::numbers::pi;
  // A straight run (angle pi) weighs 1, a right angle 2, and sharper corners more, up to the cap
  // at kTenth.
  double weight = std::numbers::pi / std::max(angle, kTenth);
  const double nz = w.z / (s == 0.0 ? 1.0 : s);
  // Right turns, and flat turns over a peak, keep their vertex.
  if (nz > kTenth || (nz > -kTenth && nz <= kTenth && u.z < 0.0 && v.z < 0.0)) weight = 0.0;
  entry.weight = static_cast<float>(weight);
}

}  // namespace

void SmoothClosedPolyline(const CMsArrayView& points, WorkGridC& polyline, float divergence) {
  const int n = polyline.count;
  if (n < 2) return;
  CGridCCursor cursor(polyline.View());
  std::vector<CGridVal> words(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) words[static_cast<size_t>(i)] = cursor.GetVertex(i);
  const int positions = n - 1;
  std::vector<SmoothingEntry> entries(static_cast<size_t>(positions));
  for (int i = 0; i < positions; ++i) entries[static_cast<size_t>(i)].position = i;
  const double limit = static_cast<double>(divergence) * divergence;

  while (entries.size() > 3) {
    const size_t m = entries.size();
    size_t best = m;
    for (size_t i = 0; i < m; ++i) {
      SmoothingEntry& e = entries[i];
      if (e.deviation == -1.0f) Evaluate(points, words, positions, entries[(i + m - 1) % m], e, entries[(i + 1) % m]);
      // The comparison is strict, so a divergence of 0 removes nothing, not even a vertex on a
      // straight line. Among equal weights the first entry wins.
      if (limit > e.deviation && e.weight > 0.0f && (best == m || e.weight > entries[best].weight)) best = i;
    }
    if (best == m) break;
    // A deviation of -1 marks an entry as stale. Both neighbours are marked before the erase,
    // while the indices still fit.
    entries[(best + m - 1) % m].deviation = -1.0f;
    entries[(best + 1) % m].deviation = -1.0f;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(best));
  }

  std::vector<CGridVal> kept;
  kept.reserve(entries.size() + 1);
  for (const SmoothingEntry& e : entries) kept.push_back(words[static_cast<size_t>(e.position)]);
  // The original first vertex may be gone, so the loop is closed with the first one that remains.
  kept.push_back(kept.front());
  const std::int32_t tag = polyline.tag;
  polyline = WorkGridC(CGridValSpan{kept.data(), static_cast<std::int32_t>(kept.size())});
  polyline.tag = tag;
}

void SmoothProfilePolylines(const CMsArrayView& points, std::vector<WorkGridC>& passes, float divergence) {
  for (WorkGridC& pass : passes) SmoothClosedPolyline(points, pass, divergence);
}
