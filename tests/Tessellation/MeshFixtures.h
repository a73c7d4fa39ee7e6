#pragma once
// Triangulated surfaces for the area tests and benchmarks: a UV sphere (closed, or only its upper part), a
// flat plate and two triangles.

#include <cmath>
#include <vector>

#include "Tessellation/Entities/TriangulatedSurface.h"

namespace tess_testing {

// Rings of `segments` vertices at `rings - 1` latitudes and the two poles; with `upperRings` below `rings` only
// that many bands from the top are kept, giving an open cap. Triangles face outwards.
inline void FillSphere(CTriangulatedSurface& s, double radius, int segments, int rings, int upperRings = -1) {
  const double pi = std::acos(-1.0);
  s.points.clear();
  s.points.push_back({0, 0, static_cast<float>(radius)});
  for (int r = 1; r < rings; ++r) {
    const double theta = pi * r / rings;
    for (int k = 0; k < segments; ++k) {
      const double phi = 2 * pi * k / segments;
      s.points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                          static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                          static_cast<float>(radius * std::cos(theta))});
    }
  }
  s.points.push_back({0, 0, static_cast<float>(-radius)});
  const int south = static_cast<int>(s.points.size()) - 1;
  const auto ring = [&](int r, int k) { return 1 + (r - 1) * segments + (k % segments); };
  const int bands = upperRings < 0 ? rings : upperRings;
  CTessStrip strip;
  const auto triangle = [&](int a, int b, int c) {
    strip.words.push_back(StripWord::Make(a, strip.words.empty() ? StripWord::kTriangles : 0));
    strip.words.push_back(StripWord::Make(b));
    strip.words.push_back(StripWord::Make(c));
  };
  for (int band = 0; band < bands; ++band) {
    for (int k = 0; k < segments; ++k) {
      if (band == 0) {
        triangle(0, ring(1, k), ring(1, k + 1));
      } else if (band == rings - 1) {
        triangle(ring(rings - 1, k), south, ring(rings - 1, k + 1));
      } else {
        triangle(ring(band, k), ring(band + 1, k), ring(band + 1, k + 1));
        triangle(ring(band, k), ring(band + 1, k + 1), ring(band, k + 1));
      }
    }
  }
  s.strips = {strip};
  s.RecomputeBoxes();
}

// A square plate of n x n cells in the plane z = 0, as one strip per row.
inline void FillPlate(CTriangulatedSurface& s, int n, float size) {
  s.points.clear();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) s.points.push_back({size * i / n, size * j / n, 0});
  s.strips.clear();
  for (int j = 0; j < n; ++j) {
    CTessStrip strip;
    for (int i = 0; i <= n; ++i) {
      const int lower = j * (n + 1) + i, upper = lower + n + 1;
      strip.words.push_back(StripWord::Make(lower, i == 0 ? StripWord::kStrip : 0));
      strip.words.push_back(StripWord::Make(upper));
    }
    s.strips.push_back(strip);
  }
  s.RecomputeBoxes();
}

}  // namespace tess_testing
