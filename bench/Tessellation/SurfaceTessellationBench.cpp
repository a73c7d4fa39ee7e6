// Net and untrimmed grid tessellation of spline surfaces at 0.01 mm: a rational bicubic patch whose rows are
// quarter circles and a 20 x 20-span bicubic freeform, in triangles per second and surface evaluations per
// triangle. (No peer runs here: Open CASCADE is not part of the build.)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/NurbsSurface.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Tessellation/TessellationClasses.h"

namespace {

class BenchSpline : public EvaSurface {
public:
  explicit BenchSpline(CNurbsSurface spline)
      : EvaSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0, CEntityKey()), spline_(std::move(spline)) {
    SetParameterRanges(spline_.URange(), spline_.VRange());
  }
  int GetUBreakPoints(std::vector<double>& b) override { return spline_.GetUBreakPoints(b); }
  int GetVBreakPoints(std::vector<double>& b) override { return spline_.GetVBreakPoints(b); }
  CVector3d Evaluate(double u, double v) override {
    ++evaluations;
    return spline_.Evaluate(u, v);
  }
  CVector3d DerivativeU(double u, double v) override { return spline_.DerivativeU(u, v); }
  CVector3d DerivativeV(double u, double v) override { return spline_.DerivativeV(u, v); }
  long evaluations = 0;

private:
  CNurbsSurface spline_;
};

// (ku + 1) x (kv + 1) control points from the function, degree 3, uniform knots.
CNurbsSurface Spline(int ku, int kv, const std::function<CVector3d(int, int)>& point,
                     const std::function<double(int, int)>& weight, bool bezier) {
  CNurbsSurface s;
  const int nu = bezier ? 1 : ku - 2, nv = bezier ? 1 : kv - 2;
  s.SetSizes(ku, 3, nu, kv, 3, nv);
  std::vector<std::vector<double>> x(ku + 1), y(ku + 1), z(ku + 1), w(ku + 1);
  for (int i = 0; i <= ku; ++i)
    for (int j = 0; j <= kv; ++j) {
      const CVector3d p = point(i, j);
      x[i].push_back(p.x), y[i].push_back(p.y), z[i].push_back(p.z), w[i].push_back(weight(i, j));
    }
  s.SetControlPointGrid(x, y, z);
  if (bezier) {
    const std::vector<double> k{0, 0, 0, 0, 1, 1, 1, 1};
    s.SetKnots(CKnotVector(k, -3), CKnotVector(k, -3));
  } else {
    s.SetUniformKnots();
  }
  s.SetWeightGrid(false, w);
  s.SetFullParameterRanges();
  return s;
}

std::unique_ptr<BenchSpline> ArcPatch() {
  const double w = std::sqrt(0.5), w1 = (1 + 2 * w) / 3, r = 10;
  const CVector3d P0(r, 0, 0), P1(r, r, 0), P2(0, r, 0);
  const CVector3d row[4] = {P0, (P0 + P1 * (2 * w)) / (3 * w1), (P1 * (2 * w) + P2) / (3 * w1), P2};
  const double weights[4] = {1, w1, w1, 1};
  return std::make_unique<BenchSpline>(Spline(
      3, 3, [&](int i, int j) { return CVector3d(row[i].x, row[i].y, 10.0 * j / 3); },
      [&](int i, int) { return weights[i]; }, true));
}

std::unique_ptr<BenchSpline> Freeform() {
  return std::make_unique<BenchSpline>(Spline(
      22, 22, [](int i, int j) { return CVector3d(5.0 * i, 5.0 * j, 8 * std::sin(0.7 * i) * std::cos(0.5 * j)); },
      [](int, int) { return 1.0; }, false));
}

void TessellateSurface(benchmark::State& state, std::unique_ptr<BenchSpline> (*make)()) {
  RegisterTessellationEntityClasses();
  const double tolerance = 0.01;
  CTessTolerances tolerances;
  tolerances.Set(tolerance, -1, 0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
  CSimpleNetSettings net;
  net.minParameterStep = 1e-7;
  net.maxNodesPerPatch = 100000;
  CTrimSurfaceSettings grid;
  grid.tolerance = tolerance;
  grid.maxInsertions = 100000;
  long triangles = 0, evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    auto database = std::make_unique<CEntityDatabase>(options);
    auto surface = make();
    state.ResumeTiming();
    const CEntityKey netKey = CreateSimpleNet(database.get(), *surface, tolerances, net);
    const CEntityKey key = CreateUntrimmedSurfaceTessellation(database.get(), *surface, netKey, grid);
    state.PauseTiming();
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(database.get(), key, true);
    for (const CTessGridPatch& patch : s->patches) triangles += 2L * (patch.nu - 1) * (patch.nv - 1);
    evaluations += surface->evaluations;
    s = CTypedDtbObjectPtrR<CTessUntrimmedSurface>();
    database.reset();
    state.ResumeTiming();
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
  state.counters["evaluations/triangle"] = triangles ? static_cast<double>(evaluations) / triangles : 0.0;
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
}

void BM_SurfaceTessellationArcPatch(benchmark::State& state) { TessellateSurface(state, ArcPatch); }
void BM_SurfaceTessellationFreeform(benchmark::State& state) { TessellateSurface(state, Freeform); }

}  // namespace

BENCHMARK(BM_SurfaceTessellationArcPatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceTessellationFreeform)->Unit(benchmark::kMillisecond);
