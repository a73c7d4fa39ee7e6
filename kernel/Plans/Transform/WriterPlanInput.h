#pragma once
// The plans a writer plan puts into its file: those of the plan of plans its entity parameter names, nested
// plans of plans descended into, in order. A missing key or another entity fails through the read reference.

#include <cstdint>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Templates/TypedDtbObjectPtrR.h"

inline EntityList WriterPlanInput(EvaPlan& evaluator, ParameterId entitiesId) {
  CEntityKey entities;
  evaluator.GetParameter(entitiesId, entities);
  EntityList plans;
  const CTypedDtbObjectPtrR<CPlanOfPlans> group(evaluator.GetDatabase(), entities, true);
  group->AddOwnKey(plans);
  return plans;
}
