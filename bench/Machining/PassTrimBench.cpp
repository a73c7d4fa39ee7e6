// Boundary trim throughput: pass moves per second cut against boundaries of 10^3 to 10^5 segments, through the
// boundaries' grid and over every segment.

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Passes/PassTrim.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

// Times the trimming of one raster pass of 10,000 moves against one wavy closed boundary. Boundary
// and Pass each hold a point store and a polyline whose words index into it. The trim reads them
// through views and cursors, so both objects are built before the timed loop and outlive it. Each
// iteration opens a new iterator on the same geometry and collects the kept spans again.
constexpr double kPi = 3.14159265358979323846;

// A wavy circle of radius about 40 about the origin, as one closed chain.
struct Boundary {
  // Members are destroyed in reverse order, so the set goes before the cursors, polyline and store
  // it was built from.
  MsArray store;
  GridC polyline{25};
  std::vector<CGridCCursor> cursors;
  std::unique_ptr<ToolBoxSetRaw> set;

  Boundary(int segments, bool withGrid) {
    for (int i = 0; i < segments; ++i) {
      // The radius swings between 38 and 42 in 37 waves.
      const double a = 2 * kPi * i / segments, r = 40 + 2 * std::sin(a * 37);
      store.Append(CVector3f(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.0f));
      polyline.Append(GridVal::Make(i));
    }
    // Closes the chain by repeating index 0: 1000 segments need 1000 points but 1001 words.
    polyline.Append(GridVal::Make(0));
    cursors.emplace_back(polyline.View());
    set = std::make_unique<ToolBoxSetRaw>(store.View(), std::span<CGridCCursor>(cursors), -1.0, true, false, true);
    if (withGrid) set->BuildBoxes(nullptr, true, -1.0f, 0.0f);
  }
};

// A raster of lines across the boundary, 0.1 long each.
struct Pass {
  MsArray store;
  GridC polyline{25};

  explicit Pass(int moves) {
    for (int i = 0; i <= moves; ++i) {
      // The integer division i / 1000 picks the row. With 10,000 moves the rows are 90 / 11, about
      // 8.18, apart.
      const double x = -50 + 100.0 * (i % 1000) / 1000, y = -45 + 90.0 * (i / 1000) / (moves / 1000 + 1);
      store.Append(CVector3f(static_cast<float>(x), static_cast<float>(y), 0.0f));
      // The word with 4 starts a new row, where x jumps from 49.9 back to -50.
      polyline.Append(GridVal::Make(i, 0, i % 1000 == 0 && i > 0 ? 4 : 0));
    }
  }
};

void BoundaryTrimMoves(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  const bool withGrid = state.range(1) != 0;
  const int moves = 10000;
  const Boundary boundary(segments, withGrid);
  const Pass pass(moves);
  const CGridCView view = pass.polyline.View();
  CGridCCursor cursor(view);
  const CToolpathFragEnd start(1, ToVector3d(pass.store.Get(0)), FragEndKind::Opens);
  // Point number `moves` exists because Pass stores moves + 1 points.
  const CToolpathFragEnd end(moves, ToVector3d(pass.store.Get(moves)), FragEndKind::Closes);
  std::vector<KeptSpan> spans;
  for (auto _ : state) {
    ToolpathMoveIterator it;
    it.OpenOnGeometry(pass.store.View(), view, 0, start, end, false);
    // Clearing keeps the vector's capacity, so later iterations seldom pay for allocation.
    spans.clear();
    TrimPassToBoundaries(it, boundary.set.get(), CQuaternion(), 0.01, 0.0, spans, false, {});
    benchmark::DoNotOptimize(spans.size());
  }
  state.counters["spans"] = static_cast<double>(spans.size());
  state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BoundaryTrimMoves)
    ->ArgsProduct({{1000, 10000, 100000}, {1}})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
