// The drilling cycle over 10,000 drilling data on a 500 x 500 mm terrain of 100,352 triangles: the time per
// hole with gouge protection mode 2 (a drill of diameter 6 and its holder, 10 above the tip, checked against the terrain under every hole,
// gouging holes omitted without a prompt) and without protection. A run is the whole evaluation: the
// machining evaluator built, the holes read and checked, one plunge toolpath stored per accepted hole. The
// surface box width is 2, as in the other machining-base benchmarks (the catalogue's default for this drill,
// 1, makes building the box set about a third dearer).

#include <benchmark/benchmark.h>

#include <cmath>

#include "Plans/Drilling/DrillingCycleEvaluator.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Runtime/Ids.h"
#include "bench/Plans/MachiningBaseBenchModel.h"

namespace {

using namespace machining_base_bench;

constexpr int kCellsPerSide = 224;  // 2 x 224^2 = 100,352 triangles
constexpr int kHolesPerSide = 100;  // 10,000 holes, 5 mm apart
constexpr double kDepth = 3.0;

void FillFineTerrain(CTriangulatedSurface& s) {
  tess_testing::FillPlate(s, kCellsPerSide, kSide);
  for (CVector3f& p : s.points) p.z = TerrainHeight(p.x, p.y);
  s.RecomputeBoxes();
}

// The terrain, one drilling data plan holding the holes, and a plan of plans over it.
struct DrillingModel {
  DrillingModel() : plans(FillFineTerrain, CVector3f(0, 0, 0), CVector3f(kSide, kSide, 0)) {
    RegisterDrillingPlans();
    // Gouging holes are omitted without the logged prompt text.
    SetGougePromptHook([](const CString&, const CString&) { return GougeAnswer::OmitHole; });
    CEntityDatabase& db = *plans.Database();
    CEntityKey data;
    if (!db.CreateEntity(CDrillingDataPlan::kTypeNumber, data)) std::abort();
    bench_plans::EditPlan(db, data, [](CPlanBase& p) {
      p.AddOutput(ParameterId::DrillingData, CollectionType::DrillingData, true);
    });
    {
      EvaDrillingDataPlan evaluator(&db, data, nullptr);
      // Each hole's bottom 1 mm above the terrain under its axis: the slope reaches the drill or its holder
      // under some of them.
      for (int j = 0; j < kHolesPerSide; ++j)
        for (int i = 0; i < kHolesPerSide; ++i) {
          const float x = 2.5f + 5.0f * static_cast<float>(i), y = 2.5f + 5.0f * static_cast<float>(j);
          const float z = TerrainHeight(x, y) + static_cast<float>(kDepth) + 1.0f;
          evaluator.AddDrillingData({x, y, z}, {0, 0, 1}, 0, 0, 0);
        }
    }
    CEntityKey collection;
    {
      CEntityHolderW<CEntityCollection> c(&db, collection, CollectionType::Plan);
      c->Add(data);
    }
    if (!db.CreateEntity(CPlanOfPlans::kTypeNumber, group)) std::abort();
    bench_plans::EditPlan(db, group,
                          [&](CPlanBase& p) { p.SetInputKey(ParameterId::CollectionOfPlansIn, collection); });
  }

  // A new cycle plan of the protection mode over the holes, with empty outputs.
  CEntityKey Cycle(const char16_t* mode) {
    CEntityDatabase& db = *plans.Database();
    CEntityKey plan;
    if (!db.CreateEntity(CDrillingCyclePlan::kTypeNumber, plan)) std::abort();
    bench_plans::EditPlan(db, plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, plans.surfacePlan);
      p.SetInputKey(ParameterId::ConstraintBoundaries, plans.constraintPlan);
      p.SetInputKey(ParameterId::DrillingPlansIn, group);
      p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true);
      p.AddOutput(ParameterId::DrillingRemovedData, CollectionType::DrillingData, true);
      p.SetDefaultExpression(ParameterId::DrillingGougeProtection, mode);
      p.SetDefaultExpression(ParameterId::ToolHolderDefinition, u"[r: 20, 0, 20, 30]");
      p.SetDefaultExpression(ParameterId::ToolCutterDiameter, u"6");
      p.SetDefaultExpression(ParameterId::ToolBodyLength, u"10");
      p.SetDefaultExpression(ParameterId::DrillingDepth, u"3");
      p.SetDefaultExpression(ParameterId::SurfaceBoxWidth, u"2");
    });
    return plan;
  }

  // How many toolpaths the plan's passes output holds.
  std::int64_t Drilled(const CEntityKey& plan) {
    CEntityDatabase* db = plans.Database();
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(db, plan, true);
      output = p->GetOutputKey(ParameterId::MachiningPasses);
    }
    const CEntityHolderR<CEntityCollection> c(db, output, true);
    return c->members.GetCount();
  }

  TerrainPlans plans;
  CEntityKey group;
};

DrillingModel& Model() {
  static DrillingModel model;
  return model;
}

void RunCycle(benchmark::State& state, const char16_t* mode) {
  DrillingModel& model = Model();
  CEntityDatabase* db = model.plans.Database();
  std::int64_t drilled = 0, queries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const CEntityKey plan = model.Cycle(mode);
    state.ResumeTiming();
    EvaDrillingCyclePlan evaluator(db, plan, nullptr);
    if (!evaluator.Execute(nullptr)) state.SkipWithError("the cycle wrote nothing");
    state.PauseTiming();
    drilled = model.Drilled(plan);
    queries = evaluator.GougeQueries();
    state.ResumeTiming();
  }
  constexpr double holes = kHolesPerSide * kHolesPerSide;
  state.counters["s_per_hole"] =
      benchmark::Counter(holes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["drilled"] = static_cast<double>(drilled);
  state.counters["gouge_queries"] = static_cast<double>(queries);
}

void BM_DrillingCycleGougeMode2(benchmark::State& state) { RunCycle(state, u"2"); }
void BM_DrillingCycleUnprotected(benchmark::State& state) { RunCycle(state, u"0"); }

}  // namespace

BENCHMARK(BM_DrillingCycleGougeMode2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrillingCycleUnprotected)->Unit(benchmark::kMillisecond)->MinTime(2.0);
