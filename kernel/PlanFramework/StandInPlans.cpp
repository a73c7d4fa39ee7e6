#include "PlanFramework/StandInPlans.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"

std::int32_t SourcePlanType(const CPlanBase& plan, ParameterId inputId) {
  CEntityDatabase* database = plan.GetDatabase();
  // Without a database the source cannot be looked up, so the plan answers with its own stored
  // type.
  if (!database) return plan.GetStoredType();
  const CTypedDtbObjectPtrR<CPlanBase> source(database, plan.GetInputKey(inputId), true);
  return source->GetPlanType();
}

bool DeclareStandInOutputs(CPlanBase& plan, CEntityDatabase* database, CEntityKey sourceKey,
                           const std::function<bool(std::size_t index, ParameterId id)>& isNew) {
  // A copy: declaring outputs may create entities, and the source is released before that.
  std::vector<CPlanLink> outputs;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, sourceKey, true);
    outputs = source->Outputs();
  }
  bool declared = true;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const CPlanLink& link = outputs[i];
    const bool added = isNew(i, link.id) ? plan.AddOutput(link.id, database->GetEntityTypeNumber(link.key), link.flag)
                                         : plan.AddExistingOutput(link.id, link.key, link.flag);
    // The output is declared before the flag is combined, so after one failure the rest are still
    // declared.
    declared = declared && added;
  }
  return declared;
}
