#pragma once
// The generated mesh the load benchmarks share: a height field of 1000 x 500 cells, two facets a cell, 10^6
// facets in row order as exporters write such surfaces.

#include <cmath>
#include <cstdint>

namespace height_field {

constexpr int kColumns = 1000;
constexpr int kRows = 500;
constexpr std::int64_t kFacets = 2LL * kColumns * kRows;
constexpr std::int64_t kPoints = std::int64_t{kColumns + 1} * (kRows + 1);

inline float Height(int i, int j) { return static_cast<float>(std::sin(i * 0.01) * std::cos(j * 0.02) * 10.0); }

// Point number of grid node (i, j) in row order.
inline std::int32_t PointIndex(int i, int j) { return j * (kColumns + 1) + i; }

// Calls point(x, y, z) for every grid node in row order.
template <class PointFn>
void ForEachPoint(PointFn&& point) {
  for (int j = 0; j <= kRows; ++j)
    for (int i = 0; i <= kColumns; ++i) point(float(i), float(j), Height(i, j));
}

// Calls triangle(a, b, c) with the 0-based point numbers of every facet.
template <class TriangleFn>
void ForEachIndexedFacet(TriangleFn&& triangle) {
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const std::int32_t a = PointIndex(i, j), b = PointIndex(i + 1, j), c = PointIndex(i + 1, j + 1), d = PointIndex(i, j + 1);
      triangle(a, b, c);
      triangle(a, c, d);
    }
}

// Calls facet(a, b, c) with the corners of every facet.
template <class FacetFn>
void ForEachFacet(FacetFn&& facet) {
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      const float a[3] = {float(i), float(j), Height(i, j)};
      const float b[3] = {float(i + 1), float(j), Height(i + 1, j)};
      const float c[3] = {float(i + 1), float(j + 1), Height(i + 1, j + 1)};
      const float d[3] = {float(i), float(j + 1), Height(i, j + 1)};
      facet(a, b, c);
      facet(a, c, d);
    }
  }
}

}  // namespace height_field
