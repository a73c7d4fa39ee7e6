// Flat-level detection over a terraced terrain (facets per second) and the level step of the horizontal area
// passes on it (time per level against the number of fibres of the region's weave).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchDatabase.h"
#include "Database/CollectionRegistration.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Plans/ZLevel/HorizontalFlatRegion.h"
#include "Plans/ZLevel/HorizontalLevels.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

constexpr float kSide = 200.0f;

// Terraces 2 mm apart over a wavy terrain: flat facets on every terrace, steep ones between.
float TerraceHeight(float x, float y) {
  // The wave stays between 2 and 26 and is rounded down to an even height: at x = 0 the sine is 0,
  // so h = 14 and the terrace is 14.
  const double h = 12 * std::sin(x * 0.03) * std::cos(y * 0.025) + 14;
  return static_cast<float>(2 * std::floor(h / 2));
}

// Owns the database, the terraced surface in it and the box set prepared over that surface, so a
// benchmark can build all of it outside its timed loop.
class TerraceModel {
public:
  explicit TerraceModel(int cells) : database_(QuietOptions()), cells_(cells) {
    // The classes are registered before the first entity of their types is created below.
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    SetThreadDatabase(&database_);
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(&database_, surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s, cells, kSide);
      for (CVector3f& p : s->points) p.z = TerraceHeight(p.x, p.y);
      // The plate's heights have just been replaced, so boxes computed for the flat plate would no
      // longer enclose the points.
      s->RecomputeBoxes();
    }
    CEntityKey collection;
    {
      CEntityHolderW<CTessSurfaceCollection> c(&database_, collection, CollectionType::Surface);
      c->Add(surface);
    }
    model = std::make_unique<EvaBoxSet>(&database_, collection, CQuaternion(), 0);
    // The box set is prepared first, then its edge tables are built; both are done here so that
    // neither is timed.
    model->Prepare();
    CProgressScope silent = CProgressScope::ConstructSilent();
    model->BuildEdgeTables(false, silent);
  }
  ~TerraceModel() {
    // Members are destroyed in reverse order of declaration, which would end database_ before
    // model. The reset releases the box set while the database it points to still exists.
    model.reset();
    SetThreadDatabase(nullptr);
  }

  // The box bounds the search in x and y only; heights are limited by the range -1 to 40, which
  // encloses all the terraces. The merge tolerance of 0.0075 is tiny against their spacing of 2.
  HorizontalLevelSearch Search() const {
    HorizontalLevelSearch s;
    s.boundaryBox = CBox3f(CVector3f(0, 0, 0), CVector3f(kSide, kSide, 0));
    s.posZLo = -1;
    s.posZHi = 40;
    s.slopeLimit = 0.0001;
    s.flatAreaSize = 1;
    s.mergeEpsilon = [] { return 0.0075; };
    return s;
  }
  // Two triangles per cell: 100 cells a side give 20,000 facets, 300 give 180,000.
  std::int64_t Facets() const { return 2LL * cells_ * cells_; }
  CEntityDatabase* Database() { return &database_; }

  std::unique_ptr<EvaBoxSet> model;

private:
  CEntityDatabase database_;
  int cells_;
};

void BM_DetectHorizontalLevels(benchmark::State& state) {
  TerraceModel terraces(static_cast<int>(state.range(0)));
  std::size_t levels = 0;
  for (auto _ : state) levels = DetectHorizontalLevels(*terraces.model, terraces.Search()).size();
  // Every iteration goes over the whole mesh, so iterations times facets yields the facets per
  // second.
  state.SetItemsProcessed(state.iterations() * terraces.Facets());
  state.counters["facets"] = static_cast<double>(terraces.Facets());
  state.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_DetectHorizontalLevels)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// One level step of a region over the whole terrain at the highest terrace, for fibre spacings 1, 0.5, 0.25.
void BM_FlatRegionOfALevel(benchmark::State& state) {
  // The mesh is fixed at 45,000 facets and the levels are detected once, so only the fibre spacing
  // differs between the runs.
  TerraceModel terraces(150);
  const std::vector<HorizontalLevel> levels = DetectHorizontalLevels(*terraces.model, terraces.Search());
  const float spacing = 1.0f / static_cast<float>(state.range(0));
  const CCutterShape cutter(3.0, 0.0);
  CWeave region;
  region.ConstructOverRect(CBox3f(CVector3f(0, 0, 0), CVector3f(kSide, kSide, 0)), 0.0f, spacing);
  region.cutter = cutter;
  // The box reaches 10 beyond the terrain on each side and is practically unlimited in height.
  region.box = CBox3f(CVector3f(-10, -10, -1e6f), CVector3f(kSide + 10, kSide + 10, 1e6f));
  // Blocked outside the boundaries, 5 mm inside the weave's edge, as the plan's set-up leaves it.
  const float lo = 5.0f, hi = kSide - 5.0f;
  for (CWeaveFibreSet& set : region.families)
    for (int i = 0; i < set.count; ++i) {
      CWeaveFibre& fibre = set[i];
      // A fibre on or outside the border is blocked over its full length. Any other is blocked at
      // its two ends only: the one at 100 stays open from 5 to 195, the one at 3 nowhere.
      if (fibre.coordinate <= lo || fibre.coordinate >= hi) {
        fibre.AddInterval(CWeaveInterval::Plain(set.extentLo, set.extentHi));
        continue;
      }
      fibre.AddInterval(CWeaveInterval::Plain(set.extentLo, lo));
      fibre.AddInterval(CWeaveInterval::Plain(hi, set.extentHi));
    }
  ToolpathBuilder builders[2];
  ToolpathBuilderParameters parameters;
  FlatRegionSettings settings;
  // The resolution must follow the spacing the weave was built with, so both come from the same
  // value.
  settings.machWeaveResolution = spacing;
  settings.slopeLimit = 0.00002;
  settings.epsilonAbove = settings.epsilonBelow = 0.005;
  settings.wallEdgeOffsetOut = 1.0;
  settings.tipEdgeOffsetIn = -0.5;
  settings.inflexionTolerance = 0.0001;
  settings.avoidanceMargin = 0.00005;
  for (auto _ : state) {
    state.PauseTiming();
    // The state is built anew with the clock stopped, so each timed call starts from the same
    // weaves and not from those the previous call left.
    CZLevelState stack;
    stack.database = terraces.Database();
    stack.surfaces = terraces.model.get();
    stack.cutter = cutter;
    stack.levels.emplace_back(region, 0.0);
    // The starting level lies at 100, above every terrace, so the step comes down from clear above
    // the terrain.
    stack.levels.front().z = 100;
    stack.prevWeave.CopySetup(region);
    stack.scratchWeave.CopySetup(region);
    state.ResumeTiming();
    CProgressScope silent = CProgressScope::ConstructSilent();
    // The result is not used otherwise; this keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(HackWeaveAtLevel(stack, levels, settings, builders, parameters, silent));
  }
  // Fibres of both directions are counted, the number to set the time against.
  state.counters["fibres"] = static_cast<double>(region.families[0].count + region.families[1].count);
}
BENCHMARK(BM_FlatRegionOfALevel)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
