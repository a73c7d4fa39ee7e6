#include <benchmark/benchmark.h>

#include "BenchDatabase.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroEnvironment.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/EvaPlan.h"
#include "Runtime/Ids.h"

namespace {

// Building the evaluator of a raster plan: its environment, the compiled catalogue and the bound program.
void BuildRasterPlanEvaluator(benchmark::State& state) {
  RegisterPlanFramework();
  CEntityDatabase database(QuietOptions());
  CEntityKey key;
  if (!database.CreateEntity(5124, key)) {
    state.SkipWithError("the raster plan was not made");
    return;
  }
  const long long textsBefore = CompiledParameterTexts();
  long long built = 0;
  for (auto _ : state) {
    EvaPlan evaluator(&database, key);
    benchmark::DoNotOptimize(&evaluator);
    ++built;
  }
  state.counters["texts_per_evaluator"] =
      built ? static_cast<double>(CompiledParameterTexts() - textsBefore) / static_cast<double>(built) : 0;
  state.counters["evaluators"] = static_cast<double>(built);
}
BENCHMARK(BuildRasterPlanEvaluator)->Unit(benchmark::kMillisecond);

// Constructing a raster plan: the catalogue tables declared for its type.
void ConstructRasterPlan(benchmark::State& state) {
  RegisterPlanFramework();
  for (auto _ : state) {
    CCataloguePlan plan(5124);
    benchmark::DoNotOptimize(&plan);
  }
}
BENCHMARK(ConstructRasterPlan)->Unit(benchmark::kMicrosecond);

// The share of the above spent declaring the system prototypes of a new environment.
void BuildMacroEnvironment(benchmark::State& state) {
  for (auto _ : state) {
    CMacroEnvironment environment;
    benchmark::DoNotOptimize(&environment);
  }
}
BENCHMARK(BuildMacroEnvironment)->Unit(benchmark::kMillisecond);

// Recompiling one parameter and evaluating a derived cutter quantity afresh (the cache is cleared).
void OverrideAndEvaluateShaftRadius(benchmark::State& state) {
  RegisterPlanFramework();
  CEntityDatabase database(QuietOptions());
  CEntityKey key;
  if (!database.CreateEntity(5124, key)) {
    state.SkipWithError("the raster plan was not made");
    return;
  }
  EvaPlan evaluator(&database, key);
  for (auto _ : state) {
    evaluator.OverrideParameter(ParameterId::PlanInstance, u"0");
    double radius = 0;
    benchmark::DoNotOptimize(evaluator.GetParameter(ParameterId::ToolShaftRadius, radius));
  }
}
BENCHMARK(OverrideAndEvaluateShaftRadius)->Unit(benchmark::kMicrosecond);

}  // namespace
