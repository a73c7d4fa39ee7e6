// Keeping the rapids of a computed plan out of uncut stock: 10 m of raster with a 6 mm ball over a 200 x 100
// billet, every line left by a rapid up and entered by one down. The counter "ratio" is the time of the
// material-removal simulation on the same moves (what the user already waits for after computing) over the
// guard's.
#include <benchmark/benchmark.h>

#include "../PeerComparison.h"
#include "geometry/RapidGuard.h"
#include "model/ToolOffsets.h"
#include "simulation/Simulation.h"

namespace {

void BM_GuardRapidsOfTenMetres(benchmark::State& state) {
  TToolOffsets tools;
  tools.SetCount(1);
  tools.GetItemData(1).SetDiameter(6);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  TMachiningList plans;
  plans.SetCount(1);
  TMachiningData& plan = plans.GetItemData(1);
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (int line = 0; line < 53; ++line) {
    const float y = 5 + line * 1.7f, z = -1 - static_cast<float>(line % 5) * 0.3f;
    const float from = line % 2 ? 195.0f : 5.0f, to = line % 2 ? 5.0f : 195.0f;
    plan.AddMove({from, y, 5}, {}, {}, TCNCMoveType::cncRapid);
    plan.AddMove({from, y, z + 1}, {}, {}, TCNCMoveType::cncRapid);
    plan.AddMove({from, y, z}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({to, y, z}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({to, y, 5}, {}, {}, TCNCMoveType::cncRapid);
  }
  const TPathArray moves = plan.Path();
  TMachiningData guarded;
  TSimulationGrid grid;
  int shortened = 0;
  CompareWithPeer(
      state,
      [&] {
        guarded.ClearPaths();
        for (const TCNCMove& m : moves) guarded.AddMove(m.EndV, m.CentreV, m.NormalV, m.CNCMovetype);
      },
      [&] {
        const TGuardResult result = GuardRapids(guarded, {200, 100, 20}, {3, true}, 5, 0.3);
        shortened = result.RapidsShortened + result.RapidsFed;
      },
      [&] {
        grid.Reset(0.2, 200, 100, 20);
        TSimulationRun run(grid, tools);
        run.Start(plans, 0.3);
        while (run.RunSlice() != TSimulationRun::TSlice::Finished) {
        }
        benchmark::DoNotOptimize(grid.Cell(100, 100));
      },
      1);
  state.counters["rapids_into_stock"] = shortened;
}
BENCHMARK(BM_GuardRapidsOfTenMetres)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
