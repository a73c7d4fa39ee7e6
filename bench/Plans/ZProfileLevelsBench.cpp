// The z-level evaluator's level loop (set-up, then per level the stepdown, each pocket's extraction and chase,
// and the spawn or put-back) for a waterline plan over the 500 x 500 mm terrain of 80,000 triangles, with the
// 12 mm cutter of corner radius 1 and a stepdown of 2 or 5 mm. Reports seconds per level and per pocket and the
// entries spawned; the toolpath storing of each level is not part of the loop measured here.

#include <benchmark/benchmark.h>

#include <chrono>

#include "MachiningBaseBenchModel.h"
#include "Plans/EvaZProfilePlan.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ProgressScope.h"

namespace {

using namespace machining_base_bench;

class BenchZProfilePlan : public EvaZProfilePlan {
public:
  using EvaZProfilePlan::EvaZProfilePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

constexpr std::int32_t kStepdown = 6874;
constexpr std::int32_t kAdaptiveStepdown = 7096;

void BM_WaterlineLevelLoop(benchmark::State& state) {
  RegisterZProfilePlans();
  TerrainPlans& terrain = Terrain();
  const std::u16string step = state.range(0) == 2 ? u"2" : u"5";
  const ParameterValues values = ToolValues({{kStepdown, step.c_str()},
                                             {kAdaptiveStepdown, state.range(1) ? u"true" : u"false"},
                                             {ids::ShaftProfileEnable, u"false"},
                                             {ids::EnableTrimToBoundaries, u"false"}});
  const CEntityKey plan = terrain.MachiningPlan(5174, values);
  double levels = 0, pockets = 0, spawned = 0, seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BenchZProfilePlan eva(terrain.Database(), plan, nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.SetUp(state.range(1) != 0, silent);
    while (!eva.stack.levels.empty()) {
      const std::size_t before = eva.stack.levels.size();
      eva.PlanStepdowns(silent);
      const WeaveStackEntry& entry = *eva.CurrentEntry();
      for (std::size_t i = 0; i < entry.groups.size(); ++i) {
        eva.stack.currentPocket = static_cast<int>(i);
        eva.ExtractSinglePocket(silent);
        eva.ChaseSinglePocket(0, silent);
      }
      levels += 1;
      pockets += static_cast<double>(entry.groups.size());
      eva.SpawnPutBackWeaveStack(silent);
      if (eva.stack.levels.size() > before) spawned += static_cast<double>(eva.stack.levels.size() - before);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["levels"] = levels / static_cast<double>(state.iterations());
  state.counters["pockets"] = pockets / static_cast<double>(state.iterations());
  state.counters["spawned"] = spawned / static_cast<double>(state.iterations());
  state.counters["s_per_level"] = levels > 0 ? seconds / levels : 0.0;
  state.counters["s_per_pocket"] = pockets > 0 ? seconds / pockets : 0.0;
}
BENCHMARK(BM_WaterlineLevelLoop)->Args({5, 0})->Args({2, 0})->Args({5, 1})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
