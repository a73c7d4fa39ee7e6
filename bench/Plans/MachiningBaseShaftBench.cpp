// Pass segments rasterised into the shaft grid over a 500 x 500 mm boundary at tolerance 1.0 (cells 1 / 1.4 mm),
// per second; and the shaft profile's drops per second, one per marked cell, over a terrain of that size; and
// what looking at the run's stop costs those drops: the same drops with a run installed, as a plan has one,
// and without ("ratio": without over with, aim 0.98 and above, the looks costing 2 % at most).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MachiningBaseBenchModel.h"
#include "../PeerComparison.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"

namespace {

constexpr float kSize = 500.0f;
constexpr double kTolerance = 1.0;

// Raster passes 5 mm apart across the terrain, as segments of 2 mm riding on its surface.
std::vector<std::pair<CVector3f, CVector3f>> RasterSegments() {
  std::vector<std::pair<CVector3f, CVector3f>> out;
  const auto z = machining_base_bench::TerrainHeight;
  for (float y = 0; y <= kSize; y += 5.0f)
    for (float x = 0; x + 2.0f <= kSize; x += 2.0f) out.push_back({{x, y, z(x, y)}, {x + 2, y, z(x + 2, y)}});
  return out;
}

void BM_ShaftGridMarking(benchmark::State& state) {
  ShaftGrid shaft;
  const float xr[2] = {-1, kSize + 1}, yr[2] = {-1, kSize + 1}, zr[2] = {-30, 30};
  shaft.grid.Init(xr, yr, static_cast<float>(kTolerance * 0.7142857264499277), zr, false);
  shaft.chordTolerance = kTolerance * 0.30000001192092896;
  shaft.columns = {0, shaft.grid.columns};
  shaft.rows = {0, shaft.grid.rows};
  const auto segments = RasterSegments();
  for (auto _ : state) {
    shaft.Hold();
    ShaftGridMarker marker(&shaft, &shaft);
    for (const auto& [a, b] : segments) marker.AddSegment(a, b);
    benchmark::DoNotOptimize(shaft.TileCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(segments.size()));
}

// Raster passes of the marking benchmark riding on the terrain, marked as finishing marks them; then one shaft
// drop per marked cell, the shaft between radius 6 and 25 in slices of 1.
class CShaftDrops {
public:
  CShaftDrops()
      : terrain_(machining_base_bench::Terrain()),
        eva_(terrain_.Database(),
             terrain_.MachiningPlan(
                 5124, machining_base_bench::ToolValues({{ParameterId::ShaftProfileEnable, u"true"},
                                                         {ParameterId::ShaftProfileTolerance, u"1.0"},
                                                         {ParameterId::ShaftProfileSliceHeight, u"1"},
                                                         {ParameterId::ShaftProfileMinShaftRadius, u"6"},
                                                         {ParameterId::ShaftProfileMaxShaftRadius, u"25"},
                                                         {ParameterId::PassesExtension, u"0"}})),
             nullptr) {
    eva_.BuildMachiningBoxSet(terrain_.boundaryBox, 0.0f, silent_);
    eva_.HoldShaftGridCells();
    // Every tenth pass (50 mm apart) keeps a run within seconds; each drop costs the same wherever it stands.
    for (const auto& [a, b] : RasterSegments())
      if (std::fmod(a.y, 50.0f) == 0.0f) eva_.shaftGridMarker.AddSegment(a, b);
    eva_.shaftGrid.ForEachMarked([this](std::int32_t, std::int32_t, const ShaftGridCell&) { ++marked_; });
  }
  void Reset() { eva_.shaftDropper.emplace(6.0, 1.0, 25.0, 0.0); }
  void Drop() { eva_.ComputeShaftProfile(silent_); }
  std::int64_t Marked() const { return marked_; }
  int Slices() const { return eva_.shaftDropper->SliceCount(); }

private:
  machining_base_bench::TerrainPlans& terrain_;
  CProgressScope silent_ = CProgressScope::ConstructSilent();
  machining_base_bench::BenchMachiningPlan eva_;
  std::int64_t marked_ = 0;
};

void BM_ShaftProfileDrops(benchmark::State& state) {
  CShaftDrops drops;
  for (auto _ : state) {
    state.PauseTiming();
    drops.Reset();
    state.ResumeTiming();
    drops.Drop();
  }
  state.SetItemsProcessed(state.iterations() * drops.Marked());
  state.counters["drops"] = static_cast<double>(drops.Marked());
  state.counters["slices"] = drops.Slices();
}

// A run that never stops: every look at it goes the whole way, as in a plan that is not stopped.
class CRunningStatus : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  void SetPercent(int, bool) noexcept override {}
};

void BM_ShaftProfileDropsStopPollCost(benchmark::State& state) {
  CShaftDrops drops;
  CRunningStatus running;
  CompareWithPeer(
      state,
      [&] {
        const CStopPollScope run(&running);
        drops.Reset();
        drops.Drop();
      },
      [&] {
        drops.Reset();
        drops.Drop();
      });
  state.SetItemsProcessed(state.iterations() * drops.Marked());
}

}  // namespace

BENCHMARK(BM_ShaftGridMarking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaftProfileDrops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaftProfileDropsStopPollCost)->Unit(benchmark::kMillisecond)->UseManualTime();
