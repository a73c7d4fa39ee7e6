// Drop-cutter points per second over a terrain of about 15,000 triangles on a 1 mm grid: ball of diameter 6,
// flat and bull on one core, the elements each drop examines, and a batch over 1, 2, 4 and all cores.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Machining/DropCutter.h"
#include "Machining/EvaBoxSet.h"
#include "Machining/MachiningModel.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

// An 87 x 87 plate over [0, 100]^2 (15,138 triangles) with hills and noise, like a scanned terrain.
struct Terrain {
  Terrain() {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    database = std::make_unique<CEntityDatabase>();
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(database.get(), surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s.get(), 87, 100.0f);
      std::mt19937 random(3);
      std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
      for (CVector3f& p : s->points) {
        p.z = static_cast<float>(8 * std::sin(p.x * 0.11) * std::cos(p.y * 0.07) + 3 * std::sin(p.x * p.y * 0.002)) +
              noise(random);
        box.AddPoint(p);
      }
      s->RecomputeBoxes();
    }
    CEntityHolderW<CTessSurfaceCollection> c(database.get(), collection, CollectionType::Surface);
    c->Add(surface);
  }
  std::unique_ptr<EvaBoxSet> Model(const CCutterShape& cutter) const {
    auto set = std::make_unique<EvaBoxSet>(database.get(), collection, CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*set, cutter, box, silent);
    return set;
  }
  std::vector<CDropPoint> Grid() const {
    std::vector<CDropPoint> points;
    for (int j = 0; j <= 100; ++j)
      for (int i = 0; i <= 100; ++i) points.push_back({double(i), double(j)});
    return points;
  }
  std::unique_ptr<CEntityDatabase> database;
  CEntityKey collection;
  CBox3f box;
};

const Terrain& TheTerrain() {
  static const Terrain terrain;
  return terrain;
}

CCutterShape CutterOf(int which) {
  return which == 0 ? CCutterShape(3, 3) : which == 1 ? CCutterShape(3, 0) : CCutterShape(3, 1);
}

// One core, the set's own marks; counts the elements offered per drop.
void BM_DropCutterOneCore(benchmark::State& state) {
  const Terrain& terrain = TheTerrain();
  const CCutterShape cutter = CutterOf(static_cast<int>(state.range(0)));
  auto set = terrain.Model(cutter);
  const std::vector<CDropPoint> points = terrain.Grid();
  const double start = MachiningFloorHeight(terrain.box, cutter);
  for (auto _ : state) {
    for (const CDropPoint& p : points) {
      CDropCutterQuery query(p.x, p.y, start, cutter);
      DropCutter(query, *set);
      benchmark::DoNotOptimize(query.z);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(state.range(0) == 0 ? "ball d6" : state.range(0) == 1 ? "flat d6" : "bull d6 c1");
}
BENCHMARK(BM_DropCutterOneCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Facets and edges examined per drop by the grid walk (vertices carry no marks and are not counted).
void BM_DropCutterRecordsPerDrop(benchmark::State& state) {
  const Terrain& terrain = TheTerrain();
  const CCutterShape cutter = CutterOf(static_cast<int>(state.range(0)));
  auto set = terrain.Model(cutter);
  const std::vector<CDropPoint> points = terrain.Grid();
  const double start = MachiningFloorHeight(terrain.box, cutter);
  CDropVisitStamps stamps(*set);
  for (auto _ : state) {
    stamps.visits = 0;
    for (const CDropPoint& p : points) {
      CDropCutterQuery query(p.x, p.y, start, cutter);
      DropCutterOnBoxSet(query, *set, stamps);
      benchmark::DoNotOptimize(query.z);
    }
  }
  state.counters["records_per_drop"] = static_cast<double>(stamps.visits) / static_cast<double>(points.size());
}
BENCHMARK(BM_DropCutterRecordsPerDrop)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// A batch of the same points on several cores.
void BM_DropCutterBatch(benchmark::State& state) {
  const Terrain& terrain = TheTerrain();
  const CCutterShape cutter = CutterOf(0);
  auto set = terrain.Model(cutter);
  std::vector<CDropPoint> points;
  for (int k = 0; k < 4; ++k) {
    const std::vector<CDropPoint> grid = terrain.Grid();
    points.insert(points.end(), grid.begin(), grid.end());
  }
  std::vector<double> heights(points.size());
  const int threads = state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : static_cast<int>(state.range(0));
  for (auto _ : state) DropCutterBatch(*set, cutter, MachiningFloorHeight(terrain.box, cutter), points, heights, threads);
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_DropCutterBatch)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
