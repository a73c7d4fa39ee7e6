/*
 * Measures triangulation of a polygon with holes. A region is one shared point array plus loops of
 * indices into it, outline first; it is generated once from a fixed seed and triangulated afresh
 * in each iteration.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Polylines/PolygonTriangulation.h"

namespace {

struct Region {
  std::vector<CVector2d> points;
  std::vector<CBoxedVertexList> loops;
};

void AddLoop(Region& r, CVector2d centre, int n, double radius, bool clockwise, std::mt19937& rng) {
  std::uniform_real_distribution<double> wobble(0.85, 1.0);
  CBoxedVertexList loop;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 2 * M_PI * i / n;
    const double rr = radius * wobble(rng);
    loop.words.push_back(static_cast<CGridVal>(r.points.size()));
    r.points.push_back({centre.x + rr * std::cos(a), centre.y + rr * std::sin(a)});
  }
  // A loop is closed by repeating its first index, so n corners give n + 1 words.
  loop.words.push_back(loop.words.front());
  r.loops.push_back(std::move(loop));
}

// About `vertices` corners in all: a wobbly clockwise outline with `holes` small counter-clockwise holes on a grid.
Region MakeRegion(int vertices, int holes) {
  std::mt19937 rng(42);
  Region r;
  // Holes get about a quarter of the corners, at least three each; holes must not be zero. For
  // 1000 and 100 the quotient is 2, so each takes 3 and the outline keeps 700.
  const int perHole = std::max(3, vertices / (4 * holes));
  AddLoop(r, {0, 0}, vertices - holes * perHole, 100, true, rng);
  const int grid = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double spacing = 110.0 / grid;
  for (int h = 0; h < holes; ++h) {
    // Hole radius is at most 0.3 of the spacing, so neighbours cannot touch, and the grid stays
    // well inside the outline's least radius of 85.
    const CVector2d c(-55 + spacing * (h % grid + 0.5), -55 + spacing * (h / grid + 0.5));
    AddLoop(r, c, perHole, spacing * 0.3, false, rng);
  }
  return r;
}

void BM_TriangulateWithHoles(benchmark::State& state) {
  const Region r = MakeRegion(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t triangles = 0;
  for (auto _ : state) {
    std::vector<std::uint32_t> out;
    const bool ok = TriangulatePolygonWithHoles(out, r.points, r.loops.data(), static_cast<int>(r.loops.size()));
    benchmark::DoNotOptimize(ok);
    // Worked out, not counted: n corners with h holes give n + 2h - 2 triangles, so 1000 and 10
    // give 1018.
    triangles += r.points.size() + 2 * (r.loops.size() - 1) - 2;
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TriangulateWithHoles)->Args({1000, 10})->Args({1000, 100})->Args({10000, 10})->Args({10000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
