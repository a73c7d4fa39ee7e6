// The pencil net over a generated 100 x 100 pocket with filleted walls and an island, at 10^4, 10^5 and 10^6
// triangles, with a 6 mm ball: Build and Run of the net against as many plain drops of the same cutter on the
// same model, with the net's counts (drops, points, sample pairs, sub-cells, peak point blocks, chains).

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Machining/ToolBoxFixtures.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

// Floor 0 inside [15, 85]^2, walls up to 20 with a fillet of radius 5 at their foot, and a round island of
// radius 10 and height 12 in the middle, as a height field.
float PocketHeight(float x, float y) {
  const float inside = std::min({x - 15.0f, 85.0f - x, y - 15.0f, 85.0f - y});
  float z = 0.0f;
  if (inside <= 0.0f) z = 20.0f;
  else if (inside < 5.0f) z = 5.0f - std::sqrt(std::max(0.0f, 25.0f - (5.0f - inside) * (5.0f - inside)));
  const float r = std::hypot(x - 50.0f, y - 50.0f);
  if (r <= 10.0f) z = std::max(z, 12.0f);
  return z;
}

struct Pocket {
  explicit Pocket(int n) {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    database = std::make_unique<CEntityDatabase>();
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(database.get(), surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s.get(), n, 100.0f);
      for (CVector3f& p : s->points) {
        p.z = PocketHeight(p.x, p.y);
        box.AddPoint(p);
      }
      s->RecomputeBoxes();
    }
    {
      CEntityHolderW<CTessSurfaceCollection> c(database.get(), collection, CollectionType::Surface);
      c->Add(surface);
    }
    paths.AddChain({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}});
    boundaries = paths.MakeSet(true, true, true);
    model = std::make_unique<EvaBoxSet>(database.get(), collection, CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*model, ball, box, silent);
  }
  std::unique_ptr<CEntityDatabase> database;
  CEntityKey collection;
  CBox3f box;
  CCutterShape ball{3.0, 3.0};
  toolbox_test::RawPaths paths;
  std::unique_ptr<ToolBoxSetRaw> boundaries;
  std::unique_ptr<EvaBoxSet> model;
};

class PocketPlan : public CPencilNetPlan {
public:
  explicit PocketPlan(Pocket& pocket) : pocket_(pocket) {}
  ToolBoxSet& PencilBoundaries() override { return *pocket_.boundaries; }
  const CCutterShape& PencilCutter() const override { return pocket_.ball; }
  const CCutterShape& ProbeCutter() const override { return pocket_.ball; }
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    return DropPencilPointOn(*pocket_.model, pocket_.ball, true, x, y);
  }
  CDropCutterQuery ProbeCutterAt(double x, double y) override {
    ++drops;
    CDropCutterQuery query(x, y, pocket_.model->floorHeight, pocket_.ball);
    DropCutter(query, *pocket_.model);
    return query;
  }
  bool PencilPointWithinLimits(const CPencilPoint&) override { return true; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }
  long drops = 0;

private:
  Pocket& pocket_;
};

// Plate sizes giving about 10^4, 10^5 and 10^6 triangles (2 n^2). The pockets live to the end of the process
// and are never destroyed: their memory comes from the main thread's heap, which the thread's exit releases
// before static objects would be destroyed.
Pocket& PocketOf(int n) {
  static auto& pockets = *new std::map<int, std::unique_ptr<Pocket>>;
  std::unique_ptr<Pocket>& pocket = pockets[n];
  if (!pocket) pocket = std::make_unique<Pocket>(n);
  return *pocket;
}

void NetRun(benchmark::State& state) {
  Pocket& pocket = PocketOf(static_cast<int>(state.range(0)));
  const float cellSize = static_cast<float>(state.range(1)) / 10.0f;
  const CPencilBiTangentCriteria k(0.01, -1.0, 2.5, 2.0 * std::sin(10.0 * M_PI / 180.0), 2.0, pocket.ball, -1.0, -1.0);
  const CStepCriteria step(0.01, 0.01, -1.0, -1.0, -1.0, pocket.ball);
  long drops = 0, points = 0, pairs = 0, subCells = 0, blocks = 0, chains = 0;
  for (auto _ : state) {
    PocketPlan plan(pocket);
    CPencilNet net;
    CProgressScope silent = CProgressScope::ConstructSilent();
    net.Build(cellSize, 0.0f, &plan, 0.0, -1.0);
    net.Run(k, &step, silent);
    drops = plan.drops;
    blocks = static_cast<long>(net.pointBlocks.size());
    points = blocks * CPencilNet::kBlockSize - net.pointsLeft;
    pairs = static_cast<long>(net.pairBlocks.size()) * CPencilNet::kBlockSize - net.pairsLeft;
    subCells = net.nextCellId;
    chains = static_cast<long>(net.Chains().size());
    benchmark::DoNotOptimize(chains);
  }
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["points"] = static_cast<double>(points);
  state.counters["sample_pairs"] = static_cast<double>(pairs);
  state.counters["sub_cells"] = static_cast<double>(subCells);
  state.counters["peak_point_blocks"] = static_cast<double>(blocks);
  state.counters["chains"] = static_cast<double>(chains);
  state.counters["drops_per_second"] = benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsIterationInvariantRate);
}

// As many plain drops as the net makes, at random places on the pocket: the net's own cost is the difference.
void PlainDrops(benchmark::State& state) {
  Pocket& pocket = PocketOf(static_cast<int>(state.range(0)));
  const long count = state.range(1);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0.0, 100.0);
  std::vector<std::pair<double, double>> places(static_cast<size_t>(count));
  for (auto& p : places) p = {at(random), at(random)};
  for (auto _ : state)
    for (const auto& [x, y] : places) benchmark::DoNotOptimize(DropPencilPointOn(*pocket.model, pocket.ball, true, x, y));
  state.counters["drops_per_second"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// n = 71, 224, 707: about 10^4, 10^5 and 10^6 triangles; cell sizes 17.5 (the plans' default) and 8.75 mm.
BENCHMARK(NetRun)->Args({71, 175})->Args({224, 175})->Args({707, 175})->Args({224, 88})->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDrops)->Args({71, 50000})->Args({224, 50000})->Args({707, 50000})->Unit(benchmark::kMillisecond);
