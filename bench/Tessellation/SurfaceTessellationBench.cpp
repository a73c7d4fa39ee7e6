// Net and untrimmed grid tessellation of spline surfaces at 0.01 mm: a rational bicubic patch whose rows are
// quarter circles and a 20 x 20-span bicubic freeform, in triangles per second and surface evaluations per
// triangle. (No peer runs here: Open CASCADE is not part of the build.)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/Surfaces/SplineSurfaces.h"

namespace {

using surface_testing::SplineSurface;

std::unique_ptr<SplineSurface> ArcPatch() { return surface_testing::RationalArcPatch(); }
std::unique_ptr<SplineSurface> Freeform() { return surface_testing::Freeform(20); }

void TessellateSurface(benchmark::State& state, std::unique_ptr<SplineSurface> (*make)()) {
  RegisterTessellationEntityClasses();
  const double tolerance = 0.01;
  CTessTolerances tolerances;
  tolerances.Set(tolerance, -1, 0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
  CSimpleNetSettings net;
  net.minParameterStep = 1e-7;
  net.maxNodesPerPatch = 100000;
  CTrimSurfaceSettings grid;
  grid.tolerance = tolerance;
  grid.maxInsertions = 100000;
  long triangles = 0, evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    auto database = std::make_unique<CEntityDatabase>(options);
    auto surface = make();
    state.ResumeTiming();
    const CEntityKey netKey = CreateSimpleNet(database.get(), *surface, tolerances, net);
    const CEntityKey key = CreateUntrimmedSurfaceTessellation(database.get(), *surface, netKey, grid);
    state.PauseTiming();
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(database.get(), key, true);
    for (const CTessGridPatch& patch : s->patches) triangles += 2L * (patch.nu - 1) * (patch.nv - 1);
    evaluations += surface->evaluations;
    s = CTypedDtbObjectPtrR<CTessUntrimmedSurface>();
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
