#include "Plans/CataloguePlan.h"

#include "Database/CollectionRegistration.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "Plans/Inspection/InspectionPlans.h"
#include "Plans/Passes/AxiallyOffsetPassesPlan.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Plans/Linking/LinkingPlanClasses.h"
#include "Plans/MachiningBase/MachiningCatalogue.h"
#include "Plans/Framework/MachiningPlanGroups.h"
#include "Plans/Framework/PlanNatives.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanOfPlans.h"
#include "Plans/Passes/SisterToolingPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kConstraintBoundaries = 6977;
constexpr std::int32_t kSurfaces = 6831;
constexpr std::int32_t kProtectedSurfaces = 7288;
constexpr std::int32_t kDriveBoundaries = 6803;
constexpr std::int32_t kMachiningPassesIn = 7088;
constexpr std::int32_t kWppDriver = 7628;
constexpr std::int32_t kSourcePlan = 6841;
constexpr std::int32_t kTrimBoundaries = 7363;
constexpr std::int32_t kMachiningPasses = 6832;
constexpr std::int32_t kLinkClampSurfaces = 7354;
constexpr std::int32_t kToolpathIn = 6966;
constexpr std::int32_t kDrillingPlansIn = 7547;
constexpr std::int32_t kToolpath = 6960;

}  // namespace

std::vector<std::int32_t> CatalogueInputsOf(std::int32_t planType) {
  const std::vector<std::int32_t> surfaceInputs = {kConstraintBoundaries, kSurfaces, kProtectedSurfaces};
  if (MachiningPlanGroups::IsLinkingPlan(planType)) return {kMachiningPasses, kLinkClampSurfaces, kTrimBoundaries};
  switch (planType) {
    case 5130: case 5170: case 5177: return {kConstraintBoundaries, kSurfaces};
    case 5132: return {kDriveBoundaries, kConstraintBoundaries, kSurfaces, kProtectedSurfaces, kMachiningPassesIn};
    case 5133: return {kConstraintBoundaries, kMachiningPassesIn, kProtectedSurfaces, kWppDriver};
    case 5134: return {kSourcePlan};
    case 5136: return {kConstraintBoundaries, kMachiningPassesIn, kSurfaces};
    case 5138: return {kConstraintBoundaries, kDriveBoundaries, kSurfaces, kProtectedSurfaces};
    case 5142: return {kTrimBoundaries, kMachiningPassesIn, kProtectedSurfaces};
    case 5151: case 5209: return {kMachiningPassesIn, kProtectedSurfaces};
    case 5171: return {kConstraintBoundaries, kTrimBoundaries, kDriveBoundaries, kSurfaces, kProtectedSurfaces};
    case 5179: return {kMachiningPassesIn};
    case 5189: return {kDriveBoundaries, kConstraintBoundaries, kSurfaces, kProtectedSurfaces};
    case 5207: return {kToolpathIn, kProtectedSurfaces};
    case 5222: return {kDrillingPlansIn, kConstraintBoundaries, kSurfaces, kProtectedSurfaces};
    case 5225: return {kConstraintBoundaries, kSurfaces, kMachiningPassesIn};
    default: return surfaceInputs;
  }
}

namespace {

void AddEntityExpression(CPlanBase& plan, std::int32_t id, const CString& expression) {
  plan.AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None, expression);
}

// A derived plan machines the model of its tool source: the surface, protection and boundary plans it does
// not take as inputs are those of the source plan.
void DeclareInheritedModel(CPlanBase& plan, std::int32_t toolSource) {
  for (std::int32_t id : {kSurfaces, kProtectedSurfaces, kConstraintBoundaries}) {
    if (plan.HasInput(id)) continue;
    AddEntityExpression(plan, id, u"EvaluateE(" + FormatParameterCall(toolSource) + u", " + IntToString(id) + u")");
  }
}

}  // namespace

CCataloguePlan::CCataloguePlan(std::int32_t planType) : CMachiningBasePlan(planType) {
  for (std::int32_t input : CatalogueInputsOf(planType)) AddInput(input, PlanLinkKind::Dependency);
  const std::int32_t toolSource = ToolSourceOf(*this, planType);
  if (toolSource != 0) DeclareInheritedModel(*this, toolSource);
  DeclareParameters(planType);
}

CUVFineFinishingMacroPlan::CUVFineFinishingMacroPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  AddInput(kConstraintBoundaries, PlanLinkKind::Dependency);
  AddInput(kSurfaces, PlanLinkKind::Dependency);
  const auto real = [this](std::int32_t id, std::int32_t kind, const char16_t* expression, const char16_t* validation,
                           const char16_t* enabled = u"true") {
    AddRealExpressionParameter(id, kind, expression, validation, enabled);
  };
  const CString extents = u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0)";
  real(7457, Length, u"0", u"DDV_MinDistance(%1, 0)", u"false");
  real(7456, Length, u"0", u"DDV_MinDistance(%1, 0)", u"false");
  real(6860, Length, u"0.02", u"DDV_MinDistanceEx(%1, 0)");
  real(6873, Length, u"1", u"DDV_MinDistanceEx(%1, 0)");
  AddRealExpressionParameter(7599, Length, u"RoundUp(GetZPosition(GetSinglet(" + extents + u", 1)) + 5.0)");
  AddRealExpressionParameter(6756, Length, u"RoundUp(GetZPosition(GetSinglet(" + extents + u", 1)) + 10.0)");
  AddRealExpressionParameter(7391, Length,
                             u"RoundUp((GetXPosition(GetSinglet(" + extents + u", 0)) + GetXPosition(GetSinglet(" + extents +
                                 u", 1))) / 2)");
  AddRealExpressionParameter(7392, Length,
                             u"RoundUp((GetYPosition(GetSinglet(" + extents + u", 0)) + GetYPosition(GetSinglet(" + extents +
                                 u", 1))) / 2)");
  real(7393, Length, u"RoundUp(LinkZClearance() + 2.0)", u"DDV_MinDistance(%1, LinkZClearance())");
  AddBoolParameter(7431, true);
  real(7275, Length, u"10", u"DDV_MinDistanceEx(%1, 0)");
  real(6845, Length, u"ToolCutterDiameter() / 2.0",
       u"DDV_MinDistanceEx(%1, 0) && DDV_MaxDistance(%1, ToolCutterDiameter() / 2.0)");
  real(7000, Length, u"2.5 * ToolCutterDiameter()",
       u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
       u"cos(90.0 - ToolTaperAngle())))");
  real(7598, Length, u"1000", u"DDV_MinDistanceEx(%1, 0)");
  real(6776, Length, u"2000", u"DDV_MinDistanceEx(%1, 0)");
  real(6833, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  real(6834, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  real(7427, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  AddBoolParameter(7617, false);
  AddStringParameter(7618, CString());
  real(7459, Length, u"ToolCutterDiameter()", u"true");
  AddExpressionParameter(6772, CMacroType::Bool, QuantityKind::None,
                         u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  real(6995, Angle, u"0", u"DDV_MinMaxReal(%1, 0, 90)");
  real(6846, Length, u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0",
       u"DDV_MinDistance(%1, ToolCornerRadius())");
  real(6782, Length, u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", u"DDV_MinDistance(%1, 0)");
  real(6996, Length, u"ToolFluteLength()", u"DDV_MinDistance(%1, ToolFluteLength())");
  real(7386, Length, u"ToolCutterDiameter()", u"DDV_MinDistanceEx(%1, 0)");
  real(7274, Length, u"FluteDiameter()", u"DDV_MinDistanceEx(%1, 0)");
  AddParameter(6968, CMacroType(CMacroType::Real, 0), Length, u"[r: ]", u"DDV_ToolHolderDefinition(%1)", u"true", 0);
  real(6998, Length, u"1", u"DDV_MinDistance(%1, 0)");
  // No default tool catalogue is configured in the kernel yet: an empty string literal.
  AddStringParameter(7262, CString());
  AddIntParameter(7263, -1);
  AddIntParameter(7264, -1);
  AddParameter(7604, CMacroType(CMacroType::Int, 0), QuantityKind::None, u"[i: ]", u"true", u"true", 0);
}

CUVFineFinishingMacroDlg::CUVFineFinishingMacroDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan) {
  AddPages({kMachiningPage, kToolPage, kLinkPage}, {});
}

void CUVFineFinishingMacroPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CUVFineFinishingMacroPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CUVFineFinishingMacroPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddOutput(kToolpath, CollectionType::Toolpath);
}

void RegisterPlanFramework() {
  static const bool registered = [] {
    RegisterPlanNatives();
    // The linking plan types have classes of their own.
    for (std::int32_t type : MachiningPlanGroups::CataloguePlanTypes())
      if (!MachiningPlanGroups::IsLinkingPlan(type))
        RegisterEntityClass(type, [](std::int32_t typeNumber) -> CEntityBase* { return new CCataloguePlan(typeNumber); });
    RegisterLinkingPlanClasses();
    // The drilling cycle's own class takes its type over from the catalogue.
    RegisterDrillingPlans();
    RegisterInspectionPlans();
    RegisterSisterToolingPlan();
    RegisterAxiallyOffsetPassesPlan();
    RegisterConstantStepoverPlans();
    RegisterEntityClass(CMachiningBasePlan::kMachiningPlanType,
                        [](std::int32_t typeNumber) -> CEntityBase* { return new CMachiningBasePlan(typeNumber); });
    RegisterEntityClass(CUVFineFinishingMacroPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CUVFineFinishingMacroPlan(); });
    RegisterPlanDialog(CUVFineFinishingMacroPlan::kTypeNumber, MakePlanDialog<CUVFineFinishingMacroDlg>);
    RegisterEntityClass(CPlanOfPlans::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CPlanOfPlans(); });
    // Without its own evaluator a plan of plans would run the base's, which computes nothing and fails.
    RegisterPlanEvaluatorClass<EvaPlanOfPlans>(CPlanOfPlans::kTypeNumber);
    // Plans of plans need their collection kind whoever starts the kernel.
    RegisterCollectionClasses();
    return true;
  }();
  (void)registered;
}
