#include "Plans/Boundaries/BoundaryPlanRegistration.h"

#include "Database/EntityFactory.h"
#include "Plans/Boundaries/BoundaryPlanDialogs.h"
#include "Plans/Boundaries/CombinedBoundariesPlan.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/DetectTopCurvesPlan.h"
#include "Plans/Boundaries/EditableBoundariesPlan.h"
#include "Plans/Boundaries/SilhouetteBoundaryPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"

namespace {

template <class Plan>
void RegisterPlanClass() {
  RegisterEntityClass(Plan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new Plan(); });
}

}  // namespace

void RegisterBoundaryPlanFamily() {
  static const bool registered = [] {
    RegisterPlanClass<CConvertToBoundaryPlan>();
    RegisterPlanClass<CConvexHullBoundaryPlan>();
    RegisterPlanClass<CEditableBoundariesPlan>();
    RegisterPlanClass<CUnionBoundariesPlan>();
    RegisterPlanClass<CIntersectBoundariesPlan>();
    RegisterPlanClass<CSubtractBoundariesPlan>();
    RegisterPlanClass<COffsetBoundariesPlan>();
    RegisterPlanClass<CSilhouetteBoundaryPlan>();
    RegisterPlanClass<CDetectTopCurvesPlan>();
    RegisterPlanClass<CConvertPCurveToTopCurvePlan>();
    RegisterPlanEvaluatorClass<EvaDetectTopCurvesPlan>(CDetectTopCurvesPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaConvertPCurveToTopCurvePlan>(CConvertPCurveToTopCurvePlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaConvertToBoundaryPlan>(CConvertToBoundaryPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaConvexHullBoundaryPlan>(CConvexHullBoundaryPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaEditableBoundariesPlan>(CEditableBoundariesPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaSilhouetteBoundaryPlan>(CSilhouetteBoundaryPlan::kTypeNumber);
    for (std::int32_t type : {CUnionBoundariesPlan::kTypeNumber, CIntersectBoundariesPlan::kTypeNumber,
                              CSubtractBoundariesPlan::kTypeNumber, COffsetBoundariesPlan::kTypeNumber})
      RegisterPlanEvaluatorClass<EvaCombinedBoundariesPlan>(type);
    for (std::int32_t type : {5131, 5160, 5168, 5169, 5181, 5182, 5183, 5184}) RegisterPlanDialog(type, CreateBoundaryPlanDialog);
    return true;
  }();
  (void)registered;
}
