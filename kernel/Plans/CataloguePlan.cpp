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
#include "PlanFramework/MachiningPlanGroups.h"
#include "PlanFramework/PlanNatives.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Plans/Passes/SisterToolingPlan.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

std::vector<ParameterId> CatalogueInputsOf(std::int32_t planType) {
  const std::vector<ParameterId> surfaceInputs = {ParameterId::ConstraintBoundaries, ParameterId::Surfaces,
                                                  ParameterId::ProtectedSurfaces};
  if (MachiningPlanGroups::IsLinkingPlan(planType))
    return {ParameterId::MachiningPasses, ParameterId::LinkClampSurfaces, ParameterId::TrimBoundaries};
  switch (planType) {
    case 5130: case 5170: case 5177: return {ParameterId::ConstraintBoundaries, ParameterId::Surfaces};
    case 5132:
      return {ParameterId::DriveBoundaries, ParameterId::ConstraintBoundaries, ParameterId::Surfaces,
              ParameterId::ProtectedSurfaces, ParameterId::MachiningPassesIn};
    case 5133:
      return {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn, ParameterId::ProtectedSurfaces,
              ParameterId::WppDriver};
    case 5134: return {ParameterId::SourcePlan};
    case 5136: return {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn, ParameterId::Surfaces};
    case 5138:
      return {ParameterId::ConstraintBoundaries, ParameterId::DriveBoundaries, ParameterId::Surfaces,
              ParameterId::ProtectedSurfaces};
    case 5142: return {ParameterId::TrimBoundaries, ParameterId::MachiningPassesIn, ParameterId::ProtectedSurfaces};
    case 5151: case 5209: return {ParameterId::MachiningPassesIn, ParameterId::ProtectedSurfaces};
    case 5171:
      return {ParameterId::ConstraintBoundaries, ParameterId::TrimBoundaries, ParameterId::DriveBoundaries,
              ParameterId::Surfaces, ParameterId::ProtectedSurfaces};
    case 5179: return {ParameterId::MachiningPassesIn};
    case 5189:
      return {ParameterId::DriveBoundaries, ParameterId::ConstraintBoundaries, ParameterId::Surfaces,
              ParameterId::ProtectedSurfaces};
    case 5207: return {ParameterId::ToolpathIn, ParameterId::ProtectedSurfaces};
    case 5222:
      return {ParameterId::DrillingPlansIn, ParameterId::ConstraintBoundaries, ParameterId::Surfaces,
              ParameterId::ProtectedSurfaces};
    case 5225: return {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::MachiningPassesIn};
    default: return surfaceInputs;
  }
}

namespace {

void AddEntityExpression(CPlanBase& plan, ParameterId id, const CString& expression) {
  plan.AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None, expression);
}

// A derived plan machines the model of its tool source: the surface, protection and boundary plans it does
// not take as inputs are those of the source plan.
void DeclareInheritedModel(CPlanBase& plan, ParameterId toolSource) {
  for (ParameterId id : {ParameterId::Surfaces, ParameterId::ProtectedSurfaces, ParameterId::ConstraintBoundaries}) {
    if (plan.HasInput(id)) continue;
    AddEntityExpression(plan, id,
                        u"EvaluateE(" + FormatParameterCall(toolSource) + u", " + IntToString(ToInt(id)) + u")");
  }
}

}  // namespace

CCataloguePlan::CCataloguePlan(std::int32_t planType) : CMachiningBasePlan(planType) {
  for (ParameterId input : CatalogueInputsOf(planType)) AddInput(input, PlanLinkKind::Dependency);
  const ParameterId toolSource = ToolSourceOf(*this, planType);
  if (toolSource != ParameterId{}) DeclareInheritedModel(*this, toolSource);
  DeclareParameters(planType);
}

CUVFineFinishingMacroPlan::CUVFineFinishingMacroPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency);
  const auto real = [this](ParameterId id, std::int32_t kind, const char16_t* expression, const char16_t* validation,
                           const char16_t* enabled = u"true") {
    AddRealExpressionParameter(id, kind, expression, validation, enabled);
  };
  const CString extents = u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0)";
  real(ParameterId::ToolThicknessXY, Length, u"0", u"DDV_MinDistance(%1, 0)", u"false");
  real(ParameterId::ToolThicknessZ, Length, u"0", u"DDV_MinDistance(%1, 0)", u"false");
  real(ParameterId::StepMachTolerance, Length, u"0.02", u"DDV_MinDistanceEx(%1, 0)");
  real(ParameterId::MachStepover, Length, u"1", u"DDV_MinDistanceEx(%1, 0)");
  AddRealExpressionParameter(ParameterId::TMUVFFMLinkZPlunge, Length,
                             u"RoundUp(GetZPosition(GetSinglet(" + extents + u", 1)) + 5.0)");
  AddRealExpressionParameter(ParameterId::LinkZClearance, Length,
                             u"RoundUp(GetZPosition(GetSinglet(" + extents + u", 1)) + 10.0)");
  AddRealExpressionParameter(ParameterId::LinkHomePointX, Length,
                             u"RoundUp((GetXPosition(GetSinglet(" + extents + u", 0)) + GetXPosition(GetSinglet(" + extents +
                                 u", 1))) / 2)");
  AddRealExpressionParameter(ParameterId::LinkHomePointY, Length,
                             u"RoundUp((GetYPosition(GetSinglet(" + extents + u", 0)) + GetYPosition(GetSinglet(" + extents +
                                 u", 1))) / 2)");
  real(ParameterId::LinkHomePointZ, Length, u"RoundUp(LinkZClearance() + 2.0)",
       u"DDV_MinDistance(%1, LinkZClearance())");
  AddBoolParameter(ParameterId::LinkReturnToHomePoint, true);
  real(ParameterId::ToolCutterDiameter, Length, u"10", u"DDV_MinDistanceEx(%1, 0)");
  real(ParameterId::ToolCornerRadius, Length, u"ToolCutterDiameter() / 2.0",
       u"DDV_MinDistanceEx(%1, 0) && DDV_MaxDistance(%1, ToolCutterDiameter() / 2.0)");
  real(ParameterId::ToolFluteLength, Length, u"2.5 * ToolCutterDiameter()",
       u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
       u"cos(90.0 - ToolTaperAngle())))");
  real(ParameterId::TMUVFFMFeedratePlunging, Length, u"1000", u"DDV_MinDistanceEx(%1, 0)");
  real(ParameterId::FeedrateCutting, Length, u"2000", u"DDV_MinDistanceEx(%1, 0)");
  real(ParameterId::ToolARotation, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  real(ParameterId::ToolBRotation, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  real(ParameterId::ToolCRotation, Angle, u"0", u"DDV_MinMaxReal(%1, -360, 360)");
  AddBoolParameter(ParameterId::DisplayGlobalRotation, false);
  AddStringParameter(ParameterId::PreferredRotationModel, CString());
  real(ParameterId::ToolCutterDiameterAdjusted, Length, u"ToolCutterDiameter()", u"true");
  AddExpressionParameter(ParameterId::ToolIsBallNosed, CMacroType::Bool, QuantityKind::None,
                         u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  real(ParameterId::ToolTaperAngle, Angle, u"0", u"DDV_MinMaxReal(%1, 0, 90)");
  real(ParameterId::ToolShaftRadius, Length,
       u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0",
       u"DDV_MinDistance(%1, ToolCornerRadius())");
  real(ParameterId::ToolFlatRadius, Length, u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()",
       u"DDV_MinDistance(%1, 0)");
  real(ParameterId::ToolBodyLength, Length, u"ToolFluteLength()", u"DDV_MinDistance(%1, ToolFluteLength())");
  real(ParameterId::FluteDiameter, Length, u"ToolCutterDiameter()", u"DDV_MinDistanceEx(%1, 0)");
  real(ParameterId::ToolShankDiameter, Length, u"FluteDiameter()", u"DDV_MinDistanceEx(%1, 0)");
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), Length, u"[r: ]",
               u"DDV_ToolHolderDefinition(%1)", u"true", 0);
  real(ParameterId::ToolHolderThickness, Length, u"1", u"DDV_MinDistance(%1, 0)");
  AddStringParameter(ParameterId::ToolLibraryCatalogue, KernelSettings::Get().GetDefaultToolCatalogue());
  AddIntParameter(ParameterId::ToolLibraryToolTipID, -1);
  AddIntParameter(ParameterId::ToolLibraryToolHolderID, -1);
  AddParameter(ParameterId::SurfaceIndices, CMacroType(CMacroType::Int, 0), QuantityKind::None, u"[i: ]", u"true",
               u"true", 0);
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
  return AddOutput(ParameterId::Toolpath, CollectionType::Toolpath);
}

bool EvaUVFineFinishingMacroPlan::Execute(CPlanProgress* progress) {
  if (progress) progress->SetProgress(1.0f);
  CLogFilePtr(LogSeverity::Error, GetDatabase())
      .AppendString(FormatResourceString(MessageId::PlanComputesNothing, CUVFineFinishingMacroPlan::kTypeNumber,
                                         GetEntityTypeName(CUVFineFinishingMacroPlan::kTypeNumber)));
  return false;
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
    RegisterPlanEvaluatorClass<EvaUVFineFinishingMacroPlan>(CUVFineFinishingMacroPlan::kTypeNumber);
    RegisterEntityClass(CPlanOfPlans::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CPlanOfPlans(); });
    // Without its own evaluator a plan of plans would run the base's, which computes nothing and fails.
    RegisterPlanEvaluatorClass<EvaPlanOfPlans>(CPlanOfPlans::kTypeNumber);
    // Plans of plans need their collection kind whoever starts the kernel.
    RegisterCollectionClasses();
    return true;
  }();
  (void)registered;
}
