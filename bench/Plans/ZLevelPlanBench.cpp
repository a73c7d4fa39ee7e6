// The waterline plan's whole run (box set, levels, storing) on the generated 100 x 100 mm terrain of 999,698
// triangles, z = 5 sin(x / 7) cos(y / 9), with a 6 mm ball-nosed cutter and 5 mm step-down, on 1, 2 and 4
// threads and on every core (MILLROOK_THREADS). Reports the run's seconds, the CPU seconds of every thread, the
// toolpaths stored, the run's peak resident memory (the process's high-water mark reset just before it) and the
// speed-up over the one-thread run. The aims: under 10 s on an 8-core machine, 5 times faster than on one thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Ids.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

struct WaveTerrain : bench_terrain::TerrainModel {
  CEntityKey waterline;
  WaveTerrain() : TerrainModel("zlevel-plan-bench", 1) {
    bench_terrain::WriteHeightField(folder / "wave.stl", 707, 0.0, bench_terrain::kSize, [](double x, double y) {
      return 5.0 * std::sin(x / 7.0) * std::cos(y / 9.0);
    });
    const CString stl = u"\"" + CString::FromUtf8((folder / "wave.stl").string()) + u"\"";
    const CEntityKey loader = Make(5153, {}, {}, {u"FileName"}, {stl});
    const CEntityKey top = Make(5155, {u"Entities"}, {loader}, {}, {});
    const CEntityKey wave = Make(5156, {u"Geometry"}, {top}, {}, {});
    const CEntityKey bounds = Make(5157, {u"Surfaces"}, {wave}, {u"XMin", u"XMax", u"YMin", u"YMax"},
                                   {u"0.0000", u"100.0000", u"0.0000", u"100.0000"});
    waterline = Make(5174, {u"ConstraintBoundaries", u"Surfaces"}, {bounds, wave},
                     {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"Stepdown", u"ToolCutterDiameter",
                      u"ToolShankDiameter"},
                     {u"3", u"-6", u"6", u"5", u"6", u"6"}, false);
  }
};

WaveTerrain& Model() {
  static WaveTerrain model;
  return model;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The resident high-water mark in MB since the last reset.
double PeakResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

double oneThreadSeconds = 0.0;

// The plan's passes collection grows by each run's toolpaths.
double StoredToolpaths(WaveTerrain& model) {
  const CEntityHolderR<CPlanBase> plan(model.db.get(), model.waterline, true);
  const CEntityHolderR<CEntityBase> passes(model.db.get(), plan->GetOutputKey(ParameterId::MachiningPasses), true);
  const auto* list = dynamic_cast<const CEntityCollection*>(passes.get());
  return list ? static_cast<double>(list->members.GetCount()) : 0.0;
}

// Argument: threads, 0 for every core.
void WaterlinePlanRun(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  WaveTerrain& model = Model();
  const char* previous = std::getenv("MILLROOK_THREADS");
  const std::string kept = previous ? previous : "";
  if (threads > 0) setenv("MILLROOK_THREADS", std::to_string(threads).c_str(), 1);
  else unsetenv("MILLROOK_THREADS");
  double seconds = 0.0, cpu = 0.0, peak = 0.0, toolpaths = 0.0;
  for (auto _ : state) {
    toolpaths = StoredToolpaths(model);
    ResetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    if (!CreatePlanEvaluator(model.db.get(), model.waterline)->Run(&progress)) state.SkipWithError("the plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuSeconds() - cpuStart;
    peak = std::max(peak, PeakResidentMB());
    toolpaths = StoredToolpaths(model) - toolpaths;
  }
  if (previous) setenv("MILLROOK_THREADS", kept.c_str(), 1);
  else unsetenv("MILLROOK_THREADS");
  const double runs = static_cast<double>(state.iterations());
  state.counters["threads"] = threads > 0 ? threads : MachineThreads();
  state.counters["run_s"] = seconds / runs;
  state.counters["cpu_s"] = cpu / runs;
  state.counters["peak_MB"] = peak;
  state.counters["toolpaths"] = toolpaths;
  if (threads == 1) oneThreadSeconds = seconds / runs;
  else if (oneThreadSeconds > 0.0) state.counters["speedup"] = oneThreadSeconds / (seconds / runs);
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.SetLabel("load " + std::to_string(load[0]).substr(0, 4));
}
BENCHMARK(WaterlinePlanRun)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
