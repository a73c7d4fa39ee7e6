/*
 * Sorts boundary segments into the cells of a uniform grid, then answers whether any of them
 * enters a given circle by looking only at cells near it. Build replaces all earlier contents and
 * must run before queries can find anything. Cell k's segments are entries_ from cellStart_[k] up
 * to cellStart_[k + 1], and each entry s names the end points 2s and 2s + 1.
 */
#include "Machining/VoronoiClearanceGrid.h"

#include <algorithm>
#include <cmath>

namespace {

double SquaredSegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double dd = d.Dot(d);
  // A segment of zero length is measured as the point a, which avoids dividing by zero.
  const double t = dd > 0.0 ? std::clamp((p - a).Dot(d) / dd, 0.0, 1.0) : 0.0;
  const CVector2d v = p - (a + d * t);
  return v.Dot(v);
}

}  // namespace

void VoronoiClearanceGrid::Build(std::vector<CVector2d> segmentEnds) {
  ends_ = std::move(segmentEnds);
  const int count = static_cast<int>(ends_.size() / 2);
  nx_ = ny_ = 0;
  cellStart_.clear();
  entries_.clear();
  if (count == 0) return;
  double x1 = ends_[0].x, y1 = ends_[0].y;
  x0_ = x1, y0_ = y1;
  for (const CVector2d& p : ends_) {
    x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const double w = std::max(x1 - x0_, 1e-9), h = std::max(y1 - y0_, 1e-9);
  // Aims at about one cell per segment, while the second term keeps long thin outlines near 4096
  // cells a side. A 100 by 100 box with 400 segments gets cells of 5 and a 21 by 21 grid.
  cell_ = std::max(std::sqrt(w * h / count), std::max(w, h) / 4096.0);
  if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
  nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, 4096);
  ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, 4096);
  const auto cellRange = [&](int s, int& ix0, int& ix1, int& iy0, int& iy1) {
    const CVector2d a = ends_[2 * s], b = ends_[2 * s + 1];
    // Clamping keeps a point on the far border, or moved by rounding, inside the last cell.
    ix0 = std::clamp(static_cast<int>((std::min(a.x, b.x) - x0_) / cell_), 0, nx_ - 1);
    ix1 = std::clamp(static_cast<int>((std::max(a.x, b.x) - x0_) / cell_), 0, nx_ - 1);
    iy0 = std::clamp(static_cast<int>((std::min(a.y, b.y) - y0_) / cell_), 0, ny_ - 1);
    iy1 = std::clamp(static_cast<int>((std::max(a.y, b.y) - y0_) / cell_), 0, ny_ - 1);
  };
  std::vector<int> counts(static_cast<size_t>(nx_) * ny_ + 1, 0);
  for (int s = 0; s < count; ++s) {
    int ix0, ix1, iy0, iy1;
    cellRange(s, ix0, ix1, iy0, iy1);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix) ++counts[static_cast<size_t>(iy) * nx_ + ix + 1];
  }
  // Running sums turn counts into starts: cells holding 2, 0 and 3 entries give 0, 2, 2, 5.
  for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
  // Copied before the second pass, which advances counts as write positions.
  cellStart_ = counts;
  entries_.assign(counts.back(), 0);
  for (int s = 0; s < count; ++s) {
    int ix0, ix1, iy0, iy1;
    cellRange(s, ix0, ix1, iy0, iy1);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix) entries_[counts[static_cast<size_t>(iy) * nx_ + ix]++] = s;
  }
}

bool VoronoiClearanceGrid::Intrudes(const CVector2d& c, double radius, double tolerance) const {
  if (nx_ == 0) return false;
  // With radius 5 and tolerance 0.01, a segment 4.98 away intrudes and one 4.995 away does not.
  const double r = radius - tolerance;
  if (!(r > 0.0)) return false;
  const double r2 = r * r;
  const int ix0 = std::clamp(static_cast<int>(std::floor((c.x - r - x0_) / cell_)), 0, nx_ - 1);
  const int ix1 = std::clamp(static_cast<int>(std::floor((c.x + r - x0_) / cell_)), 0, nx_ - 1);
  const int iy0 = std::clamp(static_cast<int>(std::floor((c.y - r - y0_) / cell_)), 0, ny_ - 1);
  const int iy1 = std::clamp(static_cast<int>(std::floor((c.y + r - y0_) / cell_)), 0, ny_ - 1);
  for (int iy = iy0; iy <= iy1; ++iy) {
    // Cells whose nearest point lies beyond the circle are skipped.
    const double cy = std::clamp(c.y, y0_ + iy * cell_, y0_ + (iy + 1) * cell_) - c.y;
    for (int ix = ix0; ix <= ix1; ++ix) {
      const double cx = std::clamp(c.x, x0_ + ix * cell_, x0_ + (ix + 1) * cell_) - c.x;
      if (cx * cx + cy * cy >= r2) continue;
      const size_t cell = static_cast<size_t>(iy) * nx_ + ix;
      for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const int s = entries_[k];
        // A segment filed in several cells may be measured more than once, which cannot change the
        // answer.
        if (SquaredSegmentDistance(c, ends_[2 * s], ends_[2 * s + 1]) < r2) return true;
      }
    }
  }
  return false;
}
