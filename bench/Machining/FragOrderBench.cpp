// Refurbish plus order of growing clusters: raster passes in greedy order (rows of pieces, and rows of one
// piece each, whose bunch is reached one row a round), waterline levels cut level by level, and area-clearance
// levels with their prerequisites. The whole-cluster searches and the set-up closeness sweeps go through
// indexes, so each tenfold step must stay far from the hundredfold of a square law. The counters show the
// closeness tests, the accurate closest-pair searches and the closeness cache hit rate.

#include <benchmark/benchmark.h>

#include <memory>
#include <sys/resource.h>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/TessellationClasses.h"

namespace {

const bool registered = [] {
  RegisterTessellationEntityClasses();
  RegisterToolpathClasses();
  return true;
}();

struct Cluster {
  EntityList frags{false};
  EntityList toolpaths{false};
  std::vector<std::pair<int, int>> pairs;
};

// One toolpath per pass or level, numbered; squares are closed profiles, lines open passes.
void AddToolpath(CEntityDatabase* database, Cluster& c, int number, std::int32_t type, float z, int pieces,
                 bool squares, float y) {
  MsArray store;
  std::vector<GridC> polylines;
  for (int i = 0; i < pieces; ++i) {
    GridC polyline(25);
    const float x = static_cast<float>(i) * 3.0f;
    if (squares) {
      const float xs[] = {x, x + 2, x + 2, x}, ys[] = {y, y, y + 2, y + 2};
      const int first = store.Count();
      for (int k = 0; k < 4; ++k) {
        store.Append(CVector3f{xs[k], ys[k], z});
        polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
      }
      polyline.Append(GridVal::Make(first, 0, 0));
      polyline.closed = true;
    } else {
      store.Append(CVector3f{x, y, z});
      polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
      store.Append(CVector3f{x + 2.5f, y, z});
      polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
    }
    polylines.push_back(std::move(polyline));
  }
  std::vector<CGridCView> views;
  for (const GridC& p : polylines) views.push_back(p.View());
  CEntityKey key;
  {
    CEntityHolderW<CTessToolpath> toolpath(database, key, type);
    SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
    toolpath->toolpathValue = number;
    toolpath->points.offset = z;
  }
  c.toolpaths.Add(key);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, key, true);
  CreateFrags(*toolpath.get(), c.frags, false, false);
}

enum Scenario { kRaster, kRasterSinglePieces, kWaterline, kAreaClear };

void RefurbishAndOrder(benchmark::State& state, Scenario scenario) {
  const int n = static_cast<int>(state.range(0));
  auto database = std::make_unique<CEntityDatabase>();
  Cluster c;
  FragStageValues host(database.get());
  FragOrderOptions& o = host.options.order;
  o.linkORLimitRangeAdjacentLevel = true;
  o.linkORAdjacentLevelOverlap = 1.0;
  o.linkORSameLevelOverlap = 1.0;
  o.linkORLimitRangeSameLevel = true;
  host.options.link.linkMaxStayOnSurface = 5.0;
  if (scenario == kRaster || scenario == kRasterSinglePieces) {
    host.options.passKind = PassesKind::Raster;
    // Rows of passes side by side, each row one pass number; a fine raster over a plain part has one piece a row.
    const int perRow = scenario == kRaster ? 10 : 1;
    for (int k = 0; k < n / perRow; ++k) {
      AddToolpath(database.get(), c, k, ToolpathType::Mill, 0.0f, perRow, false, static_cast<float>(k) * 0.5f);
      if (k > 0) c.pairs.emplace_back(k - 1, k);
    }
  } else {
    const bool area = scenario == kAreaClear;
    host.options.passKind = area ? PassesKind::AreaClearance : PassesKind::Waterline;
    o.linkByZLevel = !area;
    o.linkORSameLevelUseApproach = true;
    o.linkORAccurateClosestPair = true;
    o.linkHeadNorthwards = area;
    const int perLevel = 10;
    for (int k = 0; k < n / perLevel; ++k) {
      // Levels stacked in groups of ten, each group a region of its own beside the others.
      const float z = -static_cast<float>(k % 10);
      const float y = static_cast<float>(k / 10) * 4.0f;
      AddToolpath(database.get(), c, k, area ? ToolpathType::AreaClear : ToolpathType::Waterline, z, perLevel, true, y);
      if (k % 10 != 0) c.pairs.emplace_back(k - 1, k);
    }
  }
  CEntityKey adjacencyKey;
  {
    CEntityHolderW<CFragAdjacency> adjacency(database.get(), adjacencyKey, CFragAdjacency::kTypeNumber);
    for (const auto& [a, b] : c.pairs) adjacency->AddPair(a, b);
  }
  EvaluatorHolder<EvaFragAdjacency> tree;
  tree.Assign(CreateTessEvaluator(database.get(), adjacencyKey, CQuaternion(), 0));
  tree->Build(c.toolpaths);
  FragOrderStatistics statistics;
  std::int64_t ordered = 0;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) {
    FragRefurbisher refurbisher(host, database.get());
    refurbisher.Run(c.frags);
    CProgressScope silent = CProgressScope::ConstructSilent();
    FragOrderer orderer(host, refurbisher.Result(), *tree, silent);
    orderer.OrderAll(silent);
    ordered = orderer.Ordered().GetCount();
    statistics = orderer.Statistics();
    benchmark::DoNotOptimize(ordered);
  }
  getrusage(RUSAGE_SELF, &after);
  state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["frags"] = static_cast<double>(c.frags.GetCount());
  state.counters["ordered"] = static_cast<double>(ordered);
  state.counters["closeness_tests"] = static_cast<double>(statistics.closenessTests);
  state.counters["accurate_searches"] = static_cast<double>(statistics.accurateSearches);
  const double asked = static_cast<double>(statistics.closenessTests + statistics.closenessCacheHits);
  state.counters["cache_hit_rate"] = asked > 0 ? static_cast<double>(statistics.closenessCacheHits) / asked : 0.0;
}

void RasterGreedy(benchmark::State& state) { RefurbishAndOrder(state, kRaster); }
void RasterSinglePieces(benchmark::State& state) { RefurbishAndOrder(state, kRasterSinglePieces); }
void WaterlineByLevel(benchmark::State& state) { RefurbishAndOrder(state, kWaterline); }
void AreaClearanceWithPrerequisites(benchmark::State& state) { RefurbishAndOrder(state, kAreaClear); }

BENCHMARK(RasterGreedy)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RasterSinglePieces)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WaterlineByLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AreaClearanceWithPrerequisites)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
