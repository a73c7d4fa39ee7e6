// The constant-stepover plan from 2D boundaries over a flat plate: a 100 x 100 mm square pocket at a stepover
// of 1 mm with a 0.25 mm weave, on one thread. Reports the run's seconds, rings per second, the rings made,
// the point pool's size when the run ends (its peak: the pool only grows) and how often the progress went back.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "BenchDatabase.h"
#include "BenchPlanInputs.h"
#include "Database/CollectionMemberServices.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Passes/ConstantStepoverEvaluator.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "tests/Plans/MachiningBaseRegistration.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "Runtime/Ids.h"

namespace {

using bench_plans::CollectionOf;
using bench_plans::EditPlan;
using bench_plans::InputPlanHolding;

// Counts the shown percent going back.
class ProgressWatch : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  // Only a drop against the report just before counts, since `last` follows downwards too: 40, 30,
  // 35 counts once. An equal percent does not count.
  void SetPercent(int percent, bool) noexcept override {
    if (percent < last) ++backwards;
    last = percent;
  }
  int last = 0;
  int backwards = 0;
};

// Holds the surface and the boundary that all measured plans share, built once in the constructor;
// Plan then makes a new plan over them for each run.
class PocketPlans {
public:
  PocketPlans() : database_(QuietOptions()) {
    RegisterPlanFramework();
    InstallSystemFunctionNatives();
    RegisterMachiningBaseClasses();
    RegisterToolBoxFragEvaluators();
    RegisterFragAdjacencyEvaluator();
    // Must come before the InputPlanHolding calls below, which abort if an input plan cannot be
    // created.
    bench_plans::RegisterInputPlanClass();
    SetThreadDatabase(&database_);
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(&database_, surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s, 24, 120.0f);
      // Done once the plate's triangles are in and while the surface is still held for writing.
      s->RecomputeBoxes();
    }
    surfacePlan_ = InputPlanHolding(database_, ParameterId::Tessellations,
                                    CollectionOf(database_, CollectionType::Surface, surface));
    // The pocket: 10 to 110 on both axes gives the square of 100 mm.
    CBox3f box;
    box.AddPoint(CVector3f(10, 10, 0));
    box.AddPoint(CVector3f(110, 110, 0));
    const CEntityKey boundary = BoundaryFromBox(&database_, box, false);
    boundaryPlan_ = InputPlanHolding(database_, ParameterId::Boundaries,
                                     CollectionOf(database_, CollectionType::Boundary, boundary));
  }
  // This body runs before database_ is destroyed, so the thread is not left pointing to a database
  // that is gone.
  ~PocketPlans() {
    SetThreadDatabase(nullptr);
    SetCollectionMemberServices(nullptr);
  }

  // Each call gives a plan with an empty output of its own, so one iteration's passes do not mix
  // with another's. The same boundary plan serves as drive and as constraint.
  CEntityKey Plan() {
    CEntityKey plan;
    if (!database_.CreateEntity(CConstantStepoverPassesFrom2DBoundariesPlan::kTypeNumber, plan)) std::abort();
    EditPlan(database_, plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, surfacePlan_);
      p.SetInputKey(ParameterId::DriveBoundaries, boundaryPlan_);
      p.SetInputKey(ParameterId::ConstraintBoundaries, boundaryPlan_);
      p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true);
      // Values are given as expression texts, numbers and booleans alike. The first pair spells
      // out its type because the list's element type is deduced from it.
      for (const auto& [id, text] :
           {std::pair<ParameterId, const char16_t*>{ParameterId::EnableTrimToSurfaces, u"false"},
            {ParameterId::ShaftProfileEnable, u"false"},
            {ParameterId::ToolCutterDiameter, u"6"},
            {ParameterId::ToolCornerRadius, u"0"},
            {ParameterId::MachConstStepoverHorizontal, u"1"},
            {ParameterId::MachWeaveResolution, u"0.25"}})
        p.SetDefaultExpression(id, text);
    });
    return plan;
  }
  CEntityDatabase* Database() { return &database_; }

private:
  CEntityDatabase database_;
  CEntityKey surfacePlan_, boundaryPlan_;
};

void ConstantStepoverPocket(benchmark::State& state) {
  PocketPlans plans;
  double seconds = 0.0, rings = 0.0, pool = 0.0, backwards = 0.0;
  for (auto _ : state) {
    // Made before the clock starts, so it is left out of "seconds", though the library's own time
    // for the iteration includes it.
    const CEntityKey plan = plans.Plan();
    ProgressWatch watch;
    const auto start = std::chrono::steady_clock::now();
    {
      // Built directly as its own type, because the ring count and the point pool are read from
      // its members after Execute. The block ends before the clock is read, so building and
      // destroying the evaluator count in "seconds".
      EvaConstantStepoverPassesFrom2DBoundariesPlan eva(plans.Database(), plan, nullptr);
      CPlanProgress progress(&watch, GetRootTimerCategory());
      eva.Execute(&progress);
      rings += eva.outputPasses.GetCount();
      pool += static_cast<double>(eva.sbspsList.size());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    backwards += watch.backwards;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["seconds"] = seconds / n;
  state.counters["rings"] = rings / n;
  // Total rings over total seconds, so slower iterations weigh more than in a mean of rates: two
  // runs of 40 rings taking 1 s and 3 s give 80 / 4 = 20, not 26.7.
  state.counters["rings_per_s"] = rings / seconds;
  state.counters["pool_points"] = pool / n;
  state.counters["progress_back"] = backwards / n;
}
// The count is fixed at two, so the averaged counters are means over two runs.
BENCHMARK(ConstantStepoverPocket)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
