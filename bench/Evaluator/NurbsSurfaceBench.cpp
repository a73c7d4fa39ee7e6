/*
 * Measures evaluating a rational NURBS surface at 10,000 parameter pairs, taking the point and
 * both first derivatives at each. The surface and the pairs are prepared before the timed loop, so
 * neither adds to the result. Two benchmarks share that loop and differ only in the order of the
 * pairs: a regular grid or random positions.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "Evaluator/Nurbs/NurbsSurface.h"

namespace {

// A degree-3 rational surface of 20 x 20 control points (17 x 17 spans) with uneven weights.
CNurbsSurface MakeSurface() {
  // K is the highest control point index, not the count, hence the K + 1 sizes below; N = 19 - 3 +
  // 1 = 17.
  const int K = 19, M = 3, N = K - M + 1;
  std::vector<std::vector<double>> x(K + 1), y(K + 1), z(K + 1), w(K + 1);
  for (int i = 0; i <= K; ++i)
    for (int j = 0; j <= K; ++j) {
      x[i].push_back(i * 5.0);
      y[i].push_back(j * 5.0);
      z[i].push_back(3.0 * std::sin(i * 0.7) * std::cos(j * 0.4));
      // The remainder runs from 0 to 4, giving weights from 1.0 to 1.4.
      w[i].push_back(1.0 + 0.1 * ((i * 7 + j * 3) % 5));
    }
  CNurbsSurface surface;
  surface.SetSizes(K, M, N, K, M, N);
  surface.SetControlPointGrid(x, y, z);
  surface.SetKnots(MakeClampedUniformKnots(M, N), MakeClampedUniformKnots(M, N));
  surface.SetWeightGrid(false, w);
  surface.SetFullParameterRanges();
  return surface;
}

// In grid order v changes fastest, and 100 samples over 17 spans put about six neighbours in one
// span; random order mostly jumps between spans. The fixed seed repeats the same pairs in every
// run.
void PointsWithDerivatives(benchmark::State& state, bool random) {
  CNurbsSurface surface = MakeSurface();
  const CInterval u = surface.URange(), v = surface.VRange();
  std::vector<std::pair<double, double>> params;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> fu(u.lo, u.hi), fv(v.lo, v.hi);
  const int side = 100;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      params.emplace_back(random ? fu(rng) : u.lo + (u.hi - u.lo) * i / (side - 1),
                          random ? fv(rng) : v.lo + (v.hi - v.lo) * j / (side - 1));
  for (auto _ : state) {
    for (const auto& [a, b] : params) {
      benchmark::DoNotOptimize(surface.Evaluate(a, b));
      benchmark::DoNotOptimize(surface.DerivativeU(a, b));
      benchmark::DoNotOptimize(surface.DerivativeV(a, b));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(params.size()));
}

void BM_NurbsSurfaceSequential(benchmark::State& state) { PointsWithDerivatives(state, false); }
void BM_NurbsSurfaceRandom(benchmark::State& state) { PointsWithDerivatives(state, true); }

}  // namespace

BENCHMARK(BM_NurbsSurfaceSequential);
BENCHMARK(BM_NurbsSurfaceRandom);
