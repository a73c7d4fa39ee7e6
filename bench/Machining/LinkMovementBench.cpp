// Connect links per second, and cutter drops per link, between the pass ends of a 500-pass raster layout over
// generated terrains of about 100,000 and 1,000,000 triangles, on one core (drops that walk the cells, and
// drops the cell tops answer without a walk); and the pieces the refinement lays
// where a link crosses a vertical wall with no smallest horizontal step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

constexpr float kSize = 200.0f;
constexpr int kPasses = 500;

LinkParameters Parameters() {
  LinkParameters p;
  p.linkMinArcAngle = static_cast<float>(5.0 * M_PI / 180.0);
  p.linkMinThinningTolerance = 0.02f;
  p.linkClearSurfaceBy = 0.5;
  p.linkClearSurfaceWithin = 3.0;
  p.linkMinSmoothingAngle = 30.0 * M_PI / 180.0;
  p.linkCurlOverradius = p.linkCurlDownRadius = 3.0;
  return p;
}

struct Part {
  // An n x n plate of hills over [0, kSize]^2, 2 n^2 triangles; with `wall`, a level 0 and a level 5 joined by a
  // vertical wall at x = kSize / 2 instead.
  Part(int n, bool wall) : cutter(3, 3), criteria(wall ? 0.0 : 0.05, 0.01, 0.5, 0.02, -1.0, cutter) {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    database = std::make_unique<CEntityDatabase>();
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(database.get(), surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s.get(), n, kSize);
      for (CVector3f& p : s->points) {
        if (wall) {
          p.z = p.x >= kSize / 2 ? 5.0f : 0.0f;
          if (p.x > kSize / 2 - kSize / n && p.x < kSize / 2) p.x = kSize / 2;  // the column next to the wall
        } else {
          p.z = static_cast<float>(8 * std::sin(p.x * 0.05) * std::cos(p.y * 0.04) + 2 * std::sin(p.x * 0.7));
        }
        box.AddPoint(p);
      }
      s->RecomputeBoxes();
    }
    CEntityKey collection;
    {
      CEntityHolderW<CTessSurfaceCollection> c(database.get(), collection, CollectionType::Surface);
      c->Add(surface);
    }
    set = std::make_unique<EvaBoxSet>(database.get(), collection, CQuaternion(), 0);
    settings = std::make_unique<LinkSettingsOnBoxSet>(database.get(), *set, cutter, 0.0, Parameters());
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*set, cutter, box, silent);
    floor = MachiningFloorHeight(box, settings->LinkCutter());
  }

  CLinkMovementConnect Movement() {
    const LinkParameters p = Parameters();
    LinkMovementRecord record;
    record.kind = 2;
    return CLinkMovementConnect(settings.get(), nullptr, &criteria, record,
                                {.planOffset = 0.0f,
                                 .linkOffset = p.linkMinThinningTolerance + static_cast<float>(p.linkClearSurfaceBy),
                                 .clearSurfaceWithin = p.linkClearSurfaceWithin,
                                 .minArcAngle = p.linkMinArcAngle,
                                 .guideBlend = false,
                                 .chordTolerance = 0.0,
                                 .trimOverlapDiff = 0.01,
                                 .smoothingRadius = 0.0,
                                 .minSmoothingAngle = p.linkMinSmoothingAngle,
                                 .thinningTolerance = p.linkMinThinningTolerance,
                                 .wander = false,
                                 .wanderOffset = 1.0,
                                 .wanderRatios = p.wanderDistanceRatio,
                                 .dropFloor = floor});
  }
  CVector3d OnSurface(double x, double y) {
    CCutterLocation at;
    at.tip = {x, y, floor};
    return settings->DropPlanCutter(at).tip;
  }

  CCutterShape cutter;
  CStepCriteria criteria;
  std::unique_ptr<CEntityDatabase> database;
  CBox3f box;
  std::unique_ptr<EvaBoxSet> set;
  std::unique_ptr<LinkSettingsOnBoxSet> settings;
  double floor = 0.0;
};

// The parts live to the end of the program: their box sets hold blocks of the thread's heap, which is gone by
// the time static objects are destroyed.
Part& TerrainOf(int triangles) {
  static std::map<int, Part*> parts;
  Part*& part = parts[triangles];
  if (!part) part = new Part(static_cast<int>(std::lround(std::sqrt(triangles / 2.0))), false);
  return *part;
}

// Each link joins the end of one pass to the start of the next: zig-zag passes along x (mode 0, short links
// between neighbouring ends) or one-way passes (mode 1, every link runs back across the whole part).
void BM_ConnectLinksBetweenRasterPasses(benchmark::State& state) {
  Part& part = TerrainOf(static_cast<int>(state.range(0)));
  const bool oneWay = state.range(1) != 0;
  // The third argument 0 makes every drop walk the cells, as before the cell tops answered drops.
  part.settings->dropCeilings = state.range(2) != 0;
  const double step = kSize / kPasses;
  std::vector<std::pair<CVector3d, CVector3d>> ends;
  for (int j = 0; j + 1 < kPasses; ++j) {
    const double x = oneWay || j % 2 == 0 ? kSize - 1.0 : 1.0;
    const double nextX = oneWay ? 1.0 : x;
    ends.push_back({part.OnSurface(x, j * step), part.OnSurface(nextX, (j + 1) * step)});
  }
  const int64_t dropsBefore = part.settings->drops, skipsBefore = part.settings->ceilingSkips;
  int64_t links = 0;
  for (auto _ : state) {
    for (const auto& [S, E] : ends) {
      CLinkMovementConnect m = part.Movement();
      m.Build(S, E, true);
      benchmark::DoNotOptimize(m.LinkResult());
      ++links;
    }
  }
  state.counters["links"] = benchmark::Counter(static_cast<double>(links), benchmark::Counter::kIsRate);
  state.counters["drops/link"] = static_cast<double>(part.settings->drops - dropsBefore) / double(links);
  state.counters["unwalked/link"] = static_cast<double>(part.settings->ceilingSkips - skipsBefore) / double(links);
}
BENCHMARK(BM_ConnectLinksBetweenRasterPasses)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {1}})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond);

// Links across the wall, from the low level to the high one, with every horizontal step allowed to split.
void BM_RefinementAcrossAVerticalWall(benchmark::State& state) {
  static Part& part = *new Part(200, true);
  double pieces = 0.0;
  int64_t links = 0;
  for (auto _ : state) {
    for (int j = 1; j < 20; ++j) {
      const double y = j * kSize / 20;
      CLinkMovementConnect m = part.Movement();
      m.Build(part.OnSurface(kSize / 2 - 10, y), part.OnSurface(kSize / 2 + 10, y), true);
      pieces += m.PieceCount();
      ++links;
    }
  }
  state.counters["pieces/crossing"] = pieces / double(links);
}
BENCHMARK(BM_RefinementAcrossAVerticalWall)->Unit(benchmark::kMillisecond);

}  // namespace
