// Net and untrimmed grid tessellation of spline surfaces at 0.01 mm: a rational bicubic patch whose rows are
// quarter circles and a 20 x 20-span bicubic freeform, in triangles per second and surface evaluations per
// triangle. (No peer runs here: Open CASCADE is not part of the build.)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Tessellation/TessellationClasses.h"
#include "bench/SurfaceTessellationBench.h"
#include "tests/Tessellation/Surfaces/SplineSurfaces.h"

namespace {

using surface_testing::SplineSurface;

std::unique_ptr<SplineSurface> ArcPatch() { return surface_testing::RationalArcPatch(); }
std::unique_ptr<SplineSurface> Freeform() { return surface_testing::Freeform(20); }

void TessellateSurface(benchmark::State& state, std::unique_ptr<SplineSurface> (*make)()) {
  RegisterTessellationEntityClasses();
  const BenchSurfaceTessellation tessellation(0.01);
  long triangles = 0, evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    auto database = std::make_unique<CEntityDatabase>(options);
    auto surface = make();
    state.ResumeTiming();
    CEntityKey netKey;
    const CEntityKey key = tessellation.Tessellate(database.get(), *surface, netKey);
    state.PauseTiming();
    triangles += BenchSurfaceTessellation::Triangles(database.get(), key);
    evaluations += surface->evaluations;
    database.reset();
    state.ResumeTiming();
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
  state.counters["evaluations/triangle"] = triangles ? static_cast<double>(evaluations) / triangles : 0.0;
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
}

void BM_SurfaceTessellationArcPatch(benchmark::State& state) { TessellateSurface(state, ArcPatch); }
void BM_SurfaceTessellationFreeform(benchmark::State& state) { TessellateSurface(state, Freeform); }

}  // namespace

BENCHMARK(BM_SurfaceTessellationArcPatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceTessellationFreeform)->Unit(benchmark::kMillisecond);
