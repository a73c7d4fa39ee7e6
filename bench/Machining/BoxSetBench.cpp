// The machining box set over a 10^6-triangle height field with its edge tables built: the count pass, the whole
// build (count, fill and sorts) and the skip spans, each in milliseconds, with the entries per kind and the memory
// estimate against the bytes the fill holds. Also the surface feeding walk into a processor that does nothing
// (elements per second) and the cutter's height lookup (nanoseconds per call).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/BoxSetFeeder.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

// An n x n plate over [0, 100]^2 with a wavy, slightly noisy height: 2 n^2 triangles.
struct Mesh {
  // The classes and evaluators are registered before the database and its entities are created.
  // The surface is filled inside its own block, so its holder is gone before the collection takes
  // the key.
  explicit Mesh(int n) {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    database = std::make_unique<CEntityDatabase>();
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(database.get(), surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s.get(), n, 100.0f);
      std::mt19937 random(1);
      std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
      // Heights stay within 5.01 of zero, which the z range of -11 to 11 and the floor of -10 used
      // later both clear.
      for (CVector3f& p : s->points) p.z = static_cast<float>(5 * std::sin(p.x * 0.2) * std::cos(p.y * 0.15)) + noise(random);
      // The points have just moved in z, so boxes computed from the flat plate would no longer
      // enclose them.
      s->RecomputeBoxes();
    }
    CEntityHolderW<CTessSurfaceCollection> c(database.get(), collection, CollectionType::Surface);
    c->Add(surface);
  }
  // Returns a new set at each call, ready to count or build: prepared, with edge tables, cutter
  // and floor in place. The set works on this mesh's database, so the mesh must outlive it.
  std::unique_ptr<EvaBoxSet> Model() const {
    auto set = std::make_unique<EvaBoxSet>(database.get(), collection, CQuaternion(), 0);
    set->Prepare();
    CProgressScope silent = CProgressScope::ConstructSilent();
    set->BuildEdgeTables(false, silent);
    set->Grid().facetListFlag = true;
    set->Grid().cutter = CCutterShape(3.0, 1.0);
    set->floorHeight = -10;
    return set;
  }
  std::unique_ptr<CEntityDatabase> database;
  CEntityKey collection;
};

const Mesh& MillionTriangles() {
  // 2 x 707 x 707 = 999698 triangles. Built at the first call and shared by the benchmarks, which
  // call it before their loops.
  static const Mesh mesh(707);
  return mesh;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// This thread's CPU milliseconds: the build's time on a core of its own, whatever the machine's load.
double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // 2 s and 500000000 ns give 2000 + 500 = 2500 ms. Work done on other threads is not included.
  return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

void BM_BoxSetBuildAndSkipSpans(benchmark::State& state) {
  const Mesh& mesh = MillionTriangles();
  const float width = static_cast<float>(state.range(0)) / 10.0f;
  const float xr[2] = {0, 100}, yr[2] = {0, 100}, zr[2] = {-11, 11};
  // These are assigned, not summed, in each iteration, so the counters show the last one only.
  double countMs = 0, buildMs = 0, spansMs = 0, cpuMs = 0;
  std::int64_t vertices = 0, edges = 0, facets = 0, offsets = 0, cells = 0;
  std::uint64_t estimate = 0, allocated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Preparing the set and its edge tables is left out of the benchmark's time.
    std::unique_ptr<EvaBoxSet> set = mesh.Model();
    state.ResumeTiming();
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    {
      // Widened by 1 on each side, to -1 and 101, the same figure that Build is given as its third
      // argument.
      const float ex[2] = {xr[0] - 1, xr[1] + 1}, ey[2] = {yr[0] - 1, yr[1] + 1};
      CBoxSetCounter counter(set->Grid(), ex, ey, width, zr);
      CountBoxSetEntries(*set, counter, nullptr);
      // The counter ends with this block, so its totals are copied out here, and its destruction
      // falls within the count time.
      vertices = counter.vertexEntries, edges = counter.edgeEntries, facets = counter.facetEntries;
      offsets = counter.offsetFacetEntries;
      estimate = EvaBoxSet::EstimateBytes(counter, true, true);
    }
    const auto t1 = Clock::now();
    // Read after t1, so the CPU figure covers the build and the spans but not the separate count,
    // to match build_and_spans_ms.
    const double cpu1 = ThreadCpuMilliseconds();
    CProgressScope silent = CProgressScope::ConstructSilent();
    set->Build(xr, yr, 1.0f, zr, width, false, silent);
    const auto t2 = Clock::now();
    set->ComputeSkipSpans(10.0f);
    const auto t3 = Clock::now();
    cpuMs = ThreadCpuMilliseconds() - cpu1;
    if (!set->Built()) state.SkipWithError("no box set was built");
    countMs = Milliseconds(t1 - t0), buildMs = Milliseconds(t2 - t1), spansMs = Milliseconds(t3 - t2);
    cells = set->Grid().cellCount;
    // Has to be read before the reset below frees the set.
    allocated = set->AllocatedBytes();
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.counters["count_ms"] = countMs;
  state.counters["build_ms"] = buildMs;  // count, fill and sorts
  // The count deducted is the separate pass timed above, not the one inside Build, so this is an
  // estimate.
  state.counters["fill_sort_ms"] = buildMs - countMs;
  state.counters["spans_ms"] = spansMs;
  state.counters["build_and_spans_ms"] = buildMs + spansMs;
  state.counters["build_and_spans_cpu_ms"] = cpuMs;
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["vertex_entries"] = static_cast<double>(vertices);
  state.counters["edge_entries"] = static_cast<double>(edges);
  state.counters["facet_entries"] = static_cast<double>(facets);
  state.counters["offset_entries"] = static_cast<double>(offsets);
  // Megabytes here are 10^6 bytes.
  state.counters["estimate_MB"] = static_cast<double>(estimate) * 1e-6;
  state.counters["allocated_MB"] = static_cast<double>(allocated) * 1e-6;
}
// Box widths 1.0 and 2.0.
BENCHMARK(BM_BoxSetBuildAndSkipSpans)->Arg(10)->Arg(20)->Iterations(2)->Unit(benchmark::kMillisecond);

// Takes every element and does nothing with it.
struct EmptyProcessor {
  void OnVertex(const CVector3f& v, int) { benchmark::DoNotOptimize(&v); ++elements; }
  void OnTriangle(const CVector3f& a, const CVector3f&, const CVector3f&, int, int) {
    benchmark::DoNotOptimize(&a);
    ++elements;
  }
  void OnEdge(const CVector3f& a, const CVector3f&, bool, int) {
    benchmark::DoNotOptimize(&a);
    ++elements;
  }
  std::int64_t elements = 0;
};

void BM_FeedingWalkEmptyProcessor(benchmark::State& state) {
  const Mesh& mesh = MillionTriangles();
  std::unique_ptr<EvaBoxSet> set = mesh.Model();
  // The area belongs to the set, which therefore has to stay alive through the loop.
  auto* area = set->Area(0);
  EmptyProcessor p;
  for (auto _ : state) FeedSurface(p, area, false);
  // The processor lives across iterations, so its count is already the total that this call
  // expects.
  state.SetItemsProcessed(p.elements);
}
BENCHMARK(BM_FeedingWalkEmptyProcessor)->Unit(benchmark::kMillisecond);

void BM_HeightAtRadiusSquared(benchmark::State& state) {
  const CCutterShape cutter(3.0, 1.0);
  std::mt19937 random(2);
  // The cutter's radius is 3, so squared distances above 9 lie beyond it: about one query in
  // twenty.
  std::uniform_real_distribution<double> d2(0.0, 9.5);
  std::vector<double> queries(4096);
  for (double& q : queries) q = d2(random);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cutter.HeightAtRadiusSquared(queries[i]));
    // The mask wraps 4095 to 0 and works only because the table length is a power of two; change
    // the two together.
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeightAtRadiusSquared);

}  // namespace
