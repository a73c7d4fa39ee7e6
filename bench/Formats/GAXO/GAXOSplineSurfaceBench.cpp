// Points and normals of a toolkit B-spline surface with knots (degree 3 x 3, 20 x 20 poles, rational), 10^6
// evaluations per run, beside Open CASCADE's Geom_BSplineSurface built from the same control data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "bench/PeerComparison.h"
#include "bench/ReaderBench.h"

#ifdef MILLROOK_HAVE_OCCT
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#endif

namespace {

constexpr int kPoles = 20;
constexpr int kDegree = 3;
constexpr int kSide = 1000;  // kSide x kSide evaluations

// Pole and Weight feed both the toolkit's surface and the peer's, so a change here keeps the two
// shapes alike.
CVector3d Pole(int i, int j) { return {5.0 * i, 5.0 * j, 8 * std::sin(i * 0.4) * std::cos(j * 0.3)}; }
// The weights cycle through 1.0, 1.25 and 1.5, so they do not cancel out and the surface stays
// truly rational.
double Weight(int i, int j) { return 1.0 + 0.25 * ((i + 2 * j) % 3); }

// Clamped knots 0 .. 17 with end multiplicity 4.
GAXOKnots Knots() {
  GAXOKnots knots;
  for (int k = 0; k <= kPoles - kDegree; ++k) {
    knots.values.push_back(k);
    // The 16 inner knots count once and the two end knots four times: 16 + 8 = 24, which equals
    // poles + degree + 1 as a B-spline requires.
    knots.multiplicities.push_back(k == 0 || k == kPoles - kDegree ? kDegree + 1 : 1);
  }
  knots.count = static_cast<std::int32_t>(knots.values.size());
  return knots;
}

// Stores the surface as a database entity, builds an evaluator from its key, and times a grid of
// points and unit normals. Where Open CASCADE is available, the same grid is run on its surface
// for comparison.
void EvaluatePointsAndNormals(benchmark::State& state) {
  RegisterGAXOGeometryClasses();
  auto db = MakeQuietBenchDatabase();
  CThreadDatabaseScope scope(db.get());
  CEntityKey key = db->NewKey();
  if (!db->CreateEntity(CGAXORationalBSplineSurfaceWithKnots::kTypeNumber, key)) state.SkipWithError("no entity");
  {
    // The write pointer lives only in this block, so write access has ended before the evaluator
    // is created from the entity.
    CTypedDtbObjectPtrW<CGAXORationalBSplineSurfaceWithKnots> s(db.get(), key, true);
    s->uDegree = s->vDegree = kDegree;
    s->uCount = s->vCount = kPoles;
    // Twenty empty rows, copied to y, z and the weights; the loop then appends one value per j, so
    // rows follow u and columns follow v.
    s->x.assign(kPoles, {});
    s->y = s->z = s->weights = s->x;
    for (int i = 0; i < kPoles; ++i)
      for (int j = 0; j < kPoles; ++j) {
        const CVector3d p = Pole(i, j);
        const auto row = static_cast<std::size_t>(i);
        s->x[row].push_back(p.x);
        s->y[row].push_back(p.y);
        s->z[row].push_back(p.z);
        s->weights[row].push_back(Weight(i, j));
      }
    s->knots.u = s->knots.v = Knots();
  }
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<EvaSurface> surface;
  surface.Assign(CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
  // The knots run from 0 to 17, so the grid covers the whole range, both ends included: i = 999
  // gives exactly u = 17.
  const double span = kPoles - kDegree;
  // Both sides add their results here, and the sum is handed to DoNotOptimize at the end, so the
  // compiler cannot drop the evaluations.
  double sink = 0;
  const auto ours = [&] {
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        const double u = span * i / (kSide - 1), v = span * j / (kSide - 1);
        const CVector3d p = surface->Evaluate(u, v);
        const CVector3d n = surface->NormalAt(u, v);
        sink += p.z + n.z;
      }
  };
#ifdef MILLROOK_HAVE_OCCT
  // These arrays are declared with bounds from 1, hence the i + 1 and j + 1 when they are filled
  // from zero-based data.
  TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
  TColStd_Array2OfReal weights(1, kPoles, 1, kPoles);
  for (int i = 0; i < kPoles; ++i)
    for (int j = 0; j < kPoles; ++j) {
      const CVector3d p = Pole(i, j);
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      weights(i + 1, j + 1) = Weight(i, j);
    }
  const GAXOKnots k = Knots();
  TColStd_Array1OfReal knots(1, k.count);
  TColStd_Array1OfInteger mults(1, k.count);
  for (int i = 0; i < k.count; ++i) {
    knots(i + 1) = k.values[static_cast<std::size_t>(i)];
    mults(i + 1) = k.multiplicities[static_cast<std::size_t>(i)];
  }
  const Handle(Geom_BSplineSurface) peer =
      new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, kDegree, kDegree);
  const auto theirs = [&] {
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        const double u = span * i / (kSide - 1), v = span * j / (kSide - 1);
        gp_Pnt p;
        gp_Vec du, dv;
        // One D1 call gives the point and both derivatives, and the normal is their cross product
        // scaled to unit length. A zero cross product adds 0 instead of dividing by zero.
        peer->D1(u, v, p, du, dv);
        const gp_Vec n = du.Crossed(dv);
        const double length = n.Magnitude();
        sink += p.Z() + (length > 0 ? n.Z() / length : 0.0);
      }
  };
  CompareWithPeer(state, ours, theirs);
#else
  for (auto _ : state) ours();
#endif
  benchmark::DoNotOptimize(sink);
  // A plain count of 1,000,000 for one pass over the grid, not a rate.
  state.counters["evaluations"] = static_cast<double>(kSide) * kSide;
}

}  // namespace

#ifdef MILLROOK_HAVE_OCCT
// Manual time takes the durations reported from inside the comparison, so the peer's work need not
// count as ours. One pass is a million evaluations, so four iterations are fixed.
BENCHMARK(EvaluatePointsAndNormals)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
#else
// Without the peer the loop is timed by the benchmark library itself, so manual time is not set.
BENCHMARK(EvaluatePointsAndNormals)->Unit(benchmark::kMillisecond)->Iterations(4);
#endif
