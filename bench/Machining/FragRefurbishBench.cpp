// The refurbisher over raster passes of growing count: spikes, cutting direction with break moving and short
// passes. Each pass is a few moves with one spike, so the work per frag is fixed and the time must grow
// linearly with the number of frags. Beside it the nearest-start tour of drilling frags over a perforated
// plate, whose nearest searches must stay local.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Ordering/FragPreOrder.h"
#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/TessellationClasses.h"

namespace {

const bool registered = [] {
  RegisterTessellationEntityClasses();
  RegisterToolpathClasses();
  return true;
}();

// n raster passes over a bump, each with a spike in its first half, alternating in direction.
EntityList RasterPasses(CEntityDatabase* database, int n) {
  MsArray store;
  std::vector<GridC> polylines;
  for (int p = 0; p < n; ++p) {
    const float y = static_cast<float>(p) * 0.5f;
    const float xs[] = {0, 2, 2.5f, 3, 5, 6, 8, 9, 11};
    const float zs[] = {0, 0, 4, 0, 0, 2, 2, 0, 0};
    GridC polyline(25);
    for (int i = 0; i < 9; ++i) {
      const int k = p % 2 ? 8 - i : i;
      store.Append(CVector3f{xs[k], y, zs[k]});
      polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
    }
    polylines.push_back(std::move(polyline));
  }
  std::vector<CGridCView> views;
  for (const GridC& p : polylines) views.push_back(p.View());
  CEntityKey key;
  {
    CEntityHolderW<CTessToolpath> toolpath(database, key, ToolpathType::Mill);
    SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
  }
  EntityList frags(false);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, key, true);
  CreateFrags(*toolpath.get(), frags, false, false);
  return frags;
}

void RefurbishRasterPasses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto database = std::make_unique<CEntityDatabase>();
  const EntityList frags = RasterPasses(database.get(), n);
  FragStageValues host(database.get());
  FragRefurbishOptions& options = host.options.refurbish;
  options.linkRFDiscardShortPass = true;
  options.linkRFMinPassLength = 0.5;
  options.linkRFDiscardSpikes = true;
  options.linkRFMaxSpikeAngle = 1.4;  // the bump's sides (slope 1) stay, the spike (slope 8) goes
  options.linkRFMaxSpikeSearchLength = 100.0;
  options.directionStyleDownMilling = true;
  options.linkDMShallowSlope = 0.5;
  options.linkDMExtendStart = options.linkDMExtendEnd = 0.25;
  options.linkDMMoveBreaks = 0.001;
  options.linkDMMoveIteration = 4;
  std::int64_t out = 0;
  for (auto _ : state) {
    FragRefurbisher refurbisher(host, database.get());
    refurbisher.Run(frags);
    out = refurbisher.Result().GetCount();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["frags"] = n;
  state.counters["refurbished"] = static_cast<double>(out);
}
BENCHMARK(RefurbishRasterPasses)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A plate of n holes on a slightly irregular grid, one short vertical frag each.
EntityList PlateHoles(CEntityDatabase* database, int n) {
  MsArray store;
  std::vector<GridC> polylines;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i % side) * 3.0f + static_cast<float>((i * 7919) % 13) * 0.01f;
    const float y = static_cast<float>(i / side) * 3.0f + static_cast<float>((i * 104729) % 11) * 0.01f;
    GridC polyline(25);
    store.Append(CVector3f{x, y, 0.0f});
    polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
    store.Append(CVector3f{x, y, -2.0f});
    polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
    polylines.push_back(std::move(polyline));
  }
  std::vector<CGridCView> views;
  for (const GridC& p : polylines) views.push_back(p.View());
  CEntityKey key;
  {
    CEntityHolderW<CTessToolpath> toolpath(database, key, ToolpathType::Drilling);
    SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
  }
  EntityList frags(false);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, key, true);
  CreateFrags(*toolpath.get(), frags, false, false);
  return frags;
}

void OrderDrillingHoles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto database = std::make_unique<CEntityDatabase>();
  const EntityList frags = PlateHoles(database.get(), n);
  FragStageValues host(database.get());
  host.options.linkStartX = 50.0;
  host.options.linkStartY = 50.0;
  for (auto _ : state) {
    NearestStartOrderer orderer(host);
    EntityList out(false);
    orderer.Order(frags, out);
    benchmark::DoNotOptimize(out.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["holes"] = frags.GetCount();
}
BENCHMARK(OrderDrillingHoles)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
