// The four area-detection plans over the generated 100 x 100 mm surface of the raster benchmark at about 10^5
// and 10^6 triangles, with a 6 mm ball and a weave of 0.1 mm: the plan's run, its box sets included. The rest
// plan follows a raster of a 10 mm ball 1 mm apart. Reports the run's seconds, the drops of the area engine,
// the cells it stored and the vertices of the stored areas, and the stored cells against the aim of at most
// 4 x perimeter / weave step (perimeter of the machined square), with the CPU seconds of every thread and the
// load the run met, since a shared machine stretches the seconds. The aim for the shallow plan: 10^6 triangles
// in under 10 s on an 8-core machine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../BenchPlanInputs.h"
#include "../BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "Plans/Framework/PlanEditor.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"

namespace {

constexpr double kWeave = 0.1;

struct Model : bench_terrain::TerrainModel {
  CEntityKey plan;

  Model(int cells, std::int32_t type) : TerrainModel("area-detection-bench-" + std::to_string(type), cells) {
    std::vector<CString> names = {u"ToolCornerRadius", u"ToolCutterDiameter", u"ToolThickness",
                                  u"ToolBodyLength",   u"ToolFluteLength",    u"ToolShankDiameter"};
    std::vector<CString> values = {u"3", u"6", u"0", u"100", u"55", u"6"};
    names.push_back(u"MachWeaveResolution");
    values.push_back(u"0.1");
    if (type == 5136) {
      const CEntityKey raster =
          Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces},
               {u"ToolCornerRadius", u"ToolCutterDiameter", u"ToolThickness", u"ToolBodyLength", u"ToolFluteLength",
                u"ToolShankDiameter", u"MachStepover", u"PosContactOnly"},
               {u"5", u"10", u"0", u"100", u"55", u"10", u"1.0", u"false"});
      const CEntityKey link = Make(5163, {u"MachiningPasses"}, {raster}, {u"LinkSafeZ", u"LinkZClearance"},
                                   {u"40.0000", u"40.0000"});
      const CEntityKey plans = bench_plans::CollectionOf(*db, CollectionType::Plan, link);
      const CEntityKey previous = Make(5175, {u"CollectionOfPlansIn"}, {plans}, {}, {});
      plan = Make(type, {u"ConstraintBoundaries", u"MachiningPassesIn", u"Surfaces"}, {box, previous, surfaces}, names,
                  values, false);
    } else {
      plan = Make(type, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, names, values, false);
    }
  }
};

void AreaPlanRun(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const std::int32_t type = static_cast<std::int32_t>(state.range(1));
  Model model(cells, type);
  double seconds = 0.0, cpu = 0.0;
  const auto processCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  };
  std::int64_t drops = 0, stored = 0, vertices = 0;
  for (auto _ : state) {
    std::unique_ptr<EvaPlan> evaluator(CreatePlanEvaluator(model.db.get(), model.plan));
    auto* area = dynamic_cast<EvaAreaDetectPlan*>(evaluator.get());
    if (!area) {
      state.SkipWithError("not an area plan");
      return;
    }
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpu();
    try {
      if (!area->Execute(&progress)) state.SkipWithError("the plan failed");
    } catch (const std::exception& e) {
      state.SkipWithError((std::string("the plan ended with an error: ") + e.what()).c_str());
      return;
    } catch (...) {
      state.SkipWithError("the plan ended with an error");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += processCpu() - cpuStart;
    drops = area->engine.dropCount;
    stored = area->storedCells;
    vertices = area->boundaryVertices;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["run_s"] = seconds / runs;
  state.counters["cpu_s"] = cpu / runs;
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.SetLabel("load " + std::to_string(load[0]).substr(0, 4));
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["stored_cells"] = static_cast<double>(stored);
  state.counters["cells_aim"] = 4.0 * (4.0 * bench_terrain::kSize) / kWeave;
  state.counters["boundary_vertices"] = static_cast<double>(vertices);
}

// 224 and 707 cells per side give 100,352 and 999,698 triangles.
BENCHMARK(AreaPlanRun)
    ->ArgsProduct({{224, 707}, {5130, 5172, 5136, 5170}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
