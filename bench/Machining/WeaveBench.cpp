// The weave: filling a generated terrain at one level (triangles/s, exact contacts/s and the share of fibre
// visits rejected before any exact contact, at 10^3 and 10^4 fibres per family, 10^5 and 10^6 triangles), and the
// repair with closed profiles over about 1.2 x 10^5, 8.2 x 10^5 and 10^6 interval ends (600, 6000 and 7510
// discs; the ends counter gives each point's exact count), on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"

namespace {

// Lays two families of fibres over a square of this side and times two kinds of work on them.
// WeaveFill passes a generated terrain to the weave triangle by triangle; the two repair
// benchmarks start from Discs, which computes its intervals directly as chords of circles and
// needs no mesh. Layout makes the fibres for both. Fixed random seeds repeat the same input, and
// the repair benchmarks copy the prepared weave in each iteration, so that each starts from the
// same state.
constexpr float kSize = 1000.0f;

// An n x n height field over [0, kSize]^2 cut into 2 n^2 triangles: rolling hills with noise.
const std::vector<std::array<CVector3f, 3>>& Terrain(int triangles) {
  // One mesh is kept, for the size asked last. A call for another size refills the same vector, so
  // a reference from an earlier call then shows the new terrain.
  static std::vector<std::array<CVector3f, 3>> mesh;
  static int made = 0;
  if (made == triangles) return mesh;
  made = triangles;
  mesh.clear();
  // Rounded down to whole cells: 100000 gives n = 223 and 99458 triangles, 1000000 gives n = 707
  // and 999698. The triangle rate therefore uses mesh.size(), not the argument.
  const int n = static_cast<int>(std::sqrt(triangles / 2.0));
  std::mt19937 random(17);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  std::vector<CVector3f> grid;
  const float step = kSize / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = i * step, y = j * step;
      grid.push_back({x, y, float(5 * std::sin(x * 0.013) * std::cos(y * 0.017) + 2 * std::sin(x * 0.05)) + noise(random)});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Rows hold n + 1 points, hence the stride. Corners a, b, c, d run counter-clockwise seen
      // from above, and both triangles keep that turn on either side of the diagonal a-c.
      const CVector3f& a = grid[j * (n + 1) + i];
      const CVector3f& b = grid[j * (n + 1) + i + 1];
      const CVector3f& c = grid[(j + 1) * (n + 1) + i + 1];
      const CVector3f& d = grid[(j + 1) * (n + 1) + i];
      mesh.push_back({a, b, c});
      mesh.push_back({a, c, d});
    }
  return mesh;
}

CWeave Layout(int fibres) {
  CWeave weave;
  // Needs fibres above 3. 1000 gives a spacing of 1000 / 997, about 1.003, and 10000 gives about
  // 0.100.
  const float spacing = kSize / float(fibres - 3);
  weave.ConstructOverRect(CBox3f(CVector3f(0, 0, 0), CVector3f(kSize, kSize, 0)), -1.0f, spacing);
  weave.box = CBox3f(CVector3f(-10, -10, -100), CVector3f(kSize + 10, kSize + 10, 100));
  return weave;
}

void WeaveFill(benchmark::State& state) {
  const auto& mesh = Terrain(static_cast<int>(state.range(0)));
  CWeave weave = Layout(static_cast<int>(state.range(1)));
  weave.cutter = CCutterShape(3, 3);
  weave.zLevel = 0.0;
  CWeaveFillCounts counts;
  for (auto _ : state) {
    weave.ClearIntervals();
    // Zeroed for each pass, because the rates below multiply the counts of one pass by the
    // iterations.
    for (CWeaveFibreSet& f : weave.families) f.counts = {};
    for (const auto& t : mesh) weave.AddTriangle(t[0], t[1], t[2]);
    counts = weave.families[0].counts;
    counts.Add(weave.families[1].counts);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fibres"] = double(weave.families[0].count);
  state.counters["triangles/s"] = benchmark::Counter(double(mesh.size()) * n, benchmark::Counter::kIsRate);
  state.counters["contacts/s"] = benchmark::Counter(double(counts.exact) * n, benchmark::Counter::kIsRate);
  // 1000 visits with 250 exact contacts give 0.75; no visits give 0 instead of a division by zero.
  state.counters["reject share"] = counts.visited ? 1.0 - double(counts.exact) / double(counts.visited) : 0.0;
}
BENCHMARK(WeaveFill)
    ->Args({100000, 1000})
    ->Args({1000000, 1000})
    ->Args({100000, 10000})
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Random discs on 10^4 fibres per family, inverted so that each disc is a free region inside coverage.
CWeave Discs(int discs) {
  CWeave weave = Layout(10000);
  std::mt19937 random(23);
  // Centres keep 5 from the edges and radii stay within 3, so each disc lies wholly inside the
  // square.
  std::uniform_real_distribution<float> where(5.0f, kSize - 5.0f), size(0.5f, 3.0f);
  for (int k = 0; k < discs; ++k) {
    const float cx = where(random), cy = where(random), r = size(random);
    for (CWeaveFibreSet& set : weave.families) {
      // centre is the disc's position across the fibres and mid its position along them: x and y
      // for orientation 0, swapped for the other family.
      const float centre = set.orientation == 0 ? cx : cy, mid = set.orientation == 0 ? cy : cx;
      int first = 0, last = 0;
      if (!set.FibreRange({centre - r, centre + r}, first, last)) continue;
      for (int i = first; i <= last; ++i) {
        // Half the chord is sqrt(w2): r = 2 and d = 1.2 give w2 = 2.56 and the interval mid - 1.6
        // to mid + 1.6. A fibre that misses or just touches the disc has w2 <= 0 and gets nothing.
        const float d = set[i].coordinate - centre, w2 = r * r - d * d;
        if (w2 > 0) set[i].AddInterval(CWeaveInterval::Plain(mid - std::sqrt(w2), mid + std::sqrt(w2)));
      }
    }
  }
  // Random discs can overlap, so one fibre may have been given overlapping intervals in any order;
  // they are normalised before the inversion.
  weave.Normalise();
  weave.Invert(false);
  return weave;
}

long long IntervalEnds(const CWeave& weave) {
  long long ends = 0;
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) ends += 2 * static_cast<long long>(set[i].intervals.size());
  return ends;
}

void WeaveRepairAndProfiles(benchmark::State& state) {
  const CWeave filled = Discs(static_cast<int>(state.range(0)));
  const long long ends = IntervalEnds(filled);
  size_t profiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CWeave weave = filled;
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    state.ResumeTiming();
    weave.ToProfiles(builder, 0.0);
    profiles = builder.FirstSet().size();
  }
  state.counters["interval ends"] = double(ends);
  state.counters["profiles"] = double(profiles);
  state.counters["ends/s"] = benchmark::Counter(double(ends) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WeaveRepairAndProfiles)->Arg(600)->Arg(6000)->Arg(7510)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same without writing into a builder: repair, crossing graph, cell resolution and loops.
void WeaveRepairAndLoops(benchmark::State& state) {
  const CWeave filled = Discs(static_cast<int>(state.range(0)));
  const long long ends = IntervalEnds(filled);
  int loops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CWeave weave = filled;
    state.ResumeTiming();
    std::vector<CWeaveNode> nodes;
    std::vector<int32_t> ambiguous;
    weave.BuildCrossingGraph(nodes, ambiguous, true);
    std::vector<CWeaveLinkPair> bridges;
    // Runs between building the graph and collecting the loops, on the same nodes: each entry of
    // ambiguous names the cell to resolve.
    for (const int32_t first : ambiguous) weave.ResolveCell(nodes, first, bridges, nullptr, {}, false);
    std::vector<CWeaveLoopGroup> groups;
    loops = weave.CollectLoops(groups, nodes);
  }
  state.counters["interval ends"] = double(ends);
  state.counters["loops"] = double(loops);
  state.counters["ends/s"] = benchmark::Counter(double(ends) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WeaveRepairAndLoops)->Arg(600)->Arg(6000)->Arg(7510)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
