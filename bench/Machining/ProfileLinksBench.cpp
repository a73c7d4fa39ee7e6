// The profile links of pocketing passes: an area-clearance run of L levels of P small closed passes in a pocket
// of E islands, each island bridged to the boundary by one cell edge, the passes linked on the floor round the
// islands; E doubles between runs, and the time per stay-on-surface link is printed with the share of the
// corridor search (routing, simplifying and checking the link paths) and of the ramp fragment search (aim:
// the time per link grows at most linearly with E). And a run of 10,000 small closed profiles (100 levels of
// 100) that each ramp on the level's larger ring.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Machining/PocketLevels.h"

namespace {

using namespace pocket_testing;

class PocketHost : public FragLinkerHost {
public:
  explicit PocketHost(CEntityDatabase* database) : database_(database), cutter_(3.0, 3.0) {
    passKind = LinkPassKind::AreaClearance;
    link.linkMaxStayOnSurface = 1e6;
    link.profileLinkRadius = 1.0f;
    link.linkMinArcAngle = 0.01f;
    link.helixDiameter = 3.0f;
    link.dropPerHelixRevolution = 1.0f;
    link.profileRampDropPerStep = 0.5f;
    link.profileRampScanForward = 2.0;
    link.profileLinkClearance = 1.0f;
    linker.linkZClearance = 20.0;
    linker.passesStepdown = 5.0;
  }
  CEntityDatabase* Database() const override { return database_; }
  const CCutterShape& PlanCutter() const override { return cutter_; }
  const CCutterShape& LinkCutter() const override { return cutter_; }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override { return from; }
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override { return from; }
  double SurfaceRampTangentFactor() const override { return 0.0; }
  double SurfacesTopZ(const CRotationAngles&) const override { return 0.0; }
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope&) override { emitted += keys.GetCount(); }
  void AddInaccessiblePass(CEntityKey) override {}
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const override { return p; }
  bool IsNearTrimBoundary(const CVector2d&) const override { return false; }
  std::int64_t emitted = 0;

private:
  CEntityDatabase* database_;
  CCutterShape cutter_;
};

struct Run {
  std::unique_ptr<CEntityDatabase> database;
  EntityList frags{false};
  std::vector<LinkRecord> records;
};

LinkRecord Record(int kind, double height) {
  LinkRecord r(kind);
  r.Height = height;
  return r;
}

void Register() {
  static const bool done = [] {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
    RegisterAreaClearEvaluators();
    return true;
  }();
  (void)done;
}

// L levels of a pocket 20 E wide with E flat islands bridged to its top; one small pass beside each island, so
// that each link passes below one island.
Run IslandRun(int levels, int islands) {
  Register();
  Run run;
  run.database = std::make_unique<CEntityDatabase>();
  const double width = 20.0 * islands;
  for (int l = 0; l < levels; ++l) {
    const float z = static_cast<float>(-5.0 * l);
    Outline outer{{{0, 0}, {0, 100}}, {}, 30, {}};
    std::vector<Outline> outlines;
    std::vector<PassLoop> passes;
    for (int k = 0; k < islands; ++k) {
      const double x0 = 20.0 * k + 7.0, x1 = x0 + 8.0;
      outer.points.push_back({(x0 + x1) / 2.0, 100});
      outer.connections.emplace_back(k + 1, static_cast<int>(outer.points.size()) - 1);
      outlines.push_back(Square(x0, 45, x1, 55, 31, {{k + 1, 3}}));
      passes.push_back(SquarePass(20.0 * k + 3.5, 50, 2, k % 2 == 0 ? 1 : -1));
    }
    outer.points.push_back({width, 100});
    outer.points.push_back({width, 0});
    outlines.insert(outlines.begin(), outer);
    const CEntityKey level = MakePocketLevel(run.database.get(), outlines, passes, z);
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(run.database.get(), level, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    for (int i = 0; i < frags.GetCount(); ++i) {
      run.frags.Append(frags[i]);
      run.records.push_back(Record(i == 0 ? 6 : 4, z + 5.0));
    }
  }
  return run;
}

// 100 levels, each a ring pass round the pocket and 100 small square passes inside it.
Run SmallProfileRun() {
  Register();
  Run run;
  run.database = std::make_unique<CEntityDatabase>();
  for (int l = 0; l < 100; ++l) {
    const float z = static_cast<float>(-1.0 * l);
    std::vector<PassLoop> passes = {{{2, 2}, {98, 2}, {98, 98}, {2, 98}}};
    for (int k = 0; k < 100; ++k) passes.push_back(SquarePass(10.0 + 9.0 * (k % 10), 10.0 + 9.0 * (k / 10), 0.5, 1));
    const CEntityKey level = MakePocketLevel(run.database.get(), {Square(0, 0, 100, 100, 30)}, passes, z);
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(run.database.get(), level, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    for (int i = 0; i < frags.GetCount(); ++i) {
      run.frags.Append(frags[i]);
      // Every small profile is entered from above, so each needs a ramp frag.
      run.records.push_back(Record(6, z + 1.0));
    }
  }
  return run;
}

struct Timing {
  double seconds = 0.0;
  ProfileLinkTimes parts;
  std::int64_t surfaceLinks = 0;
};

Timing Link(Run& run, float minRampDiameter) {
  PocketHost host(run.database.get());
  host.link.minProfileRampDiameter = minRampDiameter;
  // Small profiles take profile ramps, so that each looks for a larger frag to ramp on.
  host.link.profileRampStyleZero = minRampDiameter > 0.0f;
  const CCutterShape cutter(3.0, 3.0);
  const CStepCriteria criteria(0.05, 0.01, 0.5, 0.02, -1.0, cutter);
  std::shared_ptr<EvaBoxSet> model;
  const auto start = std::chrono::steady_clock::now();
  FragLinker linker(&host, run.database.get(), model, criteria);
  CProgressScope progress = CProgressScope::ConstructSilent();
  linker.Run(run.frags, nullptr);
  for (int i = 0; i < run.frags.GetCount(); ++i)
    linker.AddFrag(run.frags[i], run.records[static_cast<std::size_t>(i)], progress);
  linker.FinishChain(run.records.back(), false, progress);
  Timing t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.parts = linker.Output().Times();
  t.surfaceLinks = linker.Output().Times().surfaceLinks;
  return t;
}

void BM_AreaClearanceLinksOverIslands(benchmark::State& state) {
  constexpr int kLevels = 3;
  const std::vector<int> islandCounts = {8, 16, 32, 64};
  std::vector<Run> runs;
  for (const int e : islandCounts) runs.push_back(IslandRun(kLevels, e));
  std::vector<Timing> totals(runs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Timing t = Link(runs[i], 0.0f);
      totals[i].seconds += t.seconds;
      totals[i].parts.corridorSeconds += t.parts.corridorSeconds;
      totals[i].parts.rampSearchSeconds += t.parts.rampSearchSeconds;
      totals[i].surfaceLinks += t.surfaceLinks;
    }
  }
  double previous = 0.0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Timing& t = totals[i];
    const double perLink = t.surfaceLinks > 0 ? t.seconds / double(t.surfaceLinks) : 0.0;
    std::printf("L %d x P %d, E %d cell edges: %.1f ms in all, %.3f ms per surface link (%lld links), corridor %.0f %%, "
                "ramp search %.0f %%%s\n",
                kLevels, islandCounts[i], islandCounts[i], 1e3 * t.seconds / double(state.iterations()), 1e3 * perLink,
                static_cast<long long>(t.surfaceLinks / state.iterations()), 100.0 * t.parts.corridorSeconds / t.seconds,
                100.0 * t.parts.rampSearchSeconds / t.seconds, "");
    if (previous > 0.0) std::printf("  time per link x%.2f for twice the cell edges\n", perLink / previous);
    previous = perLink;
  }
}
BENCHMARK(BM_AreaClearanceLinksOverIslands)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TenThousandSmallProfiles(benchmark::State& state) {
  Run run = SmallProfileRun();
  Timing total;
  for (auto _ : state) {
    const Timing t = Link(run, 3.0f);
    total.seconds += t.seconds;
    total.parts.corridorSeconds += t.parts.corridorSeconds;
    total.parts.rampSearchSeconds += t.parts.rampSearchSeconds;
  }
  std::printf("10,000 small profiles: %.1f ms per run, corridor %.0f %%, ramp search %.0f %%\n",
              1e3 * total.seconds / double(state.iterations()), 100.0 * total.parts.corridorSeconds / total.seconds,
              100.0 * total.parts.rampSearchSeconds / total.seconds);
}
BENCHMARK(BM_TenThousandSmallProfiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
