/*
 * Declares a plan with many parameters given as expression text that refers to its input through
 * `ToolpathIn()`. Tool values are copied from the input plan, while cutting data is read from that
 * plan's first output for two plan types and otherwise starts from fixed defaults. Creating
 * outputs publishes the input plan's toolpath key again, so executing has nothing left to do. For
 * the same two types the dialog puts the cutting data back to its default expressions before it
 * initialises.
 */
#include "Plans/Editing/CuttingParametersPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "Plans/Editing/CopiedParameters.h"
#include "PlanFramework/ByName.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// The same two types as 5214 and 5224 in the constructor's `e`; the dialog's reset and the default
// expressions have to agree on them.
constexpr std::int32_t kLoadToolpathsPlan = 5214;
constexpr std::int32_t kUVFineFinishingMacroPlan = 5224;

CString PlanIs(std::int32_t type) { return u"PlanTypeNumber(ToolpathIn()) == " + IntToString(type); }

}  // namespace

CCuttingParametersPlan::CCuttingParametersPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  using QuantityKind::None;
  AddInput(ParameterId::ToolpathIn, PlanLinkKind::Dependency);

  const CString w = PlanIs(5148), a = PlanIs(5149), c = PlanIs(5217), h = PlanIs(5196);
  const CString d = ByName<u"(EvaluateI(ToolpathIn(), LinkWaterlineDirectionStyle) == 0 || EvaluateI(ToolpathIn(), "
                           u"LinkWaterlineDirectionStyle) == 1)">;
  // Types 5149, 5217 and 5196 qualify outright, 5148 only with direction style 0 or 1. With style
  // 2 on a 5148 plan, `m` is false and so are `l` and `f`.
  const CString m = a + u" || (" + w + u" && " + d + u") || " + c + u" || " + h;
  // The brackets matter: `m` is a chain of `||`, and `&&` binds tighter, so without them the
  // enabling switch would apply to the last type alone.
  const CString l = u"(" + m + u") && FeedrateControlEnabled()";
  const CString f = u"(" + l + u") && FeedrateControlFirstPassReductionEnabled()";
  const CString e = PlanIs(5214) + u" || " + PlanIs(5224);
  const CString o = u"GetPlanOutputByIndex(ToolpathIn(), 0)";

  AddBoolParameter(ParameterId::FeedrateControlEnabled, false, u"true", m);
  AddRealParameter(ParameterId::FeedrateControlMin, None, 50.0, u"DDV_MinMaxReal(%1, 1.0, 100.0)", l);
  AddRealExpressionParameter(ParameterId::FeedrateControlMax, None, w + u" ? 100.0 : 100.0",
                             u"DDV_MinMaxReal(%1, 100.0, 500.0)", u"false");
  AddRealParameter(ParameterId::FeedrateControlChangeThreshold, None, 5.0, u"DDV_MinMaxReal(%1, 0.0, 100.0)", l);
  // Type 5148 is left out of this condition, although `m` admits it.
  AddBoolParameter(ParameterId::FeedrateControlFirstPassReductionEnabled, false, u"true",
                   u"(" + a + u" || " + c + u" || " + h + u") && " + l);
  AddRealParameter(ParameterId::FeedrateControlFirstPassReductionPercentage, None, 20.0,
                   u"DDV_MinMaxReal(%1, 0.0, 100.0)", f);
  AddRealParameter(ParameterId::FeedrateControlAreaClearanceScaleFactor, None, 0.3, u"DDV_MinReal(%1, 0.0)", f);

  // In these tables the function matches the base type, such as EvaluateS for a string and
  // EvaluateB for a flag. Each entry carries its own validation, so the calls below do not use the
  // thickness fallback.
  static constexpr CopiedParameter kTool[] = {
      {ParameterId::ToolLibraryCatalogue, CMacroType::String, None, u"EvaluateS", u"true"},
      {ParameterId::ToolLibraryToolTipID, CMacroType::Int, None, u"EvaluateI", u"true"},
      {ParameterId::ToolLibraryToolHolderID, CMacroType::Int, None, u"EvaluateI", u"true"},
      {ParameterId::ToolCutterDiameter, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolCutterDiameterAdjusted, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolCornerRadius, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolShaftRadius, CMacroType::Real, Length, u"EvaluateR", u"DDV_MinDistance(%1, ToolCornerRadius())"},
      {ParameterId::ToolIsBallNosed, CMacroType::Bool, None, u"EvaluateB", u"true"},
      {ParameterId::ToolFlatRadius, CMacroType::Real, Length, u"EvaluateR", u"DDV_MinDistance(%1, 0.0)"},
  };
  static constexpr CopiedParameter kThickness[] = {
      {ParameterId::ToolThicknessXY, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolThicknessZ, CMacroType::Real, Length, u"EvaluateR", u"true"},
  };
  DeclareCopiedParameters(*this, u"ToolpathIn()", kTool);
  DeclareCopiedParameters(*this, u"ToolpathIn()", kCopiedToolShape);
  DeclareCopiedParameters(*this, u"ToolpathIn()", kThickness);

  // For the spindle speed this gives `e ? GetCuttingParameterInt(o, id) : 3500` with `e`, `o` and
  // the id written out. `e` needs no brackets, since `||` binds tighter than `?:`.
  const auto fromInput = [&](const char16_t* getter, ParameterId id, const CString& otherwise) {
    return e + u" ? " + getter + u"(" + o + u", " + IntToString(ToInt(id)) + u") : " + otherwise;
  };
  AddExpressionParameter(ParameterId::ToolpathToolNumber, CMacroType::Int, None,
                         fromInput(u"GetCuttingParameterInt", ParameterId::ToolpathToolNumber, u"1"));
  AddRealParameter(ParameterId::ToolpathToolLength, Length, 0.0);
  AddIntParameter(ParameterId::WorkOffset, 0);
  AddExpressionParameter(ParameterId::ToolpathSpindleSpeed, CMacroType::Int, None,
                         fromInput(u"GetCuttingParameterInt", ParameterId::ToolpathSpindleSpeed, u"3500"));
  // Brackets are needed here, or `!` would negate the first comparison alone.
  const CString notFromInput = u"!(" + e + u")";
  for (auto [id, feed] : {std::pair<ParameterId, const char16_t*>{ParameterId::FeedrateRapid, u"10000"}, {ParameterId::FeedrateRampDown, u"2000"}, {ParameterId::FeedrateCutting, u"4000"}, {ParameterId::FeedrateRampUp, u"6000"}})
    AddRealExpressionParameter(id, Length, fromInput(u"GetCuttingParameterReal", id, feed), u"DDV_MinDistanceEx(%1, 0)",
                               notFromInput);
  // The fallback list must keep the order rapid, ramp down, cutting, ramp up, because moves find
  // their feed by index: with the defaults, index 2 gives 4000.
  AddParameter(ParameterId::ToolpathFeedrates, CMacroType(CMacroType::Real, 0), Length,
               fromInput(u"GetCuttingParameterRealList", ParameterId::ToolpathFeedrates,
                         u"[r: FeedrateRapid(), FeedrateRampDown(), FeedrateCutting(), FeedrateRampUp()]"),
               u"true", u"true", 0);
  AddExpressionParameter(ParameterId::ToolpathCoolant, CMacroType::Int, None,
                         fromInput(u"GetCuttingParameterInt", ParameterId::ToolpathCoolant, u"0"));
  AddRealParameter(ParameterId::CalculatedRequiredBodyLength, Length, 0.0, u"DDV_MinDistance(%1, 0)");
  AddStringParameter(ParameterId::CalculatedRequiredBodyShaftDefinition, CString());
  AddStringParameter(ParameterId::CalculatedRequiredBodyCatalogue, KernelSettings::Get().GetDefaultToolCatalogue());
  AddIntParameter(ParameterId::CalculatedRequiredBodyHolderID, -1);
  AddStringParameter(ParameterId::CalculatedRequiredBodyHolderName, CString());
  AddStringParameter(ParameterId::ToolpathComment, CString());
}

void CCuttingParametersPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CCuttingParametersPlan::Read(EntityArchive& archive) {
  // The version precedes the base data, in the order Write puts them; changing one side alone
  // would misread stored plans.
  ReadPlanRecordVersion(archive, kClassVersion);
  CPlanBase::Read(archive);
}

bool CCuttingParametersPlan::CreateOutputs(EvaPlan& evaluator) {
  CEntityKey input;
  evaluator.GetParameter(ParameterId::ToolpathIn, input);
  // The stored link stands in when the parameter gives no key.
  if (input.IsNull()) input = GetInputKey(ParameterId::ToolpathIn);
  CEntityKey toolpath;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(evaluator.GetDatabase(), input, true);
    toolpath = source->GetOutputKey(ParameterId::Toolpath);
  }
  // The key is the input plan's own, so no new collection is made and both plans refer to the same
  // one.
  AddExistingOutput(ParameterId::Toolpath, toolpath);
  return CPlanBase::CreateOutputs(evaluator);
}

bool EvaCuttingParametersPlan::Execute(CPlanProgress* progress) {
  if (progress) progress->SetProgress(1.0f);
  return true;
}

// The move classes and the order of ToolpathFeedrates have to agree, since the class is used
// directly as the index.
std::int32_t FeedrateIndexOfToolpathType(std::int32_t type) { return MoveClassOfToolpathType(type); }

CCuttingParametersDlg::CCuttingParametersDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({6701}, {});
}

bool CCuttingParametersDlg::OnInitDialog() {
  // Runs first, so that the base initialisation already meets the reset expressions.
  TakeCuttingDataExpressions();
  return CPlanBaseDlg::OnInitDialog();
}

void CCuttingParametersDlg::TakeCuttingDataExpressions() {
  CEntityKey input;
  // With no input plan there is no type to judge by, so the values stay as they are.
  if (!Evaluator().GetParameter(ParameterId::ToolpathIn, input) || input.IsNull()) return;
  const std::int32_t type = GetDatabase()->GetEntityTypeNumber(input);
  if (type != kLoadToolpathsPlan && type != kUVFineFinishingMacroPlan) return;
  // Tool number, spindle speed, coolant, then the rapid, ramp-down, cutting and ramp-up feeds.
  ResetParametersToDefaults({ParameterId::ToolpathToolNumber, ParameterId::ToolpathSpindleSpeed,
                             ParameterId::ToolpathCoolant, ParameterId::FeedrateRapid, ParameterId::FeedrateRampDown,
                             ParameterId::FeedrateCutting, ParameterId::FeedrateRampUp});
}
