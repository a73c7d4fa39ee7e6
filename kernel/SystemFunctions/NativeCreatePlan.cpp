// CreatePlan: a macro's way of adding work to a kernel call. The plan is built by the headless editor on the
// type's prototype and handed to the scheduler through the database.

#include <atomic>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Plans/Framework/PlanEditor.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Runtime/KernelSettings.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

constexpr std::int32_t kProjectSettingsPlanType = 5201;

bool ReadAutoSaveAsDefaults() { return KernelSettings::Get().GetAutoSaveAsDefaults(); }

std::atomic<AutoSaveAsDefaultsReader> autoSaveAsDefaults{ReadAutoSaveAsDefaults};

bool AutoSaveAsDefaults() { return autoSaveAsDefaults.load()(); }

CPlanEditorNames NamesOf(const CMacroList& list) {
  CPlanEditorNames names;
  names.sorted = list.IsSorted();
  for (int i = 0; i < list.GetCount(); ++i) names.names.push_back(list.GetString(i));
  return names;
}

}  // namespace

void SetAutoSaveAsDefaultsReader(AutoSaveAsDefaultsReader reader) {
  autoSaveAsDefaults.store(reader ? reader : ReadAutoSaveAsDefaults);
}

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
    // The catalogue's tip and holder override the macro's values of the same names.
    ApplyToolLibraryEntry(editor);
    plan = editor.CreatePlan(true);
  }
  program.Require(!plan.IsNull());
  // The editor is taken as confirmed with its "save as defaults" choice; the host's setting decides.
  if (AutoSaveAsDefaults()) database->SetPlanPrototype(planType, plan);
  if (database->SubmitPlan(plan) && planType == kProjectSettingsPlanType) database->RunPlanNow(plan);
  result->Clear();
  result->AddEntity(plan.Value());
}
