// Pass segments rasterised into the shaft grid over a 500 x 500 mm boundary at tolerance 1.0 (cells 1 / 1.4 mm),
// per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Plans/MachiningBaseEvaluators.h"

namespace {

constexpr float kSize = 500.0f;
constexpr double kTolerance = 1.0;

// Raster passes 5 mm apart across the terrain, as segments of 2 mm riding on its surface.
std::vector<std::pair<CVector3f, CVector3f>> RasterSegments() {
  std::vector<std::pair<CVector3f, CVector3f>> out;
  const auto z = [](float x, float y) { return static_cast<float>(20 * std::sin(x * 0.02) * std::cos(y * 0.015) + 3); };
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

}  // namespace

BENCHMARK(BM_ShaftGridMarking)->Unit(benchmark::kMillisecond);
