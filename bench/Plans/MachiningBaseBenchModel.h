#pragma once
// A raster plan over a 500 x 500 mm terrain of 80,000 triangles for the machining-base benchmarks: the terrain
// as the surface plan's tessellation, its square outline as the constraint boundaries (walked through their
// frags' own tool box), and the plan with its passes output and the values a benchmark sets.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "BenchDatabase.h"
#include "BenchPlanInputs.h"
#include "Database/CollectionMemberServices.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/CataloguePlan.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "tests/Plans/MachiningBaseRegistration.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "Runtime/Ids.h"

namespace machining_base_bench {

using bench_plans::CollectionOf;
using bench_plans::EditPlan;
using bench_plans::InputPlanHolding;

using ParameterValues = std::vector<std::pair<ParameterId, const char16_t*>>;

constexpr float kSide = 500.0f;
constexpr int kCells = 200;

inline float TerrainHeight(float x, float y) {
  return static_cast<float>(20 * std::sin(x * 0.02) * std::cos(y * 0.015) + 3);
}

// The evaluator bases with an empty run.
class BenchMachiningPlan : public EvaMachiningBasePlan {
public:
  using EvaMachiningBasePlan::EvaMachiningBasePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

class TerrainPlans {
public:
  TerrainPlans() : TerrainPlans(FillTerrain, CVector3f(0, 0, 0), CVector3f(kSide, kSide, 0)) {}
  // Another model: the surface `fill` makes, inside the rectangle from `low` to `high`.
  TerrainPlans(void (*fill)(CTriangulatedSurface&), const CVector3f& low, const CVector3f& high)
      : database_(QuietOptions()) {
    RegisterPlanFramework();
    InstallSystemFunctionNatives();
    RegisterMachiningBaseClasses();
    RegisterToolBoxFragEvaluators();
    bench_plans::RegisterInputPlanClass();
    SetThreadDatabase(&database_);

    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(&database_, surface, TriangulatedSurfaceType::Plain);
      fill(*s);
    }
    tessellations = CollectionOf(database_, CollectionType::Surface, surface);
    surfacePlan = InputPlanHolding(database_, ParameterId::Tessellations, tessellations);
    boundaryBox.AddPoint(low);
    boundaryBox.AddPoint(high);
    const CEntityKey boundary = BoundaryFromBox(&database_, boundaryBox, false);
    constraintPlan = InputPlanHolding(database_, ParameterId::Boundaries,
                                      CollectionOf(database_, CollectionType::Boundary, boundary));
  }
  ~TerrainPlans() {
    SetThreadDatabase(nullptr);
    SetCollectionMemberServices(nullptr);
  }

  // A machining plan of the type on the terrain with the values given.
  CEntityKey MachiningPlan(std::int32_t type, const ParameterValues& values) {
    CEntityKey plan;
    if (!database_.CreateEntity(type, plan)) return plan;
    EditPlan(database_, plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, surfacePlan);
      p.SetInputKey(ParameterId::ConstraintBoundaries, constraintPlan);
      p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses);
      for (const auto& [id, text] : values) p.SetDefaultExpression(id, text);
    });
    return plan;
  }

  CEntityDatabase* Database() { return &database_; }

  CEntityKey tessellations, surfacePlan, constraintPlan;
  CBox3f boundaryBox;

private:
  static void FillTerrain(CTriangulatedSurface& s) {
    tess_testing::FillPlate(s, kCells, kSide);
    for (CVector3f& p : s.points) p.z = TerrainHeight(p.x, p.y);
    s.RecomputeBoxes();
  }

  CEntityDatabase database_;
};

// One shared set of plans per benchmark program.
inline TerrainPlans& Terrain() {
  static TerrainPlans plans;
  return plans;
}

// The plain cutter of radius 6 and corner 1 with its tool values and the model settings of the benchmarks.
inline ParameterValues ToolValues(ParameterValues more) {
  ParameterValues values = {
    {ParameterId::ToolShaftRadius, u"6"},         {ParameterId::ToolCornerRadius, u"1"},      {ParameterId::ToolFluteLength, u"30"},
    {ParameterId::ToolBodyLength, u"40"},         {ParameterId::ToolTaperAngle, u"0"},        {ParameterId::ToolShankDiameter, u"12"},
    {ParameterId::ToolThicknessZ, u"0"},          {ParameterId::ToolThicknessXY, u"0"},       {ParameterId::ToolHolderThickness, u"0.5"},
    {ParameterId::ToolHolderDefinition, u"[r: ]"}, {ParameterId::PosSmoothEnabled, u"false"}, {ParameterId::EnableTrimToSurfaces, u"false"},
    {ParameterId::SurfaceBoxWidth, u"2"}};
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

}  // namespace machining_base_bench
