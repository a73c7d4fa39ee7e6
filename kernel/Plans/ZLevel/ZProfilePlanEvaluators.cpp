// The evaluators of the waterline, area clearance and core roughing plans, and the registration of their
// entity and evaluator classes.

#include "Database/EntityDatabase.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/ProgressScope.h"

namespace {

// Runs the levels, then hands the plan's fragment adjacency back marked changed, so that the plans that
// depend on the passes see them; a run that throws leaves it unmarked.
bool RunAndRelease(EvaZProfilePlan& plan, CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  const bool result = plan.RunLevels(run);
  plan.fragAdjacency.Release();
  if (!plan.fragAdjacencyKey.IsNull()) plan.GetDatabase()->MarkEntityChanged(plan.fragAdjacencyKey);
  return result;
}

}  // namespace

EvaWaterlinePassesPlan::EvaWaterlinePassesPlan(CEntityDatabase* database, const CEntityKey& key,
                                               const CPlanRecord* record)
    : EvaZProfilePlan(database, key, record) {
  clearance = false;
}

bool EvaWaterlinePassesPlan::Execute(CPlanProgress* progress) { return RunAndRelease(*this, progress); }

EvaAreaClearancePlan::EvaAreaClearancePlan(CEntityDatabase* database, const CEntityKey& key,
                                           const CPlanRecord* record)
    : EvaZProfilePlan(database, key, record) {
  clearance = true;
}

bool EvaAreaClearancePlan::Execute(CPlanProgress* progress) { return RunAndRelease(*this, progress); }

EvaCoreRoughingPassesPlan::EvaCoreRoughingPassesPlan(CEntityDatabase* database, const CEntityKey& key,
                                                     const CPlanRecord* record)
    : EvaZProfilePlan(database, key, record) {
  clearance = true;
}

bool EvaCoreRoughingPassesPlan::Execute(CPlanProgress* progress) { return RunAndRelease(*this, progress); }

void RegisterZProfilePlans() {
  RegisterZProfilePlanEntities();
  RegisterPlanEvaluatorClass<EvaWaterlinePassesPlan>(CWaterlinePassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaAreaClearancePlan>(CAreaClearancePassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaCoreRoughingPassesPlan>(CCoreRoughingPassesPlan::kTypeNumber);
}
