#include "Plans/Drilling/DrillingCyclePlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "PlanFramework/ByName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr const char16_t* kDrillTypes = u"((DrillingCycleType() == 0) || (DrillingCycleType() == 1) || (DrillingCycleType() == 2))";

CString FirstDataPlanRotation(std::int32_t id) {
  return u"EvaluateR(GetSinglet(GetCollectionMembers(GetPlanInputByIndex(DrillingPlansIn(), 0)), 0), " +
         IntToString(id) + u")";
}

}  // namespace

CDrillingCyclePlan::CDrillingCyclePlan() : CMachiningBasePlan(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  using QuantityKind::None;
  AddInput(ParameterId::DrillingPlansIn, PlanLinkKind::Dependency, CEntityKey(), false);
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency, CEntityKey(), true);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency, CEntityKey(), true);

  AddExpressionParameter(ParameterId::DrillingCycleType, CMacroType::Int, None, u"0", u"DDV_MinInt(%1, 0)");
  // A depth is measured down the hole: a negative one drilled nothing and blamed the peck depth.
  AddRealParameter(ParameterId::DrillingDepth, Length, 1.0, u"DDV_MinDistanceEx(%1, 0)");
  AddRealExpressionParameter(
      ParameterId::DrillingPeckDepth, Length, u"min(ToolShankDiameter() / 10.0, DrillingDepth())",
      u"DDV_MinMaxDistance(%1, 0, DrillingDepth())", u"DrillingCycleType() == 1 || DrillingCycleType() == 2");
  AddRealParameter(ParameterId::DrillingSetUpClearance, Length, 1.0, u"DDV_MinDistance(%1, 0)");
  // A hole whose floor is known is drilled no deeper than its floor unless this asks for DrillingDepth.
  AddBoolParameter(ParameterId::DrillingPastFloors, false);
  AddRealParameter(ParameterId::DrillingDwell, Length, 0, u"DDV_MinDistance(%1, 0)",
                   u"DrillingCycleType() == 0 || DrillingCycleType() == 3");
  AddRealParameter(ParameterId::BoringOffset, Length, 0, u"DDV_MinDistance(%1, 0)", u"DrillingCycleType() == 7");
  AddRealParameter(ParameterId::TappingPitch, Length, 1.0, u"DDV_MinDistance(%1, 0)",
                   u"DrillingCycleType() == 4 || DrillingCycleType() == 5");
  AddExpressionParameter(ParameterId::DisplayGlobalRotation, CMacroType::Bool, None,
                         ByName<u"EvaluateB(DrillingPlansIn(), DisplayGlobalRotation)">);
  AddExpressionParameter(ParameterId::PreferredRotationModel, CMacroType::String, None,
                         ByName<u"EvaluateS(DrillingPlansIn(), PreferredRotationModel)">);
  // The drill itself is checked unless asked otherwise: a plan has no holder unless one is given.
  AddExpressionParameter(ParameterId::DrillingGougeProtection, CMacroType::Int, None, u"2", u"DDV_MinInt(%1, 0)");
  AddRealExpressionParameter(ParameterId::DrillingGougeProtectionOffset, Length, u"((2.0 * Tolerance()) + 0.001)",
                             u"DDV_MinDistanceEx(%1, 0)");

  AddRealParameter(ParameterId::ToolCornerRadius, Length, 0);
  AddRealParameter(ParameterId::ToolCutterDiameter, Length, 0.1);
  AddRealExpressionParameter(
      ParameterId::DrillingToolTipAngle, Angle,
      CString(u"(") + kDrillTypes + u" ? 118 : ((DrillingCycleType() == 6) || (DrillingCycleType() == 7)) ? 0 : 90)",
      u"DDV_MinReal(%1, 0) && DDV_MaxReal(%1, 180)", kDrillTypes);
  AddRealExpressionParameter(ParameterId::ToolTaperAngle, Angle,
                             u"(fabs(180.0 - DrillingToolTipAngle()) < 0.001 ? 0.0 : (0.5 * DrillingToolTipAngle()))");
  AddRealParameter(ParameterId::FluteDiameter, Length, 10.0, u"DDV_MinDistance(%1, 0.1)");
  AddRealExpressionParameter(ParameterId::ToolShankDiameter, Length, u"FluteDiameter()", u"DDV_MinDistanceEx(%1, 0.1)");
  AddRealExpressionParameter(ParameterId::ToolCutterDiameterAdjusted, Length, u"ToolCutterDiameter()",
                             u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(ParameterId::ToolFluteLength, Length,
                             u"(fabs(ToolTaperAngle()) < 0.001 ? 0.0 : (0.5 * (ToolShankDiameter() - "
                             u"ToolCutterDiameter())) / tan(ToolTaperAngle()))",
                             u"DDV_MinDistance(%1, 0.0)");
  AddRealExpressionParameter(ParameterId::DrillingToolTipLength, Length,
                             u"(ToolFluteLength() > 0.0 ? ToolFluteLength() : 10.0)",
                             u"DDV_MinDistance(%1, ToolFluteLength()) && DDV_MinDistanceEx(%1, 0.0)");
  AddRealExpressionParameter(ParameterId::ToolBodyLength, Length,
                             u"((DrillingCycleType() == 0) || (DrillingCycleType() == 1) || (DrillingCycleType() == 2) "
                             u"|| (DrillingCycleType() == 3) ? (6.0 * ToolShankDiameter()) : (4.0 * "
                             u"ToolShankDiameter()))",
                             u"DDV_MinDistance(%1, ToolFluteLength()) && DDV_MinDistanceEx(%1, 0.0)");
  AddRealExpressionParameter(ParameterId::ToolARotation, Angle, FirstDataPlanRotation(7536));
  AddRealExpressionParameter(ParameterId::ToolBRotation, Angle, FirstDataPlanRotation(7537));
  AddRealExpressionParameter(ParameterId::ToolCRotation, Angle, FirstDataPlanRotation(7538));
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), Length, u"[r: ]",
               u"DDV_ToolHolderDefinition(%1)", u"true", 0);
  AddRealParameter(ParameterId::ToolHolderThickness, Length, 1.0, u"DDV_MinDistance(%1, 0)",
                   u"(DrillingGougeProtection() != 0)");
  AddRealParameter(ParameterId::ToolThickness, Length, 0);
  AddRealParameter(ParameterId::ToolThicknessXY, Length, 0);
  AddRealParameter(ParameterId::ToolThicknessZ, Length, 0);
  DeclareParameters(kTypeNumber);
}

void CDrillingCyclePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CDrillingCyclePlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CDrillingCyclePlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  return AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true) &&
         AddOutput(ParameterId::DrillingRemovedData, CollectionType::DrillingData, true) && base;
}
