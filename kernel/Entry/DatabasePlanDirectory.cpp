#include "Entry/DatabasePlanDirectory.h"

#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Diagnostics/ProblemReport.h"
#include "Entry/PlanRecord.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanKind.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {
}

std::vector<CEntityKey> CDatabasePlanDirectory::CollectInputs(CEntityKey plan) {
  CEntityHolderR<CPlanBase> entity(&database_, plan, true);
  EntityList inputs;
  entity->CollectInputs(inputs);
  std::vector<CEntityKey> keys;
  for (int i = 0; i < inputs.GetCount(); ++i) keys.push_back(inputs[i]);
  return keys;
}

bool CDatabasePlanDirectory::IsFailureSuppressed(CEntityKey plan) {
  EvaPlan evaluator(&database_, plan);
  bool suppressed = false;
  if (!evaluator.HasParameter(ParameterId::SuppressFail)) return false;
  return evaluator.GetParameter(ParameterId::SuppressFail, suppressed) && suppressed;
}

CString CDatabasePlanDirectory::GetPlanName(CEntityKey plan) {
  CEntityAttributesHolderR attributes(&database_, plan, false);
  return attributes ? attributes->GetName() : CString();
}

std::int32_t CDatabasePlanDirectory::GetPlanType(CEntityKey plan) { return GetPlanTypeOf(database_, plan); }

PlanRunOutcome CDatabasePlanDirectory::RunPlan(CEntityKey plan, CPlanRecord& record) {
  // The plan's own evaluator class does the work; a type without one fails here with 8015.
  EvaluatorHolder<EvaPlan> evaluator;
  evaluator.Assign(CreatePlanEvaluator(&database_, plan, &record).release());
  if (!evaluator->Validate()) return PlanRunOutcome::ValidationFailed;
  CPlanProgress scope(&record, record.TimerCategory());
  const bool completed = evaluator->Run(&scope);
  scope.Finish();
  return completed ? PlanRunOutcome::Completed : PlanRunOutcome::Failed;
}

void CDatabasePlanDirectory::ReportFailure(CEntityKey plan) {
  if (ProblemReportsWanted()) WriteProblemReport(database_, plan, true, CString());
}
