// The z-level evaluator's level loop (set-up, then per level the stepdown, each pocket's extraction and chase,
// and the spawn or put-back) for a waterline plan over the 500 x 500 mm terrain of 80,000 triangles, with the
// 12 mm cutter of corner radius 1 and a stepdown of 2 or 5 mm. Reports seconds per level and per pocket and the
// entries spawned; the toolpath storing of each level is not part of the loop measured here.
//
// Then whole z-level runs, stage by stage as the level loop takes them (set-up, then per level the stepdown, each
// pocket's extraction and chase, the storing trimmed against the level above, the spawn or put-back), for the
// waterline and area clearance plans on two models: the stepped block (a 40 x 30 block 10 high with a 20 x 14
// block 10 higher on it; flat tool of radius 3, stepdown 1) and a free-form plate of 100,352 triangles (200 mm
// square, bumps up to 25 high; the 12 mm cutter of corner radius 1, stepdown 2, adaptive). Reports the levels,
// pockets and entries spawned, seconds per level and per pocket, and the share of the run spent trimming
// undercuts against the level above (the trimmer timed on the same inputs just before the level's storing).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "MachiningBaseBenchModel.h"
#include "Machining/Passes/UndercutTrim.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_bench;

class BenchZProfilePlan : public EvaZProfilePlan {
public:
  using EvaZProfilePlan::EvaZProfilePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

void BM_WaterlineLevelLoop(benchmark::State& state) {
  RegisterZProfilePlans();
  TerrainPlans& terrain = Terrain();
  const std::u16string step = state.range(0) == 2 ? u"2" : u"5";
  const ParameterValues values = ToolValues({{ParameterId::Stepdown, step.c_str()},
                                             {ParameterId::AdaptiveStepdown, state.range(1) ? u"true" : u"false"},
                                             {ParameterId::ShaftProfileEnable, u"false"},
                                             {ParameterId::EnableTrimToBoundaries, u"false"}});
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

// Axis-aligned blocks [x0, x1] x [y0, y1] x [0, top] as one surface of independent triangles.
void FillBlocks(CTriangulatedSurface& s) {
  struct Step {
    float x0, y0, x1, y1, top;
  };
  s.points.clear();
  CTessStrip strip;
  for (const Step& b : {Step{30, 30, 70, 60, 10}, Step{40, 38, 60, 52, 20}}) {
    const int base = static_cast<int>(s.points.size());
    for (const float z : {0.0f, b.top})
      for (const auto& [x, y] : {std::pair{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}})
        s.points.push_back({x, y, z});
    const auto quad = [&](int a, int c, int d, int e) {
      for (const int v : {a, c, d, a, d, e})
        strip.words.push_back(StripWord::Make(base + v, strip.words.empty() ? StripWord::kTriangles : 0));
    };
    quad(4, 5, 6, 7);
    quad(0, 1, 5, 4);
    quad(1, 2, 6, 5);
    quad(2, 3, 7, 6);
    quad(3, 0, 4, 7);
  }
  s.strips = {strip};
  s.RecomputeBoxes();
}

void FillFreeForm(CTriangulatedSurface& s) {
  tess_testing::FillPlate(s, 224, 200.0f);
  for (CVector3f& p : s.points)
    p.z = static_cast<float>(12.0 + 8.0 * std::sin(p.x * 0.045) * std::cos(p.y * 0.06) +
                             5.0 * std::exp(-((p.x - 60) * (p.x - 60) + (p.y - 130) * (p.y - 130)) / 400.0));
  s.RecomputeBoxes();
}

TerrainPlans& Blocks() {
  static TerrainPlans plans(FillBlocks, CVector3f(10, 20, 0), CVector3f(90, 70, 0));
  return plans;
}

TerrainPlans& FreeForm() {
  static TerrainPlans plans(FillFreeForm, CVector3f(0, 0, 0), CVector3f(200, 200, 0));
  return plans;
}

// The undercut trims the level's storing will ask for, on the same inputs, timed; the trims of a record stop at
// its first failure as the storing's do.
double TimeUndercutTrims(EvaZProfilePlan& eva, const WeaveStackEntry& entry) {
  if (entry.results.empty() || !eva.ReadBool(ParameterId::ProfileRemoveUndercuts)) return 0.0;
  UndercutTrimContext context;
  context.log = eva.GetDatabase();
  context.maxUndercut = eva.ReadReal(ParameterId::ProfileMaxUndercut);
  context.duplicateDistance = 0.0003f;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t n = 0; n < entry.pocketResults.size(); ++n) {
    if (n < entry.pocketFailed.size() && entry.pocketFailed[n]) continue;
    for (const ZPocketResult& record : entry.pocketResults[n]) {
      bool ok = true;
      for (std::size_t x = 0; ok && x < entry.results.size(); ++x)
        for (int l = 0; ok && l < entry.results[x].keys2.GetCount(); ++l) {
          if (entry.results[x].keys2[l].IsNull()) continue;
          const CTypedDtbObjectPtrR<CTessToolpath> upper(eva.GetDatabase(), entry.results[x].keys2[l], true);
          std::vector<CGridCView> passes, reference;
          for (const WorkGridC& p : record.codes) passes.push_back(p.View());
          for (const GridC& p : upper->polylines) reference.push_back(p.View());
          MsArray store;
          store.planar = record.geometry.planar;
          store.offset = record.geometry.offset;
          std::vector<GridC> polylines;
          std::vector<std::pair<int, int>> map;
          ok = TrimWaterlinePassUndercuts(context, record.geometry.View(), passes, upper->points.View(), reference,
                                          store, polylines, eva.clearance, map) == UndercutTrimOutcome::Trimmed;
        }
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: model (0 stepped block, 1 free form), plan type (5174 waterline, 5173 area clearance).
void BM_ZProfileRun(benchmark::State& state) {
  RegisterZProfilePlans();
  const bool block = state.range(0) == 0;
  // Each model keeps its own database; the other benchmarks find theirs again afterwards.
  CThreadDatabaseBase* const previous = GetThreadDatabase();
  TerrainPlans& model = block ? Blocks() : FreeForm();
  SetThreadDatabase(model.Database());
  const std::int32_t type = static_cast<std::int32_t>(state.range(1));
  const ParameterValues values =
      block ? ToolValues({{ParameterId::ToolCutterDiameter, u"6"}, {ParameterId::ToolCornerRadius, u"0"}, {ParameterId::Stepdown, u"1"},
                          {ParameterId::AdaptiveStepdown, u"true"}, {ParameterId::ShaftProfileEnable, u"false"},
                          {ParameterId::EnableTrimToBoundaries, u"false"}})
            : ToolValues({{ParameterId::Stepdown, u"2"}, {ParameterId::AdaptiveStepdown, u"true"}, {ParameterId::ShaftProfileEnable, u"false"},
                          {ParameterId::EnableTrimToBoundaries, u"false"}});
  const CEntityKey plan = model.MachiningPlan(type, values);
  double levels = 0, pockets = 0, spawned = 0, seconds = 0, undercut = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BenchZProfilePlan eva(model.Database(), plan, nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.SetUp(true, silent);
    while (!eva.stack.levels.empty()) {
      const std::size_t before = eva.stack.levels.size();
      eva.PlanStepdowns(silent);
      const WeaveStackEntry& entry = *eva.CurrentEntry();
      eva.ChasePockets(eva.clearance ? 2 : 0, silent);
      levels += 1;
      pockets += static_cast<double>(entry.groups.size());
      undercut += TimeUndercutTrims(eva, entry);
      eva.TrimAtAdjacentLevel(0, silent);
      eva.SpawnPutBackWeaveStack(silent);
      if (eva.stack.levels.size() > before) spawned += static_cast<double>(eva.stack.levels.size() - before);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  SetThreadDatabase(previous);
  // The timed replica of the trims is no part of the run.
  const double run = seconds - undercut;
  const double n = static_cast<double>(state.iterations());
  state.counters["levels"] = levels / n;
  state.counters["pockets"] = pockets / n;
  state.counters["spawned"] = spawned / n;
  state.counters["s_per_level"] = levels > 0 ? run / levels : 0.0;
  state.counters["s_per_pocket"] = pockets > 0 ? run / pockets : 0.0;
  state.counters["undercut_share"] = run > 0 ? undercut / run : 0.0;
}
BENCHMARK(BM_ZProfileRun)
    ->Args({0, 5174})
    ->Args({0, 5173})
    ->Args({1, 5174})
    ->Args({1, 5173})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
