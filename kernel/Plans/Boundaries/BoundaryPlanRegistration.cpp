#include "Plans/Boundaries/BoundaryPlanRegistration.h"

#include "Database/EntityFactory.h"
#include "Plans/Boundaries/CombinedBoundariesPlan.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/DetectTopCurvesPlan.h"
#include "Plans/Boundaries/EditableBoundariesPlan.h"
#include "Plans/Boundaries/SilhouetteBoundaryPlan.h"
#include "Plans/Framework/PlanEvaluatorTable.h"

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
    return true;
  }();
  (void)registered;
}
