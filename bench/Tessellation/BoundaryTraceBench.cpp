// The trace of a trim boundary across a hole in its mesh: the walk cycles at the hole's edge up to its step limit,
// looking up the triangles and edges around each vertex it stands on. Time per trace by mesh size; the trace
// must end failed.

#include <benchmark/benchmark.h>

#include "tests/Tessellation/Surfaces/GridMeshes.h"
#include "tests/Tessellation/Surfaces/TracedLoops.h"

namespace {

using namespace surface_testing;

// state.range(0): cells per side of the unit box, the middle fifth of each side left out.
void BM_TraceAcrossAHole(benchmark::State& state) {
  auto plane = Plane();
  const ParamMesh holed = PlaneWithAHole(*plane, static_cast<int>(state.range(0)), 0.4, 0.6);
  for (auto _ : state) {
    state.PauseTiming();
    ParamMesh mesh = holed;
    state.ResumeTiming();
    const TracedLoop traced =
        TraceLoop(mesh, *plane, {{0.1, 0.5}, {0.9, 0.5}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.5}}, 0.01);
    if (!traced.failed) state.SkipWithError("the trace across the hole did not fail");
  }
  state.counters["triangles"] = static_cast<double>(holed.triangles.size());
}
BENCHMARK(BM_TraceAcrossAHole)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
