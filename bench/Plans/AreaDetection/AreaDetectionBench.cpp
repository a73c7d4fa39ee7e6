// The four area-detection plans with a 6 mm ball and a weave of 0.1 mm over two generated 100 x 100 mm models at
// about 10^5 and 10^6 triangles: the wave terrain of the whole-job benchmarks (z = 5 sin(x / 7) cos(y / 9)) and a
// mould-like cavity (a rounded pocket 10 mm deep with steep walls and a boss on its floor, whose wall and boss feet
// are concave edges a ball leaves rest in). The rest plan follows a raster of a 10 mm ball 1 mm apart. Each run is
// the plan's own (its box sets included, the mesh loaded beforehand), set against the raster finishing plan of the
// same tool, model and boundary (0.1 mm stepover, the weave's step) in this binary: the aim is at most 3x on eight
// threads and at most 300 MB peak resident memory at 10^6 triangles. Reports seconds, CPU seconds of every thread
// and of the plan's own thread (which the load barely changes), peak resident MB of the run (the peak reset before
// it), the area engine's drops, the cells it stored against 4 x perimeter / weave step, the vertices of the stored
// areas, and the load. MILLROOK_THREADS sets the threads.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../BenchPlanInputs.h"
#include "../BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/TimerCategory.h"

namespace {

constexpr double kWeave = 0.1;
// The aims, printed beside the figures: at most 3x the raster's seconds, at most 300 MB at 10^6 triangles.
constexpr double kOverRasterAim = 3.0;
constexpr double kPeakAimMb = 300.0;

double WaveHeight(double x, double y) { return 5.0 * std::sin(x / 7.0) * std::cos(y / 9.0); }

// A flat top at 10 mm; a pocket of 60 x 40 mm with 8 mm corner radii whose walls fall 5 mm per mm to a floor at
// 0 mm; a round boss of radius 6 mm and 6 mm high with the same walls in the pocket's middle.
double MouldHeight(double x, double y) {
  const double qx = std::fabs(x - 50.0) - 22.0, qy = std::fabs(y - 50.0) - 12.0;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 8.0;
  const double pocket = std::clamp(10.0 + 5.0 * outside, 0.0, 10.0);
  const double boss = std::clamp(5.0 * (6.0 - std::hypot(x - 50.0, y - 50.0)), 0.0, 6.0);
  return std::max(pocket, boss);
}

std::vector<CString> BallNames() {
  return {u"ToolCornerRadius", u"ToolCutterDiameter", u"ToolThickness", u"ToolBodyLength", u"ToolFluteLength",
          u"ToolShankDiameter"};
}
std::vector<CString> BallValues() { return {u"3", u"6", u"0", u"100", u"55", u"6"}; }

struct Model : bench_terrain::TerrainModel {
  CEntityKey plan, raster;

  Model(int cells, std::int32_t type, bool mould)
      : TerrainModel("area-detection-bench-" + std::to_string(type), cells, mould ? MouldHeight : WaveHeight) {
    std::vector<CString> names = BallNames(), values = BallValues();
    names.push_back(u"MachWeaveResolution");
    values.push_back(u"0.1");
    if (type == 5136) {
      const CEntityKey previous =
          Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces},
               {u"ToolCornerRadius", u"ToolCutterDiameter", u"ToolThickness", u"ToolBodyLength", u"ToolFluteLength",
                u"ToolShankDiameter", u"MachStepover", u"PosContactOnly"},
               {u"5", u"10", u"0", u"100", u"55", u"10", u"1.0", u"false"});
      const CEntityKey link = Make(5163, {u"MachiningPasses"}, {previous}, {u"LinkSafeZ", u"LinkZClearance"},
                                   {u"40.0000", u"40.0000"});
      const CEntityKey plans = bench_plans::CollectionOf(*db, CollectionType::Plan, link);
      const CEntityKey collected = Make(5175, {u"CollectionOfPlansIn"}, {plans}, {}, {});
      plan = Make(type, {u"ConstraintBoundaries", u"MachiningPassesIn", u"Surfaces"}, {box, collected, surfaces},
                  names, values, false);
    } else {
      plan = Make(type, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, names, values, false);
    }
    std::vector<CString> rasterNames = BallNames(), rasterValues = BallValues();
    rasterNames.insert(rasterNames.end(), {u"MachStepover", u"PosContactOnly", u"PosZLo", u"PosZHi"});
    rasterValues.insert(rasterValues.end(), {u"0.1", u"false", u"-10", u"60"});
    raster = Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, rasterNames, rasterValues, false);
  }
};

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Freed blocks go back to the system first, so that an earlier run's pages do not stand as this run's peak.
void ResetPeakResident() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

struct Run {
  double seconds = 0.0, cpu = 0.0, ownCpu = 0.0, peakMb = 0.0;
};

// One run of the plan's evaluator; false (the state told) when it failed.
bool TimedRun(EvaPlan& evaluator, Run& run, benchmark::State& state) {
  CPlanProgress progress(nullptr, GetRootTimerCategory());
  ResetPeakResident();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), ownStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  try {
    if (!evaluator.Execute(&progress)) {
      state.SkipWithError("the plan failed");
      return false;
    }
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("the plan ended with an error: ") + e.what()).c_str());
    return false;
  } catch (...) {
    state.SkipWithError("the plan ended with an error");
    return false;
  }
  run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  run.ownCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ownStart;
  run.peakMb = std::max(run.peakMb, PeakResidentMb());
  return true;
}

void AreaPlanRun(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const std::int32_t type = static_cast<std::int32_t>(state.range(1));
  const bool mould = state.range(2) != 0;
  Model model(cells, type, mould);
  Run area, raster;
  std::int64_t drops = 0, stored = 0, vertices = 0;
  for (auto _ : state) {
    {
      std::unique_ptr<EvaPlan> evaluator(CreatePlanEvaluator(model.db.get(), model.plan));
      auto* plan = dynamic_cast<EvaAreaDetectPlan*>(evaluator.get());
      if (!plan) {
        state.SkipWithError("not an area plan");
        return;
      }
      if (!TimedRun(*plan, area, state)) return;
      drops = plan->engine.dropCount;
      stored = plan->storedCells;
      vertices = plan->boundaryVertices;
    }
    std::unique_ptr<EvaPlan> evaluator(CreatePlanEvaluator(model.db.get(), model.raster));
    if (!TimedRun(*evaluator, raster, state)) return;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["run_s"] = area.seconds / runs;
  state.counters["cpu_s"] = area.cpu / runs;
  // The plan's own thread bounds the seconds on free cores.
  state.counters["own_cpu_s"] = area.ownCpu / runs;
  state.counters["raster_own_cpu_s"] = raster.ownCpu / runs;
  state.counters["peak_mb"] = area.peakMb;
  state.counters["peak_aim_mb"] = kPeakAimMb;
  state.counters["raster_s"] = raster.seconds / runs;
  state.counters["raster_peak_mb"] = raster.peakMb;
  // No area detection is packaged as a peer: the raster finishing of the same model is the yardstick.
  state.counters["over_raster"] = raster.seconds > 0.0 ? area.seconds / raster.seconds : 0.0;
  state.counters["over_raster_aim"] = kOverRasterAim;
  double load[1] = {0.0};
  const char* threads = std::getenv("MILLROOK_THREADS");
  std::string label = std::string(mould ? "mould" : "wave") + " threads " + (threads ? threads : "all");
  if (getloadavg(load, 1) == 1) label += " load " + std::to_string(load[0]).substr(0, 4);
  state.SetLabel(label);
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["stored_cells"] = static_cast<double>(stored);
  state.counters["cells_aim"] = 4.0 * (4.0 * bench_terrain::kSize) / kWeave;
  state.counters["boundary_vertices"] = static_cast<double>(vertices);
}

// 224 and 707 cells per side give 100,352 and 999,698 triangles; the third argument picks the mould (1) instead
// of the wave terrain (0).
BENCHMARK(AreaPlanRun)
    ->ArgsProduct({{224, 707}, {5130, 5172, 5136, 5170}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
