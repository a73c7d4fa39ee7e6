// CreatePlan: a macro's way of adding work to a kernel call. The plan is built through the sheet of its type on
// the type's defaults plan, shown only when the macro asks for dialogs and a screen exists, and handed to the
// scheduler through the database.

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Plans/Framework/PlanEditor.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanDialogFactory.h"
#include "UI/SheetView.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Runtime/KernelSettings.h"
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

void SetAutoSaveAsDefaultsReader(AutoSaveAsDefaultsReader reader) { SetSheetAutoSaveAsDefaultsReader(reader); }

void Native_CreatePlan(CMacroProgram& program, CMacroList* result) {
  // Every check comes before anything is made.
  const std::int32_t planType = IntArgument(program, 0);
  const bool displayDialogs = BoolArgument(program, 5);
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
    const std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(database, database->GetSingletonEntity(planType));
    program.Require(sheet != nullptr);
    sheet->SetInputsByName(NamesOf(inputNames), keys);
    sheet->SetParametersByName(NamesOf(parameterNames), texts);
    // The catalogue's tip and holder override the macro's values of the same names; a plan whose chosen
    // tool cannot be had is not made.
    program.Require(ApplyToolLibraryEntry(sheet->Editor()));
    const bool screenShots = KernelSettings::Get().GetEnableAutomatedScreenShotCapture();
    if (displayDialogs || screenShots) {
      const int result = screenShots ? DoModalWithAutoAccept(*sheet) : sheet->DoModal();
      program.Require(result == CPlanBaseDlg::kIdOK);
    }
    sheet->Store(plan, true, displayDialogs || screenShots);
  }
  program.Require(!plan.IsNull());
  if (database->SubmitPlan(plan) && planType == kProjectSettingsPlanType) database->RunPlanNow(plan);
  result->Clear();
  result->AddEntity(plan.Value());
}
