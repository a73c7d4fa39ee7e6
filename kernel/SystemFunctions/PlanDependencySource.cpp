#include "SystemFunctions/PlanDependencySource.h"

#include <memory>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "Runtime/NumberText.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

bool IsPlanOrPlanCollection(std::int32_t typeNumber) {
  return IsPlanTypeRole(typeNumber) || typeNumber == CPlanCollection::kTypeNumber;
}

EntityList InputPlans(CEntityDatabase& database, CEntityKey key) {
  EntityList dependencies(false);
  const CEntityHolderR<CPlanBase> plan(&database, key, true);
  // Geometry, tessellations and other inputs are data the plan reads, not plans that must come before it.
  for (const CPlanLink& input : plan->Inputs())
    if (!input.key.IsNull() && IsPlanOrPlanCollection(database.GetEntityTypeNumber(input.key)))
      dependencies.Append(input.key);
  return dependencies;
}

EntityList CollectionMembers(CEntityDatabase& database, CEntityKey key) {
  EntityList dependencies(false);
  const CEntityHolderR<CPlanCollection> collection(&database, key, true);
  for (CEntityKey member : collection->members) dependencies.Append(member);
  return dependencies;
}

}  // namespace

EntityList CPlanDependencySource::GetDependencies(CEntityDatabase& database, CEntityKey key) const {
  if (key.IsNull()) return EntityList(false);
  const std::int32_t typeNumber = database.GetEntityTypeNumber(key);
  if (IsPlanTypeRole(typeNumber)) return InputPlans(database, key);
  if (typeNumber == CPlanCollection::kTypeNumber) return CollectionMembers(database, key);
  if (typeNumber == CFrameWindowEntity::kTypeNumber) {
    const CEntityHolderR<CFrameWindowEntity> frameWindow(&database, key, true);
    return frameWindow->GetPlans();
  }
  return EntityList(false);
}

int CPlanDependencySource::GetSequenceValue(CEntityDatabase& database, CEntityKey key) const {
  if (!IsPlanTypeRole(database.GetEntityTypeNumber(key))) return key.Value();
  CString expression;
  {
    const CEntityHolderR<CPlanBase> plan(&database, key, true);
    if (plan->HasParameter(ParameterId::PlanInstance))
      expression = plan->FindParameter(ParameterId::PlanInstance).defaultExpression;
  }
  // Instance numbers are nearly always plain literals: reading them saves compiling the plan's parameters.
  int value = 0;
  if (ParseIntStrict(expression, value)) return value;
  EvaPlan evaluator(&database, key);
  IntList values;
  if (!evaluator.GetListParameter(ParameterId::PlanInstance, values) || values.IsEmpty()) return 0;
  return values[0];
}

void InstallPlanDependencySource() { InstallDependencySource(std::make_shared<CPlanDependencySource>()); }
