// Pass segments rasterised into the shaft grid over a 500 x 500 mm boundary at tolerance 1.0 (cells 1 / 1.4 mm),
// per second; and the shaft profile's drops per second, one per marked cell, over a terrain of that size.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MachiningBaseBenchModel.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"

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
  const auto segments = RasterSegments();
  for (auto _ : state) {
    shaft.cells.assign(static_cast<std::size_t>(shaft.grid.cellCount), ShaftGridCell{});
    ShaftGridMarker marker(&shaft, &shaft);
    for (const auto& [a, b] : segments) marker.AddSegment(a, b);
    benchmark::DoNotOptimize(shaft.cells.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(segments.size()));
}

// Raster passes of the marking benchmark riding on the terrain, marked as finishing marks them; then one shaft
// drop per marked cell, the shaft between radius 6 and 25 in slices of 1.
void BM_ShaftProfileDrops(benchmark::State& state) {
  using namespace machining_base_bench;
  TerrainPlans& terrain = Terrain();
  const CEntityKey plan = terrain.MachiningPlan(
      5124, ToolValues({{ParameterId::ShaftProfileEnable, u"true"}, {ParameterId::ShaftProfileTolerance, u"1.0"},
                        {ParameterId::ShaftProfileSliceHeight, u"1"}, {ParameterId::ShaftProfileMinShaftRadius, u"6"},
                        {ParameterId::ShaftProfileMaxShaftRadius, u"25"}, {ParameterId::PassesExtension, u"0"}}));
  BenchMachiningPlan eva(terrain.Database(), plan, nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildMachiningBoxSet(terrain.boundaryBox, 0.0f, silent);
  // Every tenth pass (50 mm apart) keeps a run within seconds; each drop costs the same wherever it stands.
  for (const auto& [a, b] : RasterSegments())
    if (std::fmod(a.y, 50.0f) == 0.0f) eva.shaftGridMarker.AddSegment(a, b);
  std::int64_t marked = 0;
  for (const ShaftGridCell& cell : eva.shaftGrid.cells) marked += cell.marked ? 1 : 0;
  for (auto _ : state) {
    state.PauseTiming();
    eva.shaftDropper.emplace(6.0, 1.0, 25.0, 0.0);
    state.ResumeTiming();
    eva.ComputeShaftProfile(silent);
  }
  state.SetItemsProcessed(state.iterations() * marked);
  state.counters["drops"] = static_cast<double>(marked);
  state.counters["slices"] = eva.shaftDropper->SliceCount();
}

}  // namespace

BENCHMARK(BM_ShaftGridMarking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaftProfileDrops)->Unit(benchmark::kMillisecond);
