/*
 * Finds the outer loop by taking one interior point per loop, placed with the help of its
 * orientation, and looking for the loop that contains the points of all others.
 */
#include "Tessellation/Surfaces/LoopNesting.h"

#include "Geometry/Polylines/PolygonChecks.h"

// Sums twice the signed area without a closing edge, so the last word must repeat the first. Zero
// gives -2.
int LoopOrientation(std::span<const CVector2d> points, const std::vector<CGridVal>& words) {
  double twice = 0;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const CVector2d& a = points[static_cast<std::size_t>(GridVal::Index(words[k - 1]))];
    const CVector2d& b = points[static_cast<std::size_t>(GridVal::Index(words[k]))];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice > 0 ? 1 : twice < 0 ? -1 : -2;
}

int LoopHoldingAllOthers(std::span<const CVector2d> points, std::span<const CBoxedVertexList> loops, int n,
                         bool& degenerate) {
  std::vector<CVector2d> testPoints;
  for (int i = 0; i < n; ++i) {
    const auto& words = loops[static_cast<std::size_t>(i)].words;
    const int orientation = LoopOrientation(points, words);
    // Only ever set, so the caller must clear it first.
    if (orientation == -2) degenerate = true;
    testPoints.push_back(InteriorPointNearLongestEdge(points, words, orientation == -1 ? -1 : 1));
  }
  for (int i = 0; i < n; ++i) {
    bool holdsAll = true;
    for (int k = 0; k < n && holdsAll; ++k)
      if (k != i) holdsAll = PointInPolygon(points, loops[static_cast<std::size_t>(i)].words, testPoints[static_cast<std::size_t>(k)]);
    // A single loop returns 0.
    if (holdsAll) return i;
  }
  return -1;
}
