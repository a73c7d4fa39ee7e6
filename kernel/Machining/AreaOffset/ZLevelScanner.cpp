/*
 * Gathers the heights of nearly level geometry inside a window and answers where a cutting level
 * fits between them. Feeding appends flat heights unsorted and settles them once at the end; the
 * searches for a level rely on that sorted order, so they come after the feed. Heights are kept
 * relative to the z offset, which is subtracted from a query and added back to its answer. In
 * weighted mode the same two lists hold summed areas and their height ranges, paired by index.
 */
#include "Machining/AreaOffset/ZLevelScanner.h"

#include <algorithm>
#include <cmath>

#include "Geometry/SortedLists.h"
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

CZLevelScanner::CZLevelScanner(float xlo, float xhi, float ylo, float yhi, const CInterval& zRange_, double zOffset_,
                               double margin_, double slopeLimit_, bool trianglesOnly_, bool relative)
    : levels(HeapAllocator<double>(GetThreadHeap())),
      ranges(HeapAllocator<CInterval>(GetThreadHeap())),
      zOffset(zOffset_),
      margin(margin_),
      weighted(margin_ == -1.0),
      slopeLimit(slopeLimit_),
      zRange(zRange_),
      trianglesOnly(trianglesOnly_ ? 1 : 0) {
  window.count = 6;
  window.xmin = xlo, window.xmax = xhi;
  window.ymin = ylo, window.ymax = yhi;
  // With offset 2 and margin 1, an absolute range of 10 to 20 becomes 8 to 18, and the window
  // spans 7 to 19.
  if (relative) zRange = CInterval(zRange.lo - zOffset, zRange.hi - zOffset);
  const double clearance = weighted ? 0.0 : margin;
  window.zmin = static_cast<float>(zRange.lo - clearance);
  window.zmax = static_cast<float>(zRange.hi + clearance);
  // Weighted mode starts with both lists empty, as an end mark here would count as an area.
  if (weighted) return;
  // The window's own ends keep every answer one margin inside it.
  levels.push_back(window.zmin);
  levels.push_back(window.zmax);
  ranges.push_back({window.zmin, window.zmin});
  ranges.push_back({window.zmax, window.zmax});
}

// A sorted insert per vertex costs the square of the heights in the window, so a feed appends and settles once.
void CZLevelScanner::AddLevel(double z) {
  if (bulk_) levels.push_back(z);
  else InsertSortedUnique(levels, z);
}

void CZLevelScanner::SettleLevels() {
  // Also leaves weighted mode alone, where sorting the weights would part them from their ranges.
  if (!bulk_) return;
  bulk_ = false;
  std::stable_sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
}

void CZLevelScanner::AddPoint(const CVector3f& p) {
  if (window.Contains(p)) AddLevel(p.z);
}

void CZLevelScanner::AddClippedRange(double lo, double hi) {
  lo = std::max(lo, double(window.zmin));
  hi = std::min(hi, double(window.zmax));
  if (lo <= hi) AddInterval(ranges, CInterval(lo, hi));
}

void CZLevelScanner::AddEdge(const CVector3f& p, const CVector3f& q) {
  if (!CBox3f(p, q).Intersects(window)) return;
  if (p.z == q.z) {
    AddLevel(p.z);
    return;
  }
  const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, dz = double(q.z) - p.z;
  const double s = slopeLimit;
  // Compares the sine of the edge's slope with the limit, squared to spare the root. At limit 0.5,
  // a rise of 1 over a run of 2 passes (1 <= 1.25), a rise of 2 does not (4 > 2).
  if (!(dz * dz <= s * (s * (dz * dz + dx * dx + dy * dy)))) return;
  AddClippedRange(std::min(p.z, q.z), std::max(p.z, q.z));
}

void CZLevelScanner::AddTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r) {
  if (!CBox3f(p, q, r).Intersects(window)) return;
  const bool flat = p.z == q.z && q.z == r.z;
  if (flat && !weighted) AddLevel(p.z);
  const CVector3d pd = ToVector3d(p);
  const CVector3d n = CrossProduct(ToVector3d(q) - pd, ToVector3d(r) - pd);
  const double plan = n.x * n.x + n.y * n.y, length2 = plan + n.z * n.z;
  const double s = slopeLimit;
  // A degenerate triangle has no slope to judge: only its flat height counts.
  if (!flat && (!(s > 0.0) || !(plan <= s * (s * length2)) || length2 == 0.0)) return;
  double lo = std::min(p.z, q.z), hi = std::max(p.z, q.z);
  if (r.z < lo)
    lo = r.z;
  else if (r.z > hi)
    hi = r.z;
  if (weighted) {
    // The normal's length is twice the triangle's area. The whole area counts, even where the
    // triangle reaches out of the window.
    if (length2 != 0.0) AddWeightedRange(CInterval(lo, hi), std::sqrt(length2) / 2.0);
    return;
  }
  AddClippedRange(lo, hi);
}

void CZLevelScanner::AddWeightedRange(const CInterval& range, double weight) {
  const int size = static_cast<int>(ranges.size());
  int c = LowerBoundByHi(ranges.data(), size, range.hi);
  if (c > 0 && ranges[c - 1].hi == range.hi) --c;
  int narrowest = -1;
  // Entries from here on end no lower than the new range, so only their lower ends need checking.
  // With 0..10 and 4..12 stored, 5..9 adds to the narrower 4..12, while 3..11 fits in neither and
  // goes between them.
  for (int i = c; i < size; ++i) {
    if (ranges[i].lo > range.lo) continue;
    if (narrowest < 0 || ranges[i].hi - ranges[i].lo < ranges[narrowest].hi - ranges[narrowest].lo) narrowest = i;
  }
  if (narrowest >= 0) {
    levels[narrowest] += weight;
    return;
  }
  ranges.insert(ranges.begin() + c, range);
  levels.insert(levels.begin() + c, weight);
}

double CZLevelScanner::FindLevel(const CInterval& range) const {
  const double a = range.lo - zOffset, b = range.hi - zOffset;
  const int count = static_cast<int>(levels.size());
  const double h = FirstFreeParameter(levels.data(), count, ranges.data(), static_cast<int>(ranges.size()), a,
                                      margin, b);
  // The upper end doubles as the sign that nothing was found.
  if (h != b) return h + zOffset;
  // Nothing free below the top: the height farthest from every level inside the range.
  const int first = LowerBound(levels.data(), count, a);
  // This fallback looks at flat heights only, not at the sloped ranges; with none inside, the
  // middle is taken.
  if (first == count || levels[first] > b) return (a + b) / 2.0 + zOffset;
  return FarthestParameterInRange(levels.data(), count, a, b) + zOffset;
}

void FeedZLevelScanner(CZLevelScanner& scanner, EvaSurfaceCollection& collection) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  scanner.BeginBulkLevels();
  ForEachFedMember(
      collection, &silent, [&](const CBox3f& box) { return scanner.Accepts(box); },
      [&](EvaTessArea& area) { FeedSurface(scanner, &area, false); });
  scanner.SettleLevels();
}
