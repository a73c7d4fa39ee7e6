#include "geometry/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/GeneralUtils.h"
#include "base/ProgramThreads.h"
#include "base/WorkStop.h"

std::int32_t RoundHalfEven(double value) {
  const double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
  if (!(r > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

double ModelGridAccuracy(double requested, double sizeX, double sizeY) {
  const double n = (sizeX / requested) * (sizeY / requested);
  const double spacing = n > kGridPointCap ? requested * (n / kGridPointCap) : requested;
  // A long model with next to no width has few points but a row that no memory holds: a row is capped too.
  return std::max({spacing, sizeX / kGridPointCap, sizeY / kGridPointCap});
}

void THeightGrid::Reset(double accuracy, double sizeX, double sizeY, double base) {
  accuracy_ = accuracy;
  sizeX_ = sizeX;
  sizeY_ = sizeY;
  // A spacing that is not positive gives an empty grid.
  const bool usable = accuracy > 0 && std::isfinite(accuracy);
  countX_ = usable ? std::max(0, RoundHalfEven(sizeX / accuracy)) : 0;
  countY_ = usable ? std::max(0, RoundHalfEven(sizeY / accuracy)) : 0;
  baseHeight_ = HeightUnits(base);
  cells_.assign(static_cast<std::size_t>(countX_ + 1) * static_cast<std::size_t>(countY_ + 1), 0);
  for (int i = 0; i < countX_; ++i)
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(i, 0)), countY_, baseHeight_);
}

bool THeightGrid::HeightAt(double x, double y, double& z) const {
  const std::int32_t i = RoundHalfEven(x / accuracy_), j = RoundHalfEven(y / accuracy_);
  if (i < 0 || j < 0 || i > countX_ || j > countY_) return false;
  z = Cell(i, j) / 10000.0;
  return true;
}

double THeightGrid::HeightOrBase(double x, double y) const {
  double z;
  return HeightAt(x, y, z) ? z : baseHeight_ / 10000.0;
}

void THeightGrid::Raise(double z, double x, double y) {
  const std::int32_t i = RoundHalfEven(x / accuracy_), j = RoundHalfEven(y / accuracy_);
  if (i < 0 || j < 0 || i > countX_ || j > countY_) return;
  std::int32_t& cell = cells_[Index(i, j)];
  cell = std::max(cell, HeightUnits(z));
}

namespace {
// Models of fewer triangles are rasterised on one thread: a band walks every triangle.
constexpr std::size_t kTrianglesForBands = 20000;
}  // namespace

void THeightGrid::Rasterise(const TAffineVectorList& triangles, bool accurate) {
  const double acc = accuracy_;
  const auto snap = [acc](float v) { return static_cast<float>(RoundHalfEven(v / acc) * acc); };
  // Each thread raises the cells of its own band of columns, every triangle over its part of the band; a cell
  // keeps the highest height it is given, so the grid is the same at any count.
  const auto band = [&](std::size_t firstColumn, std::size_t endColumn) {
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
      if (k % (3 << 14) == 0 && WorkStopRequested()) return;
      TVector3f v[3];
      for (int m = 0; m < 3; ++m) {
        const TVector3f& p = triangles[k + static_cast<std::size_t>(m)];
        v[m] = {snap(p.X), snap(p.Y), p.Z};
      }
      TVector3f lo, hi;
      TriangleBounds(v[0], v[1], v[2], lo, hi);
      const int nx = RoundHalfEven((hi.X - lo.X) / acc), ny = RoundHalfEven((hi.Y - lo.Y) / acc);
      for (int i = 0; i <= nx; ++i) {
        const float x = static_cast<float>(lo.X + i * acc);
        // The column Raise puts x in; one before the grid counts as the first band's, one past it as the last's.
        const auto column = static_cast<std::size_t>(std::max(RoundHalfEven(x / accuracy_), 0));
        if (column < firstColumn || column >= endColumn) continue;
        for (int j = 0; j <= ny; ++j) {
          const float y = static_cast<float>(lo.Y + j * acc);
          TVector3f hit;
          const bool found = accurate
                                 ? SegmentTriangleIntersect({x, y, 0}, {x, y, 1}, v[0], v[1], v[2], lo.Z, hi.Z, hit)
                                 : RayTriangleIntersect({x, y, lo.Z}, {0, 0, -1}, v[0], v[1], v[2], &hit);
          if (found && hit.Z >= lo.Z && hit.Z <= hi.Z) Raise(hit.Z, x, y);
        }
      }
    }
  };
  const auto columns = static_cast<std::size_t>(countX_) + 1;
  const std::size_t minimum = triangles.size() / 3 >= kTrianglesForBands ? 1 : columns;
  RunInRanges(columns, minimum, [&](std::size_t first, std::size_t end) {
    band(first, end == columns ? std::numeric_limits<std::size_t>::max() : end);
  });
  ThrowIfWorkStopped();
}

THeightGrid::TCutExtent THeightGrid::FindCutExtent(double cutPlane) const {
  TCutExtent extent;
  if (countX_ <= 0 || countY_ <= 0) return extent;
  const auto occupied = [this](int i, int j) { return Cell(i, j) != baseHeight_; };
  int iMin = 0, iMax = countX_, jMin = 0, jMax = countY_;
  const auto rowOccupied = [&](int j) {
    for (int i = 0; i < countX_; ++i)
      if (occupied(i, j)) return true;
    return false;
  };
  const auto columnOccupied = [&](int i) {
    for (int j = 0; j < countY_; ++j)
      if (occupied(i, j)) return true;
    return false;
  };
  for (int j = 0; j < countY_; ++j)
    if (rowOccupied(j)) {
      if (j > 0) jMin = j - 1;
      break;
    }
  for (int j = countY_ - 1; j >= 0; --j)
    if (rowOccupied(j)) {
      if (j < countY_ - 1) jMax = j + 1;
      break;
    }
  for (int i = 0; i < countX_; ++i)
    if (columnOccupied(i)) {
      if (i > 0) iMin = i - 1;
      break;
    }
  for (int i = countX_ - 1; i >= 0; --i)
    if (columnOccupied(i)) {
      if (i < countX_ - 1) iMax = i + 1;
      break;
    }
  const auto acc = static_cast<float>(accuracy_);
  extent.Found = true;
  extent.Min = {iMin * acc, jMin * acc, static_cast<float>(cutPlane)};
  // The last cells stand a part of a cell short of the model's far sides: a cut model that reaches them reaches
  // the sides, so that a billet sized to it holds the model.
  const float farX = iMax == countX_ ? std::max(iMax * acc, static_cast<float>(sizeX_)) : iMax * acc;
  const float farY = jMax == countY_ ? std::max(jMax * acc, static_cast<float>(sizeY_)) : jMax * acc;
  extent.Max = {farX, farY, 0};
  extent.Centre = {(extent.Min.X + extent.Max.X) / 2, (extent.Min.Y + extent.Max.Y) / 2,
                   (extent.Min.Z + extent.Max.Z) / 2};
  return extent;
}

bool RayTriangleIntersect(const TVector3f& origin, const TVector3f& direction, const TVector3f& v1,
                          const TVector3f& v2, const TVector3f& v3, TVector3f* hit, TVector3f* normal) {
  const auto sub = [](const TVector3f& a, const TVector3f& b) { return TVector3f{a.X - b.X, a.Y - b.Y, a.Z - b.Z}; };
  const auto cross = [](const TVector3f& a, const TVector3f& b) {
    return TVector3f{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
  };
  const auto dot = [](const TVector3f& a, const TVector3f& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; };
  const TVector3f e1 = sub(v2, v1), e2 = sub(v3, v1);
  const TVector3f p = cross(direction, e2);
  const float det = dot(e1, p);
  if (det > -1e-30f && det < 1e-30f) return false;
  const float inv = 1 / det;
  const TVector3f t0 = sub(origin, v1);
  const float u = dot(t0, p) * inv;
  if (u < 0 || u > 1) return false;
  const TVector3f q = cross(t0, e1);
  const float v = dot(direction, q) * inv;
  if (v < 0 || u + v > 1) return false;
  const float t = dot(e2, q) * inv;
  if (hit) *hit = {origin.X + t * direction.X, origin.Y + t * direction.Y, origin.Z + t * direction.Z};
  if (normal) *normal = cross(e1, e2);
  return true;
}
