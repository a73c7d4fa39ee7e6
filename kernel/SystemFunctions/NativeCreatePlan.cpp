// CreatePlan: a macro's way of adding work to a kernel call. The plan is built through the sheet of its type on
// the type's defaults plan, shown only when the macro asks for dialogs and a screen exists, and handed to the
// scheduler through the database.

#include <cstdlib>
#include <string>
#include <string_view>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/CollectionInputs.h"
#include "PlanFramework/ParameterRanges.h"
#include "PlanFramework/ValidationText.h"
#include "PlanFramework/PlanEditor.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanDialogFactory.h"
#include "UI/SheetView.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Macro/MacroLog.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/CallPlace.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kProjectSettingsPlanType = 5201;

void Refuse(CMacroProgram& program, const CString& text) { RefuseAtCall(program, text); }

// A host that takes a misspelt parameter for a failure says so: "refuse" makes CreatePlan refuse a parameter
// name the plan does not have, where the language would ignore it with a warning.
constexpr const char* kUnknownParametersVariable = "MILLROOK_UNKNOWN_PARAMETERS";

bool RefusesUnknownParameters() {
  const char* value = std::getenv(kUnknownParametersVariable);
  return value && std::string_view(value) == "refuse";
}

// Such a host (kernel-run sets the variable either way) also has a text that is no expression, or a plain value
// that computes no finite number, refused where it is given; others, such as a writer rebuilding stored plans,
// store any text, as the language has it.
bool ChecksParameterTexts() { return std::getenv(kUnknownParametersVariable) != nullptr; }

// The declared inputs that are given no plan, separated by ", ".
CString MissingInputNames(EvaPlan& evaluator) {
  CString names;
  for (const CPlanLink& link : evaluator.Plan().Inputs()) {
    CEntityKey key;
    try {
      evaluator.GetParameter(link.id, key);
    } catch (const CException&) {
      key = CEntityKey();
    }
    if (!key.IsNull()) continue;
    if (!names.IsEmpty()) names += u", ";
    names += LoadResourceString(link.id);
  }
  return names;
}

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
  if (!IsPlanTypeRole(planType)) Refuse(program, FormatResourceString(MessageId::NotAPlanType65001, planType));
  const CString planName = GetEntityTypeName(planType);
  const CMacroList& inputNames = ListArgument(program, 1, CMacroType::String);
  const CMacroList& inputKeys = ListArgument(program, 2, CMacroType::Entity);
  if (inputKeys.GetCount() != inputNames.GetCount())
    Refuse(program, FormatResourceString(MessageId::InputCountsDiffer, planType, planName, inputNames.GetCount(),
                                         inputKeys.GetCount()));
  const CMacroList& parameterNames = ListArgument(program, 3, CMacroType::String);
  const CMacroList& parameterTexts = ListArgument(program, 4, CMacroType::String);
  if (parameterTexts.GetCount() != parameterNames.GetCount())
    Refuse(program, FormatResourceString(MessageId::ParameterCountsDiffer, planType, planName,
                                         parameterNames.GetCount(), parameterTexts.GetCount()));
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);

  std::vector<CEntityKey> keys;
  for (int i = 0; i < inputKeys.GetCount(); ++i) keys.emplace_back(inputKeys.GetEntity(i));
  for (int i = 0; i < inputKeys.GetCount(); ++i) {
    const std::optional<CString> members = CollectionInputMembers(planType, inputNames.GetString(i));
    const CEntityKey given = keys[static_cast<std::size_t>(i)];
    if (!members || !IsSingleEntity(database, given)) continue;
    const std::int32_t givenType = database->GetEntityTypeNumber(given);
    Refuse(program, FormatResourceString(MessageId::InputTakesACollection, planType, planName,
                                         inputNames.GetString(i), *members, givenType, GetEntityTypeName(givenType)));
  }
  std::vector<CString> texts;
  for (int i = 0; i < parameterTexts.GetCount(); ++i) texts.push_back(parameterTexts.GetString(i));

  CEntityKey plan;
  {
    const std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(database, database->GetSingletonEntity(planType));
    program.Require(sheet != nullptr);
    // Names the plan does not have are ignored, as the language has it, but not silently.
    for (const CString& name : sheet->Editor().UnknownInputNames(NamesOf(inputNames)))
      LogAtCall(program, MacroLogSeverity::Warning,
                FormatResourceString(MessageId::UnknownInput, planType, planName, name));
    for (const CString& name : sheet->Editor().UnknownParameterNames(NamesOf(parameterNames))) {
      if (RefusesUnknownParameters())
        Refuse(program, FormatResourceString(MessageId::UnknownParameterRefused, planType, planName, name));
      LogAtCall(program, MacroLogSeverity::Warning,
                FormatResourceString(MessageId::UnknownParameter, planType, planName, name));
    }
    sheet->SetInputsByName(NamesOf(inputNames), keys);
    std::vector<ParameterId> given;
    if (ChecksParameterTexts()) {
      // A text that does not compile is refused below with its parameter and place: the compiler's own line
      // ("MacroStringScanner(1): error: Syntax error.") would say neither.
      CThreadDatabaseScope quiet(nullptr);
      given = sheet->SetParametersByName(NamesOf(parameterNames), texts);
    } else {
      given = sheet->SetParametersByName(NamesOf(parameterNames), texts);
    }
    const auto refuseValue = [&](MessageId message, ParameterId id) {
      Refuse(program, FormatResourceString(message, planType, planName, sheet->Editor().ParameterText(id),
                                           sheet->Editor().Evaluator().FindParameter(id).Name()));
    };
    // A text that is no expression would fail every evaluation of the plan, and name the parameter it broke
    // nowhere; one that computes no number would machine at nothing.
    if (ChecksParameterTexts()) {
      if (const std::optional<ParameterId> uncompiled = sheet->Editor().FirstUncompiledText(given))
        refuseValue(MessageId::ValueNotAnExpression, *uncompiled);
      if (const std::optional<ParameterId> nonFinite = sheet->Editor().FirstNonFiniteValue(given))
        refuseValue(MessageId::ValueNotFinite, *nonFinite);
    }
    if (const std::optional<ParameterId> refused = sheet->Editor().FirstRefusedPlainValue(given)) {
      const CPlanParameter& parameter = sheet->Editor().Evaluator().FindParameter(*refused);
      const CParameterRange* range = FindParameterRange(*refused);
      Refuse(program, FormatResourceString(MessageId::ValueOutsideRange, planType, planName,
                                           sheet->Editor().ParameterText(*refused), parameter.Name(),
                                           range ? range->Text() : AllowedValuesText(parameter.validationExpression)));
    }
    // The catalogue's tip and holder override the macro's values of the same names; a plan whose chosen
    // tool cannot be had is not made.
    try {
      (void)LoadToolLibraryParameters(sheet->Editor());
    } catch (const CToolLibraryError& error) {
      Refuse(program, error.Description());
    }
    const bool screenShots = KernelSettings::Get().GetEnableAutomatedScreenShotCapture();
    if (displayDialogs || screenShots) {
      const int result = screenShots ? DoModalWithAutoAccept(*sheet) : sheet->DoModal();
      program.Require(result == CPlanBaseDlg::kIdOK);
    }
    try {
      sheet->Store(plan, true, displayDialogs || screenShots);
    } catch (const CException&) {
      // A plan that makes its outputs from an input cannot be made without it.
      const CString missing = MissingInputNames(sheet->Editor().Evaluator());
      if (missing.IsEmpty()) throw;
      Refuse(program, FormatResourceString(MessageId::InputMissing, planType, planName, missing));
    }
  }
  program.Require(!plan.IsNull());
  if (database->SubmitPlan(plan) && planType == kProjectSettingsPlanType) database->RunPlanNow(plan);
  result->Clear();
  result->AddEntity(plan.Value());
}
