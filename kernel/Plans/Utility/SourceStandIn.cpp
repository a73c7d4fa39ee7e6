#include "Plans/Utility/SourceStandIn.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"

std::int32_t SourceEntityType(const CPlanBase& plan, std::int32_t inputId) {
  CEntityDatabase* database = plan.GetDatabase();
  if (!database) return plan.GetStoredType();
  const CTypedDtbObjectPtrR<CPlanBase> source(database, plan.GetInputKey(inputId), true);
  return source->GetPlanType();
}

void DeclareStandInOutputs(CPlanBase& plan, CEntityDatabase* database, CEntityKey sourceKey,
                           const std::function<bool(std::size_t index, std::int32_t id)>& isNew) {
  const CTypedDtbObjectPtrR<CPlanBase> source(database, sourceKey, true);
  const std::vector<CPlanLink>& outputs = source->Outputs();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const CPlanLink& link = outputs[i];
    if (isNew(i, link.id))
      plan.AddOutput(link.id, database->GetEntityTypeNumber(link.key), link.flag);
    else
      plan.AddExistingOutput(link.id, link.key, link.flag);
  }
}
