/*
 * Gathers the heights at which a tessellated part is flat or nearly so, within a region. The feed
 * offers surfaces whose boxes meet the region, and the vertex, triangle and edge callbacks turn
 * them into single levels or height bands. Level mode clips each band to the region and keeps it
 * separately, while area mode fuses overlapping triangle bands and sums their areas.
 */
#include "Machining/FlatLevelCollector.h"

#include <algorithm>

#include "Tessellation/SurfaceFeeding.h"

CFlatLevelCollector::CFlatLevelCollector(float xlo, float xhi, float ylo, float yhi, float zlo, float zhi,
                                         double level, double slope, bool trianglesOnly_)
    : trianglesOnly(trianglesOnly_), areaMode_(level == -1.0), slope_(slope) {
  region_.count = 6;
  region_.xmin = xlo, region_.xmax = xhi;
  region_.ymin = ylo, region_.ymax = yhi;
  region_.zmin = zlo, region_.zmax = zhi;
}

// Keeps levels_ sorted and free of duplicates. Equality is exact, so heights differing by a
// rounding error stay as two levels.
void CFlatLevelCollector::AddLevel(double z) {
  const auto at = std::lower_bound(levels_.begin(), levels_.end(), z);
  if (at == levels_.end() || *at != z) levels_.insert(at, z);
}

void CFlatLevelCollector::AddClippedBand(double zlo, double zhi) {
  zlo = std::max(zlo, double(region_.zmin));
  zhi = std::min(zhi, double(region_.zmax));
  // With region heights 0 to 10, a band from -2 to 3 becomes 0 to 3, and one from 12 to 15 becomes
  // 12 to 10 and is dropped.
  if (zlo <= zhi) bands_.push_back({zlo, zhi, 0.0});
}

// One pass is enough because stored bands never overlap each other, so growing over one cannot
// reach another that was already skipped. Touching counts as overlap: 1 to 5 merged into 0 to 2
// and 5 to 7 leaves 0 to 7.
void CFlatLevelCollector::MergeBand(double zlo, double zhi, double area) {
  CFlatBand merged{zlo, zhi, area};
  // Every band it overlaps joins it.
  for (auto it = bands_.begin(); it != bands_.end();) {
    if (it->zhi < merged.zlo || it->zlo > merged.zhi) {
      ++it;
      continue;
    }
    merged.zlo = std::min(merged.zlo, it->zlo);
    merged.zhi = std::max(merged.zhi, it->zhi);
    merged.area += it->area;
    it = bands_.erase(it);
  }
  bands_.insert(std::lower_bound(bands_.begin(), bands_.end(), merged,
                                 [](const CFlatBand& x, const CFlatBand& y) { return x.zlo < y.zlo; }),
                merged);
}

void CFlatLevelCollector::OnVertex(const CVector3f& p, int) {
  if (region_.Contains(p)) AddLevel(p.z);
}

void CFlatLevelCollector::OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
  if (!CBox3f(a, b, c).Intersects(region_)) return;
  if (a.z == b.z && b.z == c.z) {
    if (!areaMode_) AddLevel(a.z);
    return;
  }
  const CVector3d pa = ToVector3d(a), n = CrossProduct(ToVector3d(b) - pa, ToVector3d(c) - pa);
  const double plan = n.x * n.x + n.y * n.y;
  // Compares squared sines without dividing: for slope 0.5, normal (1, 0, 2) passes as 1 <= 1.25,
  // while (1, 0, 1) fails as 1 > 0.5.
  if (!(slope_ > 0.0) || plan > slope_ * slope_ * (plan + n.z * n.z)) return;
  const double zlo = std::min({a.z, b.z, c.z}), zhi = std::max({a.z, b.z, c.z});
  if (areaMode_)
    MergeBand(zlo, zhi, 0.5 * std::sqrt(n.Dot(n)));
  else
    AddClippedBand(zlo, zhi);
}

void CFlatLevelCollector::OnEdge(const CVector3f& a, const CVector3f& b, bool, int) {
  if (!CBox3f(a, b).Intersects(region_)) return;
  if (a.z == b.z) {
    AddLevel(a.z);
    return;
  }
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  // A slope of 0 rejects every edge that gets here, since dz is not zero.
  if (dz * dz > slope_ * slope_ * (dz * dz + dx * dx + dy * dy)) return;
  AddClippedBand(std::min(a.z, b.z), std::max(a.z, b.z));
}

void FeedFlatLevels(CFlatLevelCollector& collector, EvaSurfaceCollection& collection) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  ForEachFedMember(
      collection, &silent, [&](const CBox3f& box) { return collector.Accept(box); },
      [&](EvaTessArea& area) { FeedSurface(collector, &area, false); });
}
