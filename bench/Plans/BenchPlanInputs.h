#pragma once
// The input side of the plan benchmarks: plans that only hold an output, entity collections of one member, and
// editing a plan entity in place.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace bench_plans {

// An input plan: it only holds an output.
class CInputPlan : public CPlanBase {
public:
  explicit CInputPlan(std::int32_t type) : CPlanBase(type) {}
};

constexpr std::int32_t kInputPlanType = 5212;

inline void RegisterInputPlanClass() {
  RegisterEntityClass(kInputPlanType, [](std::int32_t t) -> CEntityBase* { return new CInputPlan(t); });
}

template <class Change>
void EditPlan(CEntityDatabase& database, const CEntityKey& key, Change change) {
  CEntityBase* entity = database.AcquireEntity(key, AccessMode::Write, true);
  change(*dynamic_cast<CPlanBase*>(entity));
  database.ReleaseEntity(key);
}

inline CEntityKey CollectionOf(CEntityDatabase& database, std::int32_t type, const CEntityKey& member) {
  CEntityKey key;
  CEntityHolderW<CEntityCollection> c(&database, key, type);
  c->Add(member);
  return key;
}

// An input plan holding the key as its output; a benchmark cannot go on without it.
inline CEntityKey InputPlanHolding(CEntityDatabase& database, ParameterId output, const CEntityKey& key) {
  CEntityKey plan;
  if (!database.CreateEntity(kInputPlanType, plan)) std::abort();
  EditPlan(database, plan, [&](CPlanBase& p) { p.AddExistingOutput(output, key); });
  return plan;
}

// A plan made as the macro's CreatePlan makes it, and run at once unless it is the plan to measure.
inline CEntityKey MakePlan(CEntityDatabase* database, std::int32_t type, std::vector<CString> inputs,
                           std::vector<CEntityKey> keys, std::vector<CString> parameters, std::vector<CString> texts,
                           bool run = true) {
  CEntityKey plan;
  {
    CPlanEditor editor(database, database->GetSingletonEntity(type));
    editor.ApplyInputs({std::move(inputs)}, keys);
    editor.ApplyParameters({std::move(parameters)}, texts);
    plan = editor.CreatePlan(true);
  }
  if (run && !CreatePlanEvaluator(database, plan)->Run(nullptr)) throw std::runtime_error("a set-up plan failed");
  return plan;
}

}  // namespace bench_plans
