// One plan of 1,000,000 moves (raster passes with steps in Z, a link arc at every pass end, rapids between
// groups of passes) posted through the built-in definition, and the same plan written as a native program:
// program lines per second on one core.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "nc/NcOutput.h"

namespace {

constexpr int kMoves = 1000000;

void FillPlan(TMachiningData& plan) {
  plan.MachiningParams.SetDefault();
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  constexpr int kPerPass = 500;
  int pass = 0;
  while (plan.PathCount() < kMoves) {
    const float y = 0.2f * static_cast<float>(pass);
    if (pass % 50 == 0) plan.AddMove({0, y, 5}, {}, {}, TCNCMoveType::cncRapid);
    for (int i = 0; i < kPerPass && plan.PathCount() < kMoves; ++i) {
      const float x = 0.2f * static_cast<float>(pass % 2 == 0 ? i : kPerPass - 1 - i);
      plan.AddMove({x, y, -1.0f - 0.001f * static_cast<float>((i * 7) % 13)}, {}, {}, TCNCMoveType::cncContourMove);
    }
    const TVector3f& end = plan.Move(plan.PathCount() - 1).EndV;
    plan.AddMove({end.X, y + 0.2f, end.Z}, {end.X, y + 0.1f, end.Z}, {0, 0, pass % 2 == 0 ? 1.0f : -1.0f},
                 TCNCMoveType::cncContourArc);
    ++pass;
  }
}

class PlanJob {
public:
  PlanJob() : job(list, tools, options) {
    tools.SetCount(1);
    list.SetCount(1);
    FillPlan(*list.ItemAt(1));
  }
  TMachiningList list;
  TToolOffsets tools;
  TOptionValues options;
  TNcJob job;
};

void PostedProgramBuiltIn(benchmark::State& state) {
  PlanJob plan;
  QTemporaryDir folder;
  TPostProc post(folder.path(), folder.path());
  TNcOutput output(post);
  qsizetype lines = 0;
  for (auto _ : state) {
    if (!output.BuildPostedProgram(plan.job, -1, QStringLiteral("bench.nc"), false)) state.SkipWithError("failed");
    lines = post.CNCProg.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PostedProgramBuiltIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void NativeProgram(benchmark::State& state) {
  PlanJob plan;
  plan.options.QuarrowDirectives = false;
  qsizetype lines = 0;
  for (auto _ : state) {
    QStringList program;
    TNcOutput::BuildNativeProgram(plan.job, QStringLiteral("bench.fnc"), program);
    lines = program.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(NativeProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
