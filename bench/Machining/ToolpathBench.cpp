// Toolpath builder throughput (short lines from AddLine to StoreToolpath, per thinning mode) and frag walks
// over frags of growing size, which must stay linear in the number of moves.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Tessellation/TessellationClasses.h"

namespace {

// Feeds a wavy polyline through a ToolpathBuilder into one database shared by the whole process,
// and times either that store or a walk over the stored moves. The database is made on first use,
// after both class registrations, and is never deleted. StoreRun serves both benchmarks:
// BuilderMoves times it whole, while IteratorMoves calls it once before its timing starts.
CEntityDatabase& Database() {
  static CEntityDatabase* database = [] {
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
    return new CEntityDatabase();
  }();
  return *database;
}

// A wavy run of short lines, stored as one toolpath; returns its frag keys.
EntityList StoreRun(ToolpathBuilder& builder, int moves, int mode) {
  ToolpathBuilderParameters p;
  p.thinningMode = mode;
  p.thinCurveTolerance = 0.005;
  // Setup runs on every call because BuilderMoves hands in the same builder each iteration. The
  // float literal keeps its single-precision rounding when widened, so this is not the same double
  // as 0.0003.
  builder.Setup(p, 0, static_cast<double>(0.0003f));
  builder.AddPoint({0, 0, 0}, true, 25, false);
  for (int i = 1; i <= moves; ++i) builder.AddLine({i * 0.01, std::sin(i * 0.001), 0.0}, true, 0);
  builder.EndProfile();
  EntityList frags(false);
  CEntityKey key;
  builder.StoreToolpath(key, &Database(), frags, ToolpathType::Mill, nullptr, 1000);
  return frags;
}

void BuilderMoves(benchmark::State& state) {
  ToolpathBuilder builder;
  const int moves = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(StoreRun(builder, moves, mode).GetCount());
  state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BuilderMoves)->ArgsProduct({{100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void IteratorMoves(benchmark::State& state) {
  ToolpathBuilder builder;
  const int moves = static_cast<int>(state.range(0));
  const EntityList frags = StoreRun(builder, moves, 0);
  EvaluatorHolder<EvaToolpathFrag> frag;
  // Made once, outside the timing; the loop walks only the first frag of the run.
  frag.Assign(CreateTessEvaluator(&Database(), frags[0], CQuaternion(), 0));
  for (auto _ : state) {
    ToolpathMoveIterator it;
    it.Open(*frag, false);
    int valid = 0;
    // The move is read before Next is called, so the one Open stands on is counted too.
    do {
      valid += it.move.valid;
    } while (it.Next());
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(IteratorMoves)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
