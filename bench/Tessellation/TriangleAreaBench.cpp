// Edge-table builds of large triangle areas, from strips and from a grid patch (time, and bytes of the table),
// and the preparation of rotated vertices (vertices per second; with the identity rotation nothing is copied).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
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

// Builds the area's edge table once per iteration; state.range(0) is the triangle count.
void MeasureEdgeTable(benchmark::State& state, EvaTessArea& area) {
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

void BM_BuildEdgeTable(benchmark::State& state) {
  Model model(CellsFor(state.range(0)));
  EvaTriangulatedSurface area(model.database.get(), model.key, CQuaternion(), 0);
  MeasureEdgeTable(state, area);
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

// The same plate as one grid patch: its cells are walked instead of strip words.
void BM_GridPatchEdgeTable(benchmark::State& state) {
  RegisterTessellationEntityClasses();
  auto database = std::make_unique<CEntityDatabase>();
  CEntityKey key;
  const int nodes = CellsFor(state.range(0)) + 1;
  {
    CEntityHolderW<CTessUntrimmedSurface> s(database.get(), key, TessGridSurfaceType::Untrimmed);
    std::vector<CVector3f> points;
    std::vector<CVector2d> uv;
    CTessGridPatch patch;
    patch.nu = patch.nv = nodes;
    for (int k = 0; k < nodes; ++k)
      for (int j = 0; j < nodes; ++j) {
        points.push_back({100.0f * j / nodes, 100.0f * k / nodes, 0});
        uv.push_back({double(j), double(k)});
        patch.words.push_back(GridWord::Make(j + k * nodes));
      }
    s->AssignGrid(std::move(points), std::move(uv), {std::move(patch)}, {0, 1}, {0, 1}, CEntityKey(), false);
  }
  EvaTessUntrimmedSurface area(database.get(), key, CQuaternion(), 0);
  MeasureEdgeTable(state, area);
}
BENCHMARK(BM_GridPatchEdgeTable)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
