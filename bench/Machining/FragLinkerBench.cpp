// The fragment linker over raster passes laid on a generated terrain of about 100,000 triangles (hills that
// repeat every 1,000 passes, so the larger run meets the same part ten times over): one linking
// run of 1,000 and one of 10,000 fragments in each iteration, both times printed with their ratio (the aim is
// linear growth: 10,000 fragments within 12 times the time of 1,000); and marking every fragment of one group
// of 10,000 linked, in linking order, against a group of 1,000.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

namespace {

constexpr float kSize = 200.0f;
constexpr int kPassesPerRow = 40;
constexpr double kRowStep = 0.75;
// The y extent of 1,000 passes.
constexpr double kBlock = 1000.0 / kPassesPerRow * kRowStep;

LinkParameters Parameters() {
  LinkParameters p;
  p.linkMinArcAngle = static_cast<float>(5.0 * M_PI / 180.0);
  p.linkMinThinningTolerance = 0.02f;
  p.linkClearSurfaceBy = 0.5;
  p.linkClearSurfaceWithin = 3.0;
  p.linkMinSmoothingAngle = 30.0 * M_PI / 180.0;
  p.linkCurlOverradius = p.linkCurlDownRadius = 3.0;
  p.linkVerticalLeadInRadius = p.linkVerticalLeadOutRadius = 2.0;
  p.linkTrimMinOverlapDiff = 0.01f;
  p.wanderDistanceRatio = {0.5, 2.0};
  return p;
}

// The linking plan over the terrain: the drops of its box set, the output thrown away.
class TerrainHost : public FragLinkerHost {
public:
  explicit TerrainHost(LinkSettingsOnBoxSet& settings, double top) : settings_(settings), top_(top) {
    link = Parameters();
    passKind = LinkPassKind::Raster;
    linker.linkZClearance = top + 5.0;
    linker.linkSafeZ = top + 2.0;
  }
  CEntityDatabase* Database() const override { return settings_.Database(); }
  const CCutterShape& PlanCutter() const override { return settings_.PlanCutter(); }
  const CCutterShape& LinkCutter() const override { return settings_.LinkCutter(); }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override { return settings_.DropPlanCutter(from); }
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override {
    return settings_.DropLinkCutterOnSurfaces(from);
  }
  double SurfaceRampTangentFactor() const override { return 0.0; }
  double SurfacesTopZ(const CRotationAngles&) const override { return top_; }
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope&) override { emitted += keys.GetCount(); }
  void AddInaccessiblePass(CEntityKey) override {}
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const override { return p; }
  bool IsNearTrimBoundary(const CVector2d&) const override { return false; }

  std::int64_t emitted = 0;

private:
  LinkSettingsOnBoxSet& settings_;
  double top_;
};

struct Terrain {
  explicit Terrain(int n) : cutter(3, 3), criteria(0.05, 0.01, 0.5, 0.02, -1.0, cutter) {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    RegisterToolpathClasses();
    database = std::make_unique<CEntityDatabase>();
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(database.get(), surface, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s.get(), n, kSize);
      for (CVector3f& p : s->points) {
        // Hills that repeat every block of rows across y, so that every block of passes meets the same part.
        p.z = static_cast<float>(8 * std::sin(p.x * 0.05) * std::cos(p.y * 2.0 * M_PI / kBlock) +
                                 2 * std::sin(p.x * 0.7));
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

  CVector3d OnSurface(double x, double y) const {
    CCutterLocation at;
    at.tip = {x, y, floor};
    return settings->DropPlanCutter(at).tip;
  }

  // One toolpath with one sub-path per point list; its frags in sub-path order.
  EntityList Toolpath(const std::vector<std::vector<CVector3d>>& subpaths) {
    MsArray store;
    std::vector<GridC> polylines;
    for (const auto& points : subpaths) {
      GridC polyline(25);
      for (const CVector3d& p : points) {
        store.Append(ToVector3f(p));
        polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
      }
      polylines.push_back(std::move(polyline));
    }
    std::vector<CGridCView> views;
    for (const GridC& p : polylines) views.push_back(p.View());
    CEntityKey key;
    {
      CEntityHolderW<CTessToolpath> toolpath(database.get(), key, ToolpathType::Mill);
      SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
    }
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database.get(), key, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    return frags;
  }

  // Raster rows of 4 mm passes 1 mm apart, zig-zag, rows 0.75 mm apart; `count` passes in all.
  EntityList RasterPasses(int count) {
    const int perRow = kPassesPerRow;
    std::vector<std::vector<CVector3d>> subpaths;
    for (int i = 0; i < count; ++i) {
      const int row = i / perRow, k = i % perRow;
      const double y = 2.0 + kRowStep * row;
      std::vector<CVector3d> points;
      for (int j = 0; j <= 8; ++j) {
        const double along = 5.0 * k + 0.5 * j;
        const double x = row % 2 == 0 ? 1.0 + along : kSize - 1.0 - along;
        points.push_back(OnSurface(x, y));
      }
      subpaths.push_back(std::move(points));
    }
    return Toolpath(subpaths);
  }

  CCutterShape cutter;
  CStepCriteria criteria;
  std::unique_ptr<CEntityDatabase> database;
  CBox3f box;
  std::unique_ptr<EvaBoxSet> set;
  std::unique_ptr<LinkSettingsOnBoxSet> settings;
  double floor = 0.0;
};

// The terrain lives to the end of the program: its box set holds blocks of the thread's heap.
Terrain& TheTerrain() {
  static Terrain* terrain = new Terrain(224);
  return *terrain;
}

double LinkSeconds(Terrain& terrain, TerrainHost& host, const EntityList& frags) {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<EvaBoxSet> model;
  FragLinker linker(&host, terrain.database.get(), model, terrain.criteria);
  CProgressScope progress = CProgressScope::ConstructSilent();
  linker.Run(frags, nullptr);
  const LinkRecord record(1);
  for (const CEntityKey key : frags) linker.AddFrag(key, record, progress);
  linker.FinishChain(record, false, progress);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LinkRasterPasses(benchmark::State& state) {
  Terrain& terrain = TheTerrain();
  TerrainHost host(*terrain.settings, terrain.box.zmax);
  const EntityList small = terrain.RasterPasses(1000), large = terrain.RasterPasses(10000);
  LinkSeconds(terrain, host, small);  // warms the thread's heap and the caches up
  host.emitted = 0;
  double smallSeconds = 0.0, largeSeconds = 0.0;
  for (auto _ : state) {
    smallSeconds += LinkSeconds(terrain, host, small);
    largeSeconds += LinkSeconds(terrain, host, large);
  }
  const double n = double(state.iterations());
  state.counters["ms 1,000 frags"] = 1000.0 * smallSeconds / n;
  state.counters["ms 10,000 frags"] = 1000.0 * largeSeconds / n;
  state.counters["ratio (aim <= 12)"] = smallSeconds > 0.0 ? largeSeconds / smallSeconds : 0.0;
  state.counters["keys"] = double(host.emitted) / n;
}
BENCHMARK(BM_LinkRasterPasses)->Iterations(1)->Unit(benchmark::kMillisecond);

double MarkSeconds(Terrain& terrain, TerrainHost& host, const EntityList& frags) {
  std::shared_ptr<EvaBoxSet> model;
  FragLinker linker(&host, terrain.database.get(), model, terrain.criteria);
  linker.Run(frags, nullptr);
  std::vector<EvaluatorHolder<EvaToolpathFrag>> evaluators;
  for (const CEntityKey key : frags) evaluators.push_back(OpenLinkerFrag(terrain.database.get(), key));
  const auto start = std::chrono::steady_clock::now();
  for (auto& frag : evaluators) linker.MarkFragLinked(*frag);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every fragment of one source toolpath is one group of a horizontal-area run.
void BM_MarkFragLinkedInOneGroup(benchmark::State& state) {
  Terrain& terrain = TheTerrain();
  TerrainHost host(*terrain.settings, terrain.box.zmax);
  host.passKind = LinkPassKind::HorizontalArea;
  const EntityList small = terrain.RasterPasses(1000), large = terrain.RasterPasses(10000);
  double smallSeconds = 0.0, largeSeconds = 0.0;
  for (auto _ : state) {
    smallSeconds += MarkSeconds(terrain, host, small);
    largeSeconds += MarkSeconds(terrain, host, large);
  }
  const double n = double(state.iterations());
  state.counters["us 1,000 marks"] = 1e6 * smallSeconds / n;
  state.counters["us 10,000 marks"] = 1e6 * largeSeconds / n;
  state.counters["ratio"] = smallSeconds > 0.0 ? largeSeconds / smallSeconds : 0.0;
}
BENCHMARK(BM_MarkFragLinkedInOneGroup)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
