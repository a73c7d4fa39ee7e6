// Cutter-location checks per second over a 500 x 500 mm terrain: the plain rules (Z, contact angle, raster
// stepover, contact only), then with the constraint check (second cutter onto the protected model, distance
// to the boundaries) and with the rest check (the reference toolpath's tool box under the contact).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Evaluator/TessEvaluatorFactory.h"
#include "MachiningBaseBenchModel.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Runtime/ProgressScope.h"
#include "tests/Machining/ToolBoxFixtures.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_bench;

class BenchLocationPlan : public EvaMachLocBasePlan {
public:
  using EvaMachLocBasePlan::EvaMachLocBasePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

const ParameterValues kRules = {{ParameterId::PosContactOnly, u"true"}, {ParameterId::PosZLo, u"-30"},
                                {ParameterId::PosZHi, u"20"},         {ParameterId::ContactAngleHi, u"80"},
                                {ParameterId::ContactAngleLo, u"0"},  {ParameterId::ContactAngleTol, u"0.5"},
                                {ParameterId::ShaftProfileEnable, u"false"}};

// Tool tips with their contacts: the main cutter dropped on a 2.5 mm grid over the terrain.
const std::vector<CCutterLocation>& Locations() {
  static const std::vector<CCutterLocation> locations = [] {
    TerrainPlans& terrain = Terrain();
    ParameterValues values = kRules;
    values.push_back({ParameterId::RasterStepoverMode, u"1"});
    BenchMachiningPlan eva(terrain.Database(), terrain.MachiningPlan(5124, ToolValues(values)), nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.BuildMachiningBoxSet(terrain.boundaryBox, 0.0f, silent);
    std::vector<CCutterLocation> out;
    for (double y = 1.25; y < kSide; y += 2.5)
      for (double x = 1.25; x < kSide; x += 2.5) out.emplace_back(eva.DropCutterAt(CVector2d(x, y)));
    return out;
  }();
  return locations;
}

// The reference toolpath of the rest check: raster lines 5 mm apart, 2 mm above the terrain, cut with the
// same cutter.
struct Reference {
  Reference() {
    for (float y = 0; y <= kSide; y += 5.0f) {
      std::vector<CVector3d> chain;
      for (float x = 0; x <= kSide; x += 2.0f) chain.push_back({x, y, TerrainHeight(x, y) + 2.0});
      paths.AddChain(chain);
    }
  }
  toolbox_test::RawPaths paths;
};

enum Checks : int { kPlain = 0, kConstraint = 1, kRest = 2 };

void BM_CheckCutterLocation(benchmark::State& state) {
  const auto checks = static_cast<Checks>(state.range(0));
  TerrainPlans& terrain = Terrain();
  const std::vector<CCutterLocation>& locations = Locations();
  ParameterValues values = kRules;
  // The cutter-contact area plan checks the constraint; the raster plan has the stepover rule.
  std::int32_t type = 5124;
  if (checks == kConstraint) {
    type = 5172;
    values.insert(values.end(), {{ParameterId::BoundaryOffsetContactEnable, u"true"},
                                 {ParameterId::BoundaryOffsetContact, u"5"},
                                 {ParameterId::ConstraintSurfaceThickness, u"0"}});
  } else {
    values.insert(values.end(), {{ParameterId::RasterStepoverMode, u"1"},
                                 {ParameterId::RasterStepoverCutoffDistance, u"4"},
                                 {ParameterId::MachStepover, u"1"},
                                 {ParameterId::RasterAngle, u"30"}});
  }
  BenchLocationPlan eva(terrain.Database(), terrain.MachiningPlan(type, ToolValues(values)), nullptr);
  static Reference reference;
  CProgressScope silent = CProgressScope::ConstructSilent();
  if (checks == kConstraint) {
    // The terrain itself stands as the protected model, the main cutter's plain shape as the second cutter.
    eva.constraintCheck = true;
    eva.secondCutter = CCutterShape(eva.cutter.radius, eva.cutter.cornerRadius);
    eva.protectedModel.Assign(CreateTessEvaluator(terrain.Database(), terrain.tessellations, CQuaternion(), 0));
    eva.protectedModel->cutterRadius = eva.cutter.radius;
    eva.protectedModel->cornerRadius = eva.cutter.cornerRadius;
    eva.protectedModel->Grid().facetListFlag = true;
    eva.protectedModel->Grid().cutter = eva.secondCutter;
    eva.protectedModel->floorHeight = eva.model->floorHeight;
    eva.BuildProtectedBoxSet(terrain.boundaryBox, static_cast<float>(eva.cutter.radius), silent);
    eva.boundaryEvaluator->BuildBoxes(nullptr, true, -1.0f, 1.0f);
  } else if (checks == kRest) {
    eva.restCheck = true;
    std::unique_ptr<ToolBoxSetRaw> set = reference.paths.MakeSet();
    set->cutter = CCutterShape(eva.cutter.radius, eva.cutter.cornerRadius);
    set->BuildBoxes(nullptr, true, -1.0f, 1.0f);
    eva.referenceToolBoxes.emplace_back(set.release());
  }
  std::int64_t accepted = 0;
  for (auto _ : state) {
    for (const CCutterLocation& location : locations) accepted += eva.CheckCutterLocation(location, false) >= 0.0;
  }
  const auto checked = state.iterations() * static_cast<std::int64_t>(locations.size());
  state.SetItemsProcessed(checked);
  state.counters["accepted"] = checked ? static_cast<double>(accepted) / static_cast<double>(checked) : 0.0;
}

}  // namespace

BENCHMARK(BM_CheckCutterLocation)
    ->ArgName("checks")
    ->Arg(kPlain)
    ->Arg(kConstraint)
    ->Arg(kRest)
    ->Unit(benchmark::kMillisecond);
