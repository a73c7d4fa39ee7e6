#include <benchmark/benchmark.h>

#include <cmath>

#include "Geometry/Polylines/RegionDiameter.h"

namespace {

// A closed outline of n corners: a wavy ring whose every fourth edge is an outward arc, so that the hull passes
// remove the inner corners and cut arc ends to tangent points.
void BM_RegionDiameter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MsArray store;
  WorkGridC polyline;
  auto add = [&](double x, double y, int kind) {
    polyline.Append(GridVal::Make(store.Count(), kind));
    store.Append({static_cast<float>(x), static_cast<float>(y), 0});
  };
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = 100 + (i % 2 ? -3 : 0);
    add(r * std::cos(a), r * std::sin(a), 0);
    if (i % 4 == 0) {
      // The centre, slightly inside the chord, of an arc that ends on the next corner's circle.
      const double b = 2 * M_PI * (i + 0.5) / n;
      add(90 * std::cos(b), 90 * std::sin(b), 5);
      const double rc = std::hypot(r * std::cos(a) - 90 * std::cos(b), r * std::sin(a) - 90 * std::sin(b));
      const double e = 2 * M_PI * (i + 1) / n;
      const double ex = 97 * std::cos(e) - 90 * std::cos(b), ey = 97 * std::sin(e) - 90 * std::sin(b);
      const double s = rc / std::hypot(ex, ey);
      add(90 * std::cos(b) + ex * s, 90 * std::sin(b) + ey * s, 0);
      ++i;
    }
  }
  add(store.Get(0).x, store.Get(0).y, 0);
  for (auto _ : state) benchmark::DoNotOptimize(RegionDiameter(store.View(), polyline.View()));
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegionDiameter)->Arg(100)->Arg(10000);

}  // namespace
