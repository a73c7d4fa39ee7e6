// The raster passes plan over a generated 100 x 100 mm surface of about 10^4, 10^5 and 10^6 triangles, with a
// 6 mm ball-nosed cutter, a stepover of 0.1 mm (about 1,000 passes) and the default tolerances: the plan's run,
// its box set included, on one thread and on every core. The mesh is written, loaded, tessellated and bounded
// beforehand. Reports the run's seconds, drops per second, base and refinement drops and the most nodes one
// pass held. The aim: 10^6 triangles in under 10 s on an 8-core machine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTerrainModel.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"

namespace {

// The terrain with its raster plan made, to be run by the benchmark.
struct Model : bench_terrain::TerrainModel {
  CEntityKey raster;
  explicit Model(int cells) : TerrainModel("grid-passes-bench", cells) {
    raster = Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces},
                  {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"ContactAngleLo", u"ContactAngleHi", u"RasterAngle",
                   u"MachStepover", u"PosContactOnly", u"ToolBodyLength", u"ToolFluteLength", u"ToolShankDiameter",
                   u"ToolCutterDiameter", u"ToolThickness"},
                  {u"3.0000", u"-1.0000", u"60.0000", u"0.0000", u"90.0000", u"0", u"0.1000", u"false", u"100", u"55",
                   u"6.0000", u"6.0000", u"0.0000"},
                  false);
  }
};

void RasterPlanRun(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  Model model(cells);
  GridPassCounters counters;
  std::size_t passes = 0;
  double seconds = 0.0, cpu = 0.0;
  const auto processCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  };
  for (auto _ : state) {
    EvaRasterPassesPlan evaluator(model.db.get(), model.raster, nullptr);
    evaluator.SetSteppingThreads(threads);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpu();
    if (!evaluator.Execute(&progress)) state.SkipWithError("the raster plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += processCpu() - cpuStart;
    counters = evaluator.Counters();
    passes = static_cast<std::size_t>(evaluator.outputPasses.GetCount());
  }
  const double runs = static_cast<double>(state.iterations());
  const double drops = static_cast<double>(counters.baseDrops + counters.refinementDrops);
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["run_s"] = seconds / runs;
  // The CPU seconds of every thread: on one thread the run's time on a core of its own, whatever the load.
  state.counters["cpu_s"] = cpu / runs;
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.SetLabel("load " + std::to_string(load[0]).substr(0, 4));
  state.counters["drops_per_s"] = drops * runs / seconds;
  state.counters["base_drops"] = static_cast<double>(counters.baseDrops);
  state.counters["refinement_drops"] = static_cast<double>(counters.refinementDrops);
  state.counters["peak_pass_nodes"] = static_cast<double>(counters.peakPassNodes);
}

// Cells per side: 71, 224 and 707 give 10,082, 100,352 and 999,698 triangles; threads 1 and every core (0).
BENCHMARK(RasterPlanRun)
    ->ArgsProduct({{71, 224, 707}, {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
