// The morphed passes: the seam search between two closed rings of 10^2 and 10^3 vertices (concentric
// polygons, the outer turned by half a vertex step), split into scoring every candidate pair and the whole
// search with its crossing test and choice; and the passes morphed over a chain of twenty patches between two
// wavy parallel boundaries, as points laid out per second (no trimming).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Plans/Passes/MorphedPassesMorph.h"
#include "Plans/Passes/MorphedPassesSeam.h"
#include "tests/Plans/MorphDriveFixture.h"

namespace {

using morph_test::Drives;

std::vector<CVector2d> Polygon(double r, int n, double turn) {
  std::vector<CVector2d> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * (i + turn) / n;
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return points;
}

Drives Rings(int n) {
  Drives d;
  d.Ring(Polygon(10, n, 0.0), morph_test::kParallel).Ring(Polygon(20, n, 0.5), morph_test::kParallel);
  return d;
}

void BM_MorphSeamCandidates(benchmark::State& state) {
  const Drives d = Rings(static_cast<int>(state.range(0)));
  const std::vector<MorphBoundary> b = d.Boundaries();
  std::size_t candidates = 0;
  for (auto _ : state) {
    const std::vector<MorphScoredSeam> scored = ScoreSeamCandidates(b[0], b[1]);
    candidates = scored.size();
    benchmark::DoNotOptimize(scored.data());
  }
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(candidates), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MorphSeamCandidates)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MorphSeamSearch(benchmark::State& state) {
  const Drives d = Rings(static_cast<int>(state.range(0)));
  const std::vector<MorphBoundary> b = d.Boundaries();
  for (auto _ : state) benchmark::DoNotOptimize(FindRingSeam(b[0], b[1]));
}
BENCHMARK(BM_MorphSeamSearch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Twenty 10 x 10 patches in a row between a bottom and a top boundary that wave by 1 mm, sampled every 0.5 mm.
Drives PatchChain() {
  Drives d;
  const auto wave = [](double x, double base) { return CVector2d{x, base + std::sin(x * 0.3)}; };
  std::vector<CVector2d> bottom, top;
  for (int i = 0; i <= 400; ++i) {
    bottom.push_back(wave(0.5 * i, 0.0));
    top.push_back(wave(0.5 * i, 10.0));
  }
  d.Open(bottom, morph_test::kParallel).Open(top, morph_test::kParallel);
  for (int k = 0; k <= 20; ++k)
    d.Open({bottom[static_cast<std::size_t>(20 * k)], top[static_cast<std::size_t>(20 * k)]}, morph_test::kPerpendicular);
  return d;
}

void BM_MorphPassesOverAChainOfPatches(benchmark::State& state) {
  const Drives d = PatchChain();
  const std::vector<MorphBoundary> boundaries = d.Boundaries();
  MorphPassSettings settings;
  settings.stepover = 0.1;
  settings.spiralLinearisationTolerance = 0.01;
  std::size_t points = 0, passes = 0;
  for (auto _ : state) {
    MorphGraph graph;
    graph.BuildBoundaryGraph(boundaries);
    graph.FindPatches(boundaries);
    std::vector<MorphChain> chains = BuildChains(graph, settings);
    GridLineStore store;
    std::vector<MorphPassRecord> records;
    MorphPassMaker maker(graph, boundaries, store, [](GridLineStore&) { return true; }, records);
    for (const MorphComponent& component : GroupChains(chains))
      for (int chain : component.order) maker.GeneratePasses(chains, chain);
    CollectNeighbourLists(records, chains);
    points = static_cast<std::size_t>(store.points.Count());
    passes = records.size();
    if (chains.size() != 1) state.SkipWithError("the patches did not form one chain");
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["points"] = static_cast<double>(points);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MorphPassesOverAChainOfPatches)->Unit(benchmark::kMillisecond);

}  // namespace
