// Net and untrimmed grid tessellation of spline surfaces at 0.01 mm: a rational bicubic patch whose rows are
// quarter circles and a 20 x 20-span bicubic freeform, in triangles per second and surface evaluations per
// triangle; where Open CASCADE is installed, also beside its BRepMesh_IncrementalMesh meshing the same surface as
// a face at the same linear deflection ("ratio": its time over ours; both triangle counts printed).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Tessellation/TessellationClasses.h"
#include "bench/SurfaceTessellationBench.h"
#include "tests/Tessellation/Surfaces/SplineSurfaces.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "bench/PeerComparison.h"
#include "tests/Tessellation/Surfaces/SplinePeerSurfaces.h"
#endif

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

#ifdef MILLROOK_HAVE_OCCT
void TessellateBesideOpenCascade(benchmark::State& state, surface_testing::SplineGrid (*grid)()) {
  RegisterTessellationEntityClasses();
  const BenchSurfaceTessellation tessellation(0.01);
  const surface_testing::SplineGrid g = grid();
  SplineSurface surface(surface_testing::SplineOf(g));
  const CInterval u = surface.URange(), v = surface.VRange();
  const Handle(Geom_BSplineSurface) peerSurface = surface_testing::PeerSurface(g);
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  std::unique_ptr<CEntityDatabase> database;
  long ours = 0, peers = 0;
  CompareWithPeer(
      state, [&] { database = std::make_unique<CEntityDatabase>(options); },
      [&] {
        CEntityKey netKey;
        ours = BenchSurfaceTessellation::Triangles(database.get(), tessellation.Tessellate(database.get(), surface, netKey));
      },
      [&] {
        TopoDS_Face face = BRepBuilderAPI_MakeFace(peerSurface, u.lo, u.hi, v.lo, v.hi, 1e-9);
        BRepMesh_IncrementalMesh mesh(face, 0.01);
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, location);
        peers = triangles.IsNull() ? 0 : triangles->NbTriangles();
      },
      1);
  state.counters["triangles"] = static_cast<double>(ours);
  state.counters["peer triangles"] = static_cast<double>(peers);
}
surface_testing::SplineGrid Freeform20() { return surface_testing::FreeformGrid(20); }
void BM_SurfaceTessellationArcPatchBesideOpenCascade(benchmark::State& state) {
  TessellateBesideOpenCascade(state, surface_testing::ArcPatchGrid);
}
void BM_SurfaceTessellationFreeformBesideOpenCascade(benchmark::State& state) {
  TessellateBesideOpenCascade(state, Freeform20);
}
#endif

}  // namespace

BENCHMARK(BM_SurfaceTessellationArcPatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceTessellationFreeform)->Unit(benchmark::kMillisecond);
#ifdef MILLROOK_HAVE_OCCT
BENCHMARK(BM_SurfaceTessellationArcPatchBesideOpenCascade)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceTessellationFreeformBesideOpenCascade)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
