// The stock model plan over the raster passes of a generated 100 x 100 mm surface of about 10^6 triangles (a
// 6 mm ball 0.1 mm apart: about 1,000 passes), at 0.1 and 0.05 mm node spacing (about 1000 x 1000 and
// 2000 x 2000 nodes), and the 2D plan at about 50 levels. Reports the run's seconds, drops, split cells, samples and the model's bytes. The aims:
// 1000 x 1000 nodes in under 5 s on an 8-core machine; 16 bytes per node and per sample. No stock simulator of
// another maker is packaged here to compare with.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Plans/Framework/PlanEditor.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/StockModel/EvaStockModelPlan.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/StockModel/StockModel.h"

namespace {

// The terrain with the plan of plans over its raster passes, the stock plans' `MachiningPassesIn`.
struct Model : bench_terrain::TerrainModel {
  CEntityKey passes;
  explicit Model(int cells) : TerrainModel("stock-model-bench", cells) {
    const CEntityKey raster =
        Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces},
             {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"RasterAngle", u"MachStepover", u"ToolBodyLength",
              u"ToolFluteLength", u"ToolShankDiameter", u"ToolCutterDiameter", u"ToolThickness"},
             {u"3.0000", u"-1.0000", u"60.0000", u"0", u"0.1000", u"100", u"55", u"6.0000", u"6.0000", u"0.0000"});
    CEntityKey collection;
    if (!db->CreateEntity(CPlanCollection::kTypeNumber, collection)) throw std::runtime_error("no collection");
    {
      CDtbObjectPtrW<CPlanCollection> c(db->AcquireEntity(collection, AccessMode::Write, true));
      c->members.Add(raster);
    }
    passes = Make(5175, {u"CollectionOfPlansIn"}, {collection}, {}, {});
  }
};

void StockModelPlanRun(benchmark::State& state) {
  static Model model(707);
  const CString resolution = state.range(0) == 1000 ? u"0.1" : u"0.05";
  const CEntityKey plan = model.Make(5141, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {model.box, model.passes},
                                     {u"MachWeaveResolution"}, {resolution}, false);
  double seconds = 0.0;
  std::int64_t drops = 0, samples = 0, split = 0, nodes = 0;
  for (auto _ : state) {
    EvaStockModelPlan evaluator(model.db.get(), plan, nullptr);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    if (!evaluator.Execute(&progress)) state.SkipWithError("the stock model plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drops = evaluator.drops;
    samples = evaluator.samples;
    const CEntityHolderR<CStockModel> stock(model.db.get(), evaluator.modelKey, true);
    nodes = static_cast<std::int64_t>(stock->nodes.size());
    split = stock->complexIndexCount - static_cast<std::int64_t>(stock->complexCells.size());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["run_s"] = seconds / runs;
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["split_cells"] = static_cast<double>(split);
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["model_MB"] = 16.0 * static_cast<double>(nodes + samples) / 1e6;
}

// The 2D plan over the same passes: no flats, so the levels step down the terrain's range by the maximum step,
// about 50 of them. The aim: under 5 s.
void Stock2DModelPlanRun(benchmark::State& state) {
  static Model model(707);
  const CEntityKey plan = model.Make(5211, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {model.box, model.passes},
                                     {u"StockModelMaxZStep"}, {u"0.3"}, false);
  double seconds = 0.0;
  std::size_t slices = 0;
  for (auto _ : state) {
    std::unique_ptr<EvaPlan> made = CreatePlanEvaluator(model.db.get(), plan);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    if (!made->Execute(&progress)) state.SkipWithError("the 2D stock model plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const CEntityHolderR<CPlanBase> p(model.db.get(), plan, true);
    const CEntityHolderR<CEntityCollection> output(model.db.get(), p->GetOutputKeyAt(0), true);
    slices = static_cast<std::size_t>(output->members.GetCount());
  }
  state.counters["run_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["slice_frags"] = static_cast<double>(slices);
}

BENCHMARK(Stock2DModelPlanRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK(StockModelPlanRun)->Arg(1000)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
