// Tool box queries over 10^5 and 10^6 segments and arcs, through the grid and by the full traversal:
// queries per second and elements visited per query; and the grid's count and fill in elements per second.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxDropQuery.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "tests/Machining/ToolBoxFixtures.h"

namespace {

using toolbox_test::RawPaths;

// Chains of ten pieces about 2 long, every fourth a level arc, spread so that the density stays the same.
void FillChains(RawPaths& paths, std::int64_t elements, double side) {
  // The fixed seed gives the same geometry on every run.
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> where(0.0, side), turn(-1.0, 1.0);
  // The inner loop also checks the total, so the last chain may be shorter than ten pieces and the
  // count comes out exact.
  for (std::int64_t made = 0; made < elements;) {
    std::vector<CGridVal> words;
    double x = where(rng), y = where(rng), z = turn(rng), heading = turn(rng) * 3.2;
    words.push_back(GridVal::Make(paths.Point(x, y, z)));
    for (int i = 0; i < 10 && made < elements; ++i, ++made) {
      heading += turn(rng) * 0.6;
      // In a full chain, pieces 3 and 7 are arcs. An arc adds two words, its centre and then its
      // end, and a straight piece adds one.
      if (i % 4 == 3) {
        // The centre lies 2 to the left of the heading (1.57 is about a quarter turn), so the arc
        // leaves along the heading. From (0, 0) with heading 0 the centre is about (0, 2), and one
        // radian further the arc ends near (1.68, 0.92). The heading itself is not advanced by the
        // arc.
        const double cx = x + std::cos(heading + 1.57) * 2, cy = y + std::sin(heading + 1.57) * 2;
        words.push_back(GridVal::Make(paths.Point(cx, cy, z), 5));
        const double a = std::atan2(y - cy, x - cx) + 1.0;
        x = cx + 2 * std::cos(a);
        y = cy + 2 * std::sin(a);
      } else {
        x += 2 * std::cos(heading);
        y += 2 * std::sin(heading);
        z += turn(rng) * 0.1;
      }
      words.push_back(GridVal::Make(paths.Point(x, y, z)));
    }
    paths.Add(words);
  }
}

// Both sets come from the same paths, so a grid run and a full run differ only in the boxes built
// on `grid`.
struct BenchSet {
  RawPaths paths;
  std::unique_ptr<ToolBoxSetRaw> full, grid;
  double side = 0.0;
};

// Builds the sets for a size on first use and keeps them for later benchmarks of that size. The
// map holds pointers, so a returned reference stays valid when other sizes are added.
BenchSet& SetOf(std::int64_t elements) {
  static std::map<std::int64_t, std::unique_ptr<BenchSet>> sets;
  auto& slot = sets[elements];
  if (!slot) {
    slot = std::make_unique<BenchSet>();
    // The area grows with the count, 4 square units per element: 100,000 elements get a side of
    // about 632.
    slot->side = std::sqrt(static_cast<double>(elements)) * 2.0;
    FillChains(slot->paths, elements, slot->side);
    slot->full = slot->paths.MakeSet(true, false, true);
    slot->grid = slot->paths.MakeSet(true, false, true);
    slot->grid->BuildBoxes(nullptr, true, -1.0f, 0.0f);
  }
  return *slot;
}

// Adds a call counter to a visitor and passes each element on unchanged. It counts calls, so an
// element handed over twice counts twice.
template <class V>
struct Counting : V {
  using V::V;
  std::int64_t visits = 0;
  void AddSegment(const CVector3f& a, const CVector3f& b, bool c, int t) {
    ++visits;
    V::AddSegment(a, b, c, t);
  }
  void AddArc(bool cw, const CVector3f& s, const CVector3f& c, const CVector3f& e, bool f, int t) {
    ++visits;
    V::AddArc(cw, s, c, e, f, t);
  }
};

// Runs one query per iteration at random points; `useGrid` picks the set.
template <class Query>
void Measure(benchmark::State& state, bool useGrid, Query query) {
  // Fetched before the timed loop, so building the sets is not measured.
  BenchSet& set = SetOf(state.range(0));
  ToolBoxSetRaw* target = useGrid ? set.grid.get() : set.full.get();
  // The same seed gives grid and full runs the same sequence of points, though the faster one may
  // get further along it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> where(0.0, set.side);
  std::int64_t visits = 0, queries = 0;
  for (auto _ : state) {
    // The random draws are inside the timed loop and add the same small cost to both variants.
    visits += query(*target, CVector2d(where(rng), where(rng)));
    ++queries;
  }
  state.SetItemsProcessed(queries);
  state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
  state.counters["visited_per_query"] = static_cast<double>(visits) / static_cast<double>(std::max<std::int64_t>(queries, 1));
}

std::int64_t Drop(ToolBoxSetRaw& set, const CVector2d& q) {
  static const CCutterShape ball(3.0, 3.0);
  CToolBoxDropQuery query(q, 100.0, &ball, 0.01);
  QueryToolBoxSetNearTool(query, set);
  benchmark::DoNotOptimize(query.bestHeight);
  // The drop query keeps its own count, so this figure is the segments it dropped on, not visitor
  // calls as in the other queries.
  return query.segmentsDropped;
}

std::int64_t Nearest(ToolBoxSetRaw& set, const CVector2d& q) {
  Counting<CPointDistanceVisitor2d> visitor(q, 10.0, 1, -1);
  TraverseToolBoxCells(visitor, &set, -1);
  benchmark::DoNotOptimize(visitor.best.distance);
  return visitor.visits;
}

std::int64_t Signed(ToolBoxSetRaw& set, const CVector2d& q) {
  // The ray top is worked out anew for each query, so its cost is part of the measured time.
  Counting<CSignedDistanceVisitor> visitor(q, 1.0, SignedDistanceRayTop(set));
  TraverseToolBoxCells(visitor, &set, -1);
  benchmark::DoNotOptimize(visitor.crossings);
  return visitor.visits;
}

std::int64_t AlongSegment(ToolBoxSetRaw& set, const CVector2d& q) {
  IntervalList intervals = MakeIntervalList();
  HitList hits = MakeHitList();
  // The segment is about 10.4 long and can run past the side of the filled square when q lies near
  // its edge.
  Counting<CAlongSegmentVisitor> visitor(&intervals, &hits, q, q + CVector2d(10.0, 3.0), 1.0, nullptr);
  TraverseToolBoxCells(visitor, &set, -1);
  benchmark::DoNotOptimize(intervals.data());
  return visitor.visits;
}

// These wrappers fix the set and the query, because BENCHMARK needs a function that takes only the
// state.
void BM_DropGrid(benchmark::State& s) { Measure(s, true, Drop); }
void BM_DropFull(benchmark::State& s) { Measure(s, false, Drop); }
void BM_NearestGrid(benchmark::State& s) { Measure(s, true, Nearest); }
void BM_NearestFull(benchmark::State& s) { Measure(s, false, Nearest); }
void BM_SignedGrid(benchmark::State& s) { Measure(s, true, Signed); }
void BM_SignedFull(benchmark::State& s) { Measure(s, false, Signed); }
void BM_AlongSegmentGrid(benchmark::State& s) { Measure(s, true, AlongSegment); }
void BM_AlongSegmentFull(benchmark::State& s) { Measure(s, false, AlongSegment); }

// The grid's count and fill over a fresh set each time.
void BM_GridCountAndFill(benchmark::State& state) {
  BenchSet& set = SetOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // A new set is needed each time because BuildBoxes leaves its result in the set. Making it is
    // kept out of the timing, but its destruction at the end of the loop body is timed.
    auto fresh = set.paths.MakeSet(true, false, true);
    state.ResumeTiming();
    fresh->BuildBoxes(nullptr, true, -1.0f, 0.0f);
    benchmark::DoNotOptimize(fresh->segments.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Whichever benchmark first uses a size builds its sets, and the others share them.
BENCHMARK(BM_DropGrid)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_DropFull)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_NearestGrid)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_NearestFull)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SignedGrid)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SignedFull)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AlongSegmentGrid)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AlongSegmentFull)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_GridCountAndFill)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
