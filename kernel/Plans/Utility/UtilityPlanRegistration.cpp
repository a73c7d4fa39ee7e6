#include "Plans/Utility/UtilityPlanRegistration.h"

#include "Database/EntityFactory.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/Utility/CompactMemoryPlan.h"
#include "Plans/Utility/MetaPlan.h"
#include "Plans/Utility/ParameterSpacePlan.h"
#include "Plans/Utility/ProjectSettingsPlan.h"
#include "Plans/Utility/SelectPlan.h"
#include "Plans/Utility/ShaftProfilePlan.h"

namespace {

template <class Plan, class Evaluator>
void RegisterPlan() {
  RegisterEntityClass(Plan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new Plan(); });
  RegisterPlanEvaluatorClass<Evaluator>(Plan::kTypeNumber);
}

}  // namespace

void RegisterUtilityPlans() {
  static const bool registered = [] {
    RegisterPlan<CProjectSettingsPlan, EvaProjectSettingsPlan>();
    RegisterPlan<CSelectPlan, EvaSelectPlan>();
    RegisterPlan<CMetaPlan, EvaMetaPlan>();
    RegisterPlan<CShaftProfilePlan, EvaShaftProfilePlan>();
    RegisterPlan<CCompactMemoryPlan, EvaCompactMemoryPlan>();
    RegisterPlan<CParameterSpacePlan, EvaParameterSpacePlan>();
    return true;
  }();
  (void)registered;
}
