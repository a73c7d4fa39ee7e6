/*
 * Evaluates the boundary plans and registers them with the entity factory and the evaluator table.
 * The bounding box plan reads four edges, has an installed maker build the rectangle, adds the
 * resulting key to its Boundaries collection and then records the tool there. The maker is shared
 * by the whole process and guarded by a mutex, and it must be installed before a bounding box plan
 * can succeed.
 */
#include "Plans/Tessellation/EvaBoundariesPlan.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

std::mutex gMakerMutex;
RectangleBoundaryMaker gRectangleMaker;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The maker is copied under the lock and called after its release, so a long geometry build does
// not block other threads and a maker that installs another one does not deadlock. With no maker
// installed the key is null.
CEntityKey MakeRectangleBoundary(CEntityDatabase* database, const CBox3f& box) {
  RectangleBoundaryMaker maker;
  {
    const std::lock_guard lock(gMakerMutex);
    maker = gRectangleMaker;
  }
  return maker ? maker(database, box) : CEntityKey();
}

}  // namespace

void SetRectangleBoundaryMaker(RectangleBoundaryMaker maker) {
  const std::lock_guard lock(gMakerMutex);
  gRectangleMaker = std::move(maker);
}

// Nothing is left to compute here, because the plan's CreateOutputs already publishes the input
// collection.
bool EvaBoundariesPlan::Execute(CPlanProgress*) { return true; }

// Static and working on a plain EvaPlan, so evaluators outside this class hierarchy can record
// their tool as well. The plan's Boundaries output must already exist.
void EvaBoundariesPlan::StoreBoundariesToolData(EvaPlan& plan) {
  // A value that cannot be had counts as 0, as an undeclared flute-body state does.
  const auto real = [&](ParameterId id) {
    double value = 0.0;
    return plan.GetParameter(id, value) ? value : 0.0;
  };
  CEntityHolderW<CTessBoundaryCollection> collection(plan.GetDatabase(),
                                                     plan.Plan().GetOutputKey(ParameterId::Boundaries), true);
  const double shaftRadius = real(ParameterId::ToolShaftRadius);
  CToolpathToolData tool;
  // A shaft radius of 0, which is also what an unavailable parameter yields, means the plan has no
  // tool. Only the three rotations are then recorded. Angles are read in degrees and stored in
  // radians, so 90 becomes about 1.5708.
  if (shaftRadius != 0.0) {
    RealList holder;
    plan.GetListParameter(ParameterId::ToolHolderDefinition, holder);
    std::int32_t fluteBodyState = 0;
    if (!plan.GetParameter(ParameterId::FluteBodyState, fluteBodyState)) fluteBodyState = 0;
    tool =
        CToolpathToolData(real(ParameterId::ToolCornerRadius), real(ParameterId::ToolCutterDiameterAdjusted),
                          Radians(real(ParameterId::ToolTaperAngle)), shaftRadius, real(ParameterId::ToolFluteLength),
                          real(ParameterId::ToolShankDiameter), fluteBodyState, real(ParameterId::ToolBodyLength),
                          Radians(real(ParameterId::ToolARotation)), Radians(real(ParameterId::ToolBRotation)),
                          Radians(real(ParameterId::ToolCRotation)), holder, real(ParameterId::ToolThicknessXY),
                          real(ParameterId::ToolThicknessZ), real(ParameterId::ToolHolderThickness));
  } else {
    tool =
        CToolpathToolData::Unset(Radians(real(ParameterId::ToolARotation)), Radians(real(ParameterId::ToolBRotation)),
                                 Radians(real(ParameterId::ToolCRotation)));
  }
  collection->toolData = tool;
}

bool EvaBoundingBoxPlan::Execute(CPlanProgress*) {
  double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
  // An edge that cannot be evaluated gives no rectangle rather than one at a made-up place.
  if (!GetParameter(ParameterId::YMin, yMin) || !GetParameter(ParameterId::XMin, xMin) ||
      !GetParameter(ParameterId::YMax, yMax) || !GetParameter(ParameterId::XMax, xMax))
    return false;
  CBox3f box;
  box.AddPoint(CVector3f(static_cast<float>(xMin), static_cast<float>(yMin), 0.0f));
  box.AddPoint(CVector3f(static_cast<float>(xMax), static_cast<float>(yMax), 0.0f));
  const CEntityKey frag = MakeRectangleBoundary(GetDatabase(), box);
  if (!frag.IsNull()) {
    // This holder is released at the end of the block, before StoreToolData opens its own on the
    // same collection.
    CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), Plan().GetOutputKey(ParameterId::Boundaries),
                                                       true);
    collection->Add(frag);
  }
  // The tool is recorded even when no rectangle was made; only the return value reports that
  // failure.
  StoreToolData();
  return !frag.IsNull();
}

// The static initialiser runs once, even with several threads calling, and later calls do nothing.
// The two plan classes are registered without a check, unlike the collection.
void RegisterBoundaryPlans() {
  static const bool registered = [] {
    // Only the collection kind these plans create: registering every kind would also replace the plans'
    // own group collection.
    if (!HasRegisteredEntityClass(CollectionType::Boundary))
      RegisterEntityClass(CollectionType::Boundary, [](std::int32_t) -> CEntityBase* { return new CTessBoundaryCollection(); });
    RegisterEntityClass(CBoundariesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CBoundariesPlan(); });
    RegisterEntityClass(CBoundingBoxPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CBoundingBoxPlan(); });
    RegisterPlanEvaluatorClass<EvaBoundariesPlan>(CBoundariesPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaBoundingBoxPlan>(CBoundingBoxPlan::kTypeNumber);
    return true;
  }();
  (void)registered;
}
