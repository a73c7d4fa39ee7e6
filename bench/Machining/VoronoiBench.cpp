// The Voronoi diagram of generated pocket outlines: a noisy star (with a fixed noise, and with a noise that scales
// with the point spacing) and a square outline with about sqrt(n) small square holes, at 10^4, 10^5 and 10^6
// sites. Reports the build time per site, the attempts and the events the sweep took, the clearance queries an
// event asked and the tree nodes a query visited, so that the growth from 10^4 to 10^6 sites can be read off,
// in time and in work; and the tracing of one offset level.
//
// A build's time is that of a build after one other of the same size, as a long run of pockets sees it: the
// first build in a process also touches its memory for the first time, which the first_us_per_site counter
// shows. The page faults and system time of the timed builds tell how much fresh memory they still take. At 10^5
// and 10^6 sites, per_site_over_10k is the growth of the time per site over a build of 10^4 sites of the same
// outline taken just before each build, the median of the pairs, which the aim bounds by 2: on a machine whose
// load varies, builds of both sizes taken minutes apart tell more of the load than of the growth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <sys/resource.h>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Machining/Voronoi/VoronoiClearanceTree.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "tests/Machining/VoronoiFixtures.h"

namespace {

using voronoi_test::Pocket;
using voronoi_test::Ring;

using voronoi_test::NoisyStar;
using voronoi_test::NoisyStarScaledNoise;
using voronoi_test::SquareWithHoles;

constexpr int kSmallSites = 10000;

int SiteCount(const std::vector<CGridCView>& views) {
  int sites = 0;
  for (const CGridCView& v : views) sites += v.count - 1;
  return sites;
}

// The seconds of one build of the pocket's diagram; whether it was built, where asked.
double TimeBuild(const Pocket& pocket, const std::vector<CGridCView>& views, bool* built = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  const bool ok = diagram.BuildWithPerturbation(pocket.store, views, 0.0003);
  benchmark::DoNotOptimize(ok);
  if (built) *built = ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <Pocket (*Make)(int)>
void BM_VoronoiBuild(benchmark::State& state) {
  const Pocket pocket = Make(static_cast<int>(state.range(0)));
  const std::vector<CGridCView> views = pocket.Views();
  const int sites = SiteCount(views);
  // Above 10^4 sites each build is paired with one of 10^4 sites of the same outline taken just before it (after
  // one other, as the 10^4 benchmark times it), so that the growth of the time per site is read off builds that
  // met the same load of the machine.
  const bool paired = state.range(0) > kSmallSites;
  const Pocket small = paired ? Make(kSmallSites) : Pocket{};
  const std::vector<CGridCView> smallViews = small.Views();
  const int smallSites = SiteCount(smallViews);
  std::vector<double> growth;
  int attempts = 0;
  long long events = 0;
  VoronoiClearanceTree::Work work;
  bool built = true;
  const double firstSeconds = TimeBuild(pocket, views, &built);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) {
    double smallSeconds = 0.0;
    if (paired) {
      state.PauseTiming();
      TimeBuild(small, smallViews);
      smallSeconds = TimeBuild(small, smallViews);
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
    built = diagram.BuildWithPerturbation(pocket.store, views, 0.0003) && built;
    attempts = diagram.attempts;
    events = diagram.events;
    work = diagram.clearanceWork;
    benchmark::DoNotOptimize(diagram.vertices.size());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (paired && smallSeconds > 0.0) growth.push_back((seconds / sites) / (smallSeconds / smallSites));
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const auto builds = static_cast<double>(state.iterations());
  const double systemSeconds = static_cast<double>(after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                               1e-6 * static_cast<double>(after.ru_stime.tv_usec - before.ru_stime.tv_usec);
  // The paired builds of 10^4 sites are in these figures too, at about one hundredth of a million's.
  state.counters["faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt) / builds;
  state.counters["system_ms"] = 1e3 * systemSeconds / builds;
  state.counters["sites"] = sites;
  state.counters["attempts"] = attempts;
  state.counters["events"] = static_cast<double>(events);
  state.counters["queries_per_event"] = static_cast<double>(work.queries) / static_cast<double>(std::max(events, 1LL));
  state.counters["nodes_per_query"] =
      static_cast<double>(work.nodes) / static_cast<double>(std::max<int64_t>(work.queries, 1));
  state.counters["built"] = built ? 1 : 0;
  state.counters["first_us_per_site"] = firstSeconds * 1e6 / sites;
  state.counters["us_per_site"] =
      benchmark::Counter(sites * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (!growth.empty()) {
    // The median of the pairs: the time per site over that of the 10^4-site build before it.
    std::sort(growth.begin(), growth.end());
    const size_t m = growth.size() / 2;
    state.counters["per_site_over_10k"] = growth.size() % 2 ? growth[m] : 0.5 * (growth[m - 1] + growth[m]);
  }
}

BENCHMARK_TEMPLATE(BM_VoronoiBuild, NoisyStar)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_VoronoiBuild, NoisyStarScaledNoise)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_VoronoiBuild, SquareWithHoles)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The clearance tree alone, on the segments of an outline: its build, and the query of every vertex circle
// of the diagram in store order (the order the sweep asked them, the circles it kept), with the build's
// tolerance. Reports the tree's build time beside the time per query.
template <Pocket (*Make)(int)>
void BM_VoronoiClearanceQuery(benchmark::State& state) {
  const Pocket pocket = Make(static_cast<int>(state.range(0)));
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  if (!diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003)) {
    state.SkipWithError("the outline did not build");
    return;
  }
  std::vector<VoronoiClearanceTree::Segment> segments;
  for (const Ring& r : pocket.rings)
    for (size_t i = 0; i < r.size(); ++i) segments.push_back({r[i], r[(i + 1) % r.size()]});
  std::vector<std::pair<CVector2d, double>> circles;
  for (const VoronoiVertex& v : diagram.vertices)
    if (v.radius > 0.0) circles.push_back({v.pos, v.radius});
  const double tolerance = 1e-9 * (1.0 + diagram.boxPerimeter);
  VoronoiClearanceTree tree;
  double buildSeconds = 0.0;
  int builds = 0;
  long long intruding = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    tree.Build(segments);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++builds;
    state.ResumeTiming();
    intruding = 0;
    for (const auto& [centre, radius] : circles) intruding += tree.Intrudes(centre, radius, tolerance) ? 1 : 0;
  }
  state.counters["queries"] = static_cast<double>(circles.size());
  state.counters["intruding"] = static_cast<double>(intruding);
  state.counters["build_ms"] = 1000.0 * buildSeconds / builds;
  state.counters["ns_per_query"] = benchmark::Counter(static_cast<double>(circles.size()) * 1e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

BENCHMARK_TEMPLATE(BM_VoronoiClearanceQuery, NoisyStar)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_VoronoiClearanceQuery, SquareWithHoles)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// A seven-lobed star without noise: at the tracing radius its one region holds every site.
Pocket SmoothStar(int n) {
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = i * 6.283185307179586 / n;
    const double q = 1000.0 * (1.0 + 0.1 * std::sin(7 * a));
    r.push_back({q * std::cos(a), q * std::sin(a)});
  }
  return voronoi_test::MakePocket({r});
}

// One offset level of the largest region of an outline: the region flattened into an offset diagram (reported
// as flatten_ms), then one smoothed level traced into a toolpath builder (the timed part).
template <Pocket (*Make)(int)>
void BM_OffsetLevelTrace(benchmark::State& state) {
  const Pocket pocket = Make(static_cast<int>(state.range(0)));
  const std::vector<CGridCView> views = pocket.Views();
  VoronoiDiagram diagram(1e6, 2e-5, 2e-5);
  constexpr double kShift = 2.0;
  const int regions = diagram.BuildWithPerturbation(pocket.store, views, 0.002) ? diagram.CountRegions(kShift) : 0;
  if (regions < 1) {
    state.SkipWithError("the outline did not build");
    return;
  }
  std::vector<int> count(static_cast<size_t>(regions), 0);
  diagram.ForEachSite([&](const VoronoiSite& s) {
    if (s.regionId >= 0 && s.regionId < regions) ++count[static_cast<size_t>(s.regionId)];
  });
  const int region = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  double flattenSeconds = 0.0;
  size_t sites = 0, profilePoints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    auto offsets = std::make_unique<OffsetDiagram>(2e-5, 2e-4, 0.00022);
    offsets->Build(diagram, region, kShift);
    flattenSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    OffsetLevel level;
    level.from = offsets->loopRoots[0];
    level.to = level.from->parent1;
    level.radius = std::min(1.0, 0.5 * level.to->radius);
    level.smoothRadius = level.radius + 0.2;
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters{}, 4, 0.0003);
    state.ResumeTiming();
    offsets->TraceOffsetLevel(builder, level, 0.001, 5.0, 0.01, 0.01, nullptr, 31, true);
    state.PauseTiming();
    sites = offsets->sites.size();
    profilePoints = 0;
    for (const auto& profile : builder.FirstSet()) profilePoints += profile.size();
    offsets.reset();
    state.ResumeTiming();
  }
  state.counters["region_sites"] = static_cast<double>(sites);
  state.counters["profile_points"] = static_cast<double>(profilePoints);
  state.counters["flatten_ms"] = 1000.0 * flattenSeconds / static_cast<double>(state.iterations());
}

BENCHMARK_TEMPLATE(BM_OffsetLevelTrace, NoisyStar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_OffsetLevelTrace, SmoothStar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
