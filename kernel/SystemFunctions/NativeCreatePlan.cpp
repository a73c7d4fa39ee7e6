// CreatePlan: a macro's way of adding work to a kernel call. The plan is built by the headless editor on the
// type's prototype and handed to the scheduler through the database.

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Plans/PlanEditor.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

constexpr std::int32_t kProjectSettingsPlanType = 5201;

CPlanEditorNames NamesOf(const CMacroList& list) {
  CPlanEditorNames names;
  names.sorted = list.IsSorted();
  for (int i = 0; i < list.GetCount(); ++i) names.names.push_back(list.GetString(i));
  return names;
}

}  // namespace

void Native_CreatePlan(CMacroProgram& program, CMacroList* result) {
  // Every check comes before anything is made.
  const std::int32_t planType = IntArgument(program, 0);
  BoolArgument(program, 5);  // no editor is ever shown, so the flag changes nothing
  program.Require(IsPlanTypeRole(planType));
  const CMacroList& inputNames = ListArgument(program, 1, CMacroType::String);
  const CMacroList& inputKeys = ListArgument(program, 2, CMacroType::Entity);
  program.Require(inputKeys.GetCount() == inputNames.GetCount());
  const CMacroList& parameterNames = ListArgument(program, 3, CMacroType::String);
  const CMacroList& parameterTexts = ListArgument(program, 4, CMacroType::String);
  program.Require(parameterTexts.GetCount() == parameterNames.GetCount());
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);

  std::vector<CEntityKey> keys;
  for (int i = 0; i < inputKeys.GetCount(); ++i) keys.emplace_back(inputKeys.GetEntity(i));
  std::vector<CString> texts;
  for (int i = 0; i < parameterTexts.GetCount(); ++i) texts.push_back(parameterTexts.GetString(i));

  CEntityKey plan;
  {
    CPlanEditor editor(database, database->GetSingletonEntity(planType));
    editor.ApplyInputs(NamesOf(inputNames), keys);
    editor.ApplyParameters(NamesOf(parameterNames), texts);
    plan = editor.CreatePlan(true);
  }
  program.Require(!plan.IsNull());
  if (database->SubmitPlan(plan) && planType == kProjectSettingsPlanType) database->RunPlanNow(plan);
  result->Clear();
  result->AddEntity(plan.Value());
}
