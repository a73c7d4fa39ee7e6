// Drop-cutter points per second over a terrain of about 15,000 triangles on a 1 mm grid: ball of diameter 6,
// flat and bull on one core, the elements each drop examines, a batch over 1, 2, 4 and all cores, and the linking
// plan's thickened cutter over the ball's model, with and without a facet model of its own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/BoxSetCutterModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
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

// The linking plan's cutter (the ball thickened by 0.52) over the set built for the ball, on one core: walking
// every reachable cell's facets (0) against its own facet model (1), whose build time is reported apart.
void BM_LinkCutterDrops(benchmark::State& state) {
  const Terrain& terrain = TheTerrain();
  const CCutterShape plan = CutterOf(0);
  const CCutterShape link = CCutterShape::ConstructOffset(plan, 0.0, 0.52, 0.0);
  auto set = terrain.Model(plan);
  const auto built = std::chrono::steady_clock::now();
  const CBoxSetCutterModel model(*set, link);
  state.counters["model_build_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
  const bool served = state.range(0) != 0;
  const std::vector<CDropPoint> points = terrain.Grid();
  const double start = MachiningFloorHeight(terrain.box, link);
  for (auto _ : state) {
    for (const CDropPoint& p : points) {
      CDropCutterQuery query(p.x, p.y, start, link);
      query.alwaysFacets = !served;
      if (served) DropCutterOnBoxSet(query, *set, model);
      else DropCutter(query, *set);
      benchmark::DoNotOptimize(query.z);
    }
  }
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(served ? "own facet model" : "facet walk");
}
BENCHMARK(BM_LinkCutterDrops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A batch of the same points on several cores. Besides the wall-clock rate, the rate per CPU second the workers
// got: when it stays level as threads are added the work itself scales, and a wall-clock rate that does not
// follow means the cores were busy with other work (the machine's load is in the label).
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
  double cpu = 0.0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    DropCutterBatch(*set, cutter, MachiningFloorHeight(terrain.box, cutter), points, heights, threads);
    cpu += ProcessCpuSeconds() - before;
  }
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["points_per_cpu_s"] = double(points.size()) * double(state.iterations()) / cpu;
  state.counters["threads"] = threads;
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.SetLabel("load " + std::to_string(load[0]).substr(0, 4));
}
BENCHMARK(BM_DropCutterBatch)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
