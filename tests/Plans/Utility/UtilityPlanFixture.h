#pragma once
// Utility plans on a database with every kernel class, made as a macro's CreatePlan makes them: the type's
// prototype edited by input and parameter names, then stored with its outputs.

#include <string>
#include <utility>
#include <vector>

#include "../PlanTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/Utility/ProjectSettingsPlan.h"
#include "Plans/Utility/SelectPlan.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace utility_test {

class UtilityPlanTest : public plan_test::PlanDatabaseTest {
protected:
  UtilityPlanTest() {
    RegisterKernelClasses();
    // The shared plan fixture gives 5212 a stand-in class; the selection plan is the real one here.
    RegisterEntityClass(CSelectPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CSelectPlan(); });
  }

  CEntityKey CreateLikeMacro(std::int32_t type, const std::vector<std::pair<CString, CEntityKey>>& inputs,
                             const std::vector<std::pair<CString, CString>>& parameters) {
    CPlanEditorNames inputNames, parameterNames;
    std::vector<CEntityKey> keys;
    std::vector<CString> texts;
    for (const auto& [name, key] : inputs) inputNames.names.push_back(name), keys.push_back(key);
    for (const auto& [name, text] : parameters) parameterNames.names.push_back(name), texts.push_back(text);
    CPlanEditor editor(&db, db.GetSingletonEntity(type));
    editor.ApplyInputs(inputNames, keys);
    editor.ApplyParameters(parameterNames, texts);
    return editor.CreatePlan(true);
  }

  bool Run(CEntityKey plan) {
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    return evaluator && evaluator->Run(nullptr);
  }
  bool Validates(CEntityKey plan) {
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    return evaluator && evaluator->Validate();
  }

  CEntityKey OutputOf(CEntityKey plan, ParameterId id) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(id);
  }
  std::vector<CEntityKey> Members(CEntityKey collection) {
    CEntityHolderR<CEntityCollection> c(&db, collection, true);
    return c->members.Elements();
  }
};

}  // namespace utility_test
