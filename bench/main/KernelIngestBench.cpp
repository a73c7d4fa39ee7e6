// Taking a kernel run's toolpath into a plan: 1,000,000 points and 100,000 arcs sent through the callback on
// the worker thread, copied, handed to the user-interface thread and stored as moves (arcs boxed against the
// plan's bounds on the way).

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>

#include "compute/PlanComputation.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kArcs = 100000;

void StreamingEntry(const char16_t*, KernelCallbackFunction callback) {
  unsigned char point[28] = {};
  unsigned char arc[108] = {};
  const std::int32_t kind = 1;
  for (int i = 0; i < kPoints; ++i) {
    const double xyz[3] = {static_cast<double>(i % 1000) * 0.1, static_cast<double>(i / 1000) * 0.1, -1};
    std::memcpy(point, xyz, sizeof xyz);
    std::memcpy(point + 24, &kind, sizeof kind);
    callback(400, point);
    if (i % 10 == 0) {
      // a quarter circle of radius 1 about (50, 50, -1) in the XY plane
      const double values[13] = {50, 50, -1, 1, 0, 0, 1, 51, 50, -1, 50, 51, -1};
      std::memcpy(arc, values, sizeof values);
      std::memcpy(arc + 104, &kind, sizeof kind);
      callback(500, arc);
    }
  }
  callback(700, nullptr);
}

class NoHost : public TComputationHost {
public:
  void ShowMessage(const QString&) override {}
  void StartCalculating() override {}
  void StopCalculating() override {}
  void ShowProgress(int) override {}
  void KernelFinished() override {}
  bool WriteTempModel(const QString&) override { return true; }
  void AttachPlanButtons(TMachiningData&) override {}
};

void IngestToolpath(benchmark::State& state) {
  for (auto _ : state) {
    TMachiningList list;
    list.SetCount(1);
    TToolOffsets tools;
    NoHost host;
    TPlanComputation computation(nullptr, list, tools, host);
    computation.SetPlanUnderComputation(list.ItemAt(1));
    TKernelRun run(&StreamingEntry);
    run.Run(QStringLiteral("unused.mco"), computation);
    benchmark::DoNotOptimize(list.ItemAt(1)->PathCount());
  }
  state.counters["moves"] = kPoints + 2 * kArcs;
}
BENCHMARK(IngestToolpath)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
