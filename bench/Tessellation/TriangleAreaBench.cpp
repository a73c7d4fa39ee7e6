// Edge-table builds of large triangle areas (time, and bytes of the table) and the preparation of rotated
// vertices (vertices per second; with the identity rotation nothing is copied).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

struct Model {
  explicit Model(int cells) {
    RegisterTessellationEntityClasses();
    database = std::make_unique<CEntityDatabase>();
    CEntityHolderW<CTriangulatedSurface> s(database.get(), key, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s.get(), cells, 100.0f);
  }
  std::unique_ptr<CEntityDatabase> database;
  CEntityKey key;
};

// Cells per side for about 10^5 and 10^6 triangles.
int CellsFor(std::int64_t triangles) { return static_cast<int>(std::lround(std::sqrt(triangles / 2.0))); }

void BM_BuildEdgeTable(benchmark::State& state) {
  Model model(CellsFor(state.range(0)));
  EvaTriangulatedSurface area(model.database.get(), model.key, CQuaternion(), 0);
  area.Prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = area.BuildEdgeTable();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["edge_table_bytes"] = static_cast<double>(bytes);
  state.counters["edges"] = static_cast<double>(area.Edges().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildEdgeTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PrepareRotatedVertices(benchmark::State& state) {
  Model model(CellsFor(1000000));
  const CQuaternion rotation = state.range(0) ? CQuaternion(CRotationAngles(0.3, 0.2, 0.1)) : CQuaternion();
  EvaTriangulatedSurface area(model.database.get(), model.key, rotation, 0);
  for (auto _ : state) {
    area.Prepare();
    benchmark::DoNotOptimize(area.Vertices());
  }
  state.counters["copied_vertices"] = static_cast<double>(area.RotatedVertices().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(area.VertexCount()));
}
BENCHMARK(BM_PrepareRotatedVertices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
