// The area-offset engine over a plane: a disc of radius R offset to nothing at a stepover of 1 with a weave of
// step 0.25, on one core. Per offset: time, drops, distance queries, stored cells (against the aim of at most
// 4 x perimeter / step) and point nodes allocated once the second offset is done (the pool should serve all).
// The rows are banded to the reach of each pass as the constant-stepover plan does; the second argument 0 runs
// the engine with its rows left whole, which stores the whole interior.

#include <benchmark/benchmark.h>

#include <chrono>
#include <numbers>

#include "tests/Machining/AreaOffsetTestSupport.h"

namespace {

using namespace area_offset_test;

void AreaOffsetDisc(benchmark::State& state) {
  const double R = static_cast<double>(state.range(0));
  const float step = 0.25f;
  const double stepover = 1.0;
  double seconds = 0.0, drops = 0.0, queries = 0.0, offsets = 0.0, cellShare = 0.0, lateAllocations = 0.0;
  size_t mostCells = 0;
  for (auto _ : state) {
    OffsetRun run(Disc({0.13, 0.27}, R), step, stepover, 0.002);
    run.bandRows = state.range(1) != 0;
    Pass pass = run.FirstPass();
    int k = 0;
    int64_t allocationsAfterSecond = -1;
    double worstShare = 0.0;
    const auto start = std::chrono::steady_clock::now();
    const int64_t drops0 = run.engine.dropCount, queries0 = run.engine.distanceQueryCount;
    while (!pass.polylines.empty()) {
      pass = run.Next(pass);
      ++k;
      if (k == 2) allocationsAfterSecond = run.engine.pointAllocations;
      const double perimeter = 2 * std::numbers::pi * std::max(R - k * stepover, double(step));
      mostCells = std::max(mostCells, run.engine.StoredCellCount());
      if (!pass.polylines.empty())
        worstShare = std::max(worstShare, run.engine.StoredCellCount() / (perimeter / step));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drops += static_cast<double>(run.engine.dropCount - drops0);
    queries += static_cast<double>(run.engine.distanceQueryCount - queries0);
    offsets += k;
    cellShare = std::max(cellShare, worstShare);
    if (allocationsAfterSecond >= 0)
      lateAllocations += static_cast<double>(run.engine.pointAllocations - allocationsAfterSecond);
  }
  state.counters["ms_per_offset"] = 1000.0 * seconds / offsets;
  state.counters["drops_per_offset"] = drops / offsets;
  state.counters["queries_per_offset"] = queries / offsets;
  state.counters["cells_per_perimeter_step"] = cellShare;
  state.counters["most_cells"] = static_cast<double>(mostCells);
  state.counters["allocations_after_2nd"] = lateAllocations / static_cast<double>(state.iterations());
  state.counters["perimeter_over_step"] = 2 * std::numbers::pi * R / step;
}
BENCHMARK(AreaOffsetDisc)
    ->Args({5, 1})
    ->Args({10, 1})
    ->Args({20, 1})
    ->Args({40, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
