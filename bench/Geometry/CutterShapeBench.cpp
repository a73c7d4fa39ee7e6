// Height of the cutter's underside at a squared distance: asked once for every element a drop examines.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

namespace {

constexpr int kCount = 4096;

CCutterShape ShapeOf(int which) {
  switch (which) {
    case 0: return CCutterShape(3, 3);  // ball
    case 1: return CCutterShape(3, 0);  // flat
    case 2: return CCutterShape(3, 1);  // corner-radiused
    default: {
      // A tapered tool with a shank: an eight-point table.
      const std::vector<CutterProfileSegment> outline = {
          {{3, 1}, {3.5, 6}}, {{3.5, 6}, {4, 12}}, {{4, 12}, {4, 20}}, {{4, 20}, {6, 22}}, {{6, 22}, {6, 40}}};
      return CCutterShape::ConstructWithProfile(3, 1, outline, 2, 0);
    }
  }
}

// Squared distances spread over the cutter and a little beyond, so every branch is taken.
std::vector<double> Distances(double reach) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> r(0, reach * 1.2);
  std::vector<double> d2(kCount);
  for (double& v : d2) {
    const double x = r(random);
    v = x * x;
  }
  return d2;
}

void BM_HeightAtRadiusSquared(benchmark::State& state) {
  const CCutterShape shape = ShapeOf(static_cast<int>(state.range(0)));
  const std::vector<double> d2 = Distances(shape.profileTable.back().x);
  for (auto _ : state) {
    double sum = 0;
    for (const double v : d2) sum += shape.HeightAtRadiusSquared(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["per_call"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) == 0 ? "ball" : state.range(0) == 1 ? "flat" : state.range(0) == 2 ? "bull" : "tapered");
}
BENCHMARK(BM_HeightAtRadiusSquared)->DenseRange(0, 3);

}  // namespace
