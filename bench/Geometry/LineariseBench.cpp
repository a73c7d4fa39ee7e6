/*
 * Measures how fast arcs in a polyline are replaced by points. The input is built once, and each
 * iteration linearises all of it into new, empty outputs whose points add up to the reported rate.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Geometry/Polylines/Linearise.h"

namespace {

// A zig-zag of half circles of radius 10, every other one clockwise, linearised to the given tolerance.
void BM_LinearisePlanarArcs(benchmark::State& state) {
  const double tolerance = 1.0 / static_cast<double>(state.range(0));
  WorkMsArray store;
  WorkGridC polyline;
  for (int i = 0; i < 200; ++i) {
    const float x = 20.0f * i;
    // The index is read before its point is appended, so the word refers to that point. Arc 1
    // starts at index 2 with its centre at 3.
    polyline.Append(static_cast<CGridVal>(store.Count()));
    store.Append({x, 0, 0});
    polyline.Append(GridVal::Make(store.Count(), i % 2 ? 4 : 5));
    store.Append({x + 10, 0, 0});
  }
  polyline.Append(static_cast<CGridVal>(store.Count()));
  store.Append({4000, 0, 0});
  std::size_t points = 0;
  for (auto _ : state) {
    WorkGridC out;
    WorkMsArray outStore;
    CGridCCursor cursor(polyline);
    LineariseGridC(cursor, store.View(), tolerance, tolerance, out, outStore);
    points += static_cast<std::size_t>(outStore.Count());
    benchmark::DoNotOptimize(outStore.values.data());
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinearisePlanarArcs)->Arg(100)->Arg(10000);

}  // namespace
