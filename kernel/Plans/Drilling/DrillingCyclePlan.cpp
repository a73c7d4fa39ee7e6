#include "Plans/Drilling/DrillingCyclePlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

using namespace DrillingCycleIds;

constexpr std::int32_t kConstraintBoundaries = 6977;
constexpr std::int32_t kSurfaces = 6831;
constexpr std::int32_t kProtectedSurfaces = 7288;
constexpr std::int32_t kDisplayGlobalRotation = 7617;
constexpr std::int32_t kPreferredRotationModel = 7618;
constexpr std::int32_t kToolARotation = 6833;
constexpr std::int32_t kToolBRotation = 6834;
constexpr std::int32_t kToolCRotation = 7427;
constexpr std::int32_t kToolThickness = 6851;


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
  AddInput(DrillingPlansIn, PlanLinkKind::Dependency, CEntityKey(), false);
  AddInput(kConstraintBoundaries, PlanLinkKind::Dependency, CEntityKey(), true);
  AddInput(kSurfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  AddInput(kProtectedSurfaces, PlanLinkKind::Dependency, CEntityKey(), true);

  AddExpressionParameter(CycleType, CMacroType::Int, None, u"0", u"DDV_MinInt(%1, 0)");
  AddRealParameter(Depth, Length, 1.0, u"DDV_MinDistanceEx(fabs(%1), 0)");
  AddRealExpressionParameter(PeckDepth, Length, u"min(ToolShankDiameter() / 10.0, DrillingDepth())",
                             u"DDV_MinMaxDistance(%1, 0, DrillingDepth())",
                             u"DrillingCycleType() == 1 || DrillingCycleType() == 2");
  AddRealParameter(SetUpClearance, Length, 1.0, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(Dwell, Length, 0, u"DDV_MinDistance(%1, 0)", u"DrillingCycleType() == 0 || DrillingCycleType() == 3");
  AddRealParameter(BoringOffset, Length, 0, u"DDV_MinDistance(%1, 0)", u"DrillingCycleType() == 7");
  AddRealParameter(TappingPitch, Length, 1.0, u"DDV_MinDistance(%1, 0)",
                   u"DrillingCycleType() == 4 || DrillingCycleType() == 5");
  AddExpressionParameter(kDisplayGlobalRotation, CMacroType::Bool, None, u"EvaluateB(DrillingPlansIn(), 7617)");
  AddExpressionParameter(kPreferredRotationModel, CMacroType::String, None, u"EvaluateS(DrillingPlansIn(), 7618)");
  AddExpressionParameter(GougeProtection, CMacroType::Int, None, u"1", u"DDV_MinInt(%1, 0)");
  AddRealExpressionParameter(GougeProtectionOffset, Length, u"((2.0 * Tolerance()) + 0.001)",
                             u"DDV_MinDistanceEx(%1, 0)");

  AddRealParameter(CornerRadius, Length, 0);
  AddRealParameter(CutterDiameter, Length, 0.1);
  AddRealExpressionParameter(
      ToolTipAngle, Angle,
      CString(u"(") + kDrillTypes + u" ? 118 : ((DrillingCycleType() == 6) || (DrillingCycleType() == 7)) ? 0 : 90)",
      u"DDV_MinReal(%1, 0) && DDV_MaxReal(%1, 180)", kDrillTypes);
  AddRealExpressionParameter(TaperAngle, Angle,
                             u"(fabs(180.0 - DrillingToolTipAngle()) < 0.001 ? 0.0 : (0.5 * DrillingToolTipAngle()))");
  AddRealParameter(FluteDiameter, Length, 10.0, u"DDV_MinDistance(%1, 0.1)");
  AddRealExpressionParameter(ShankDiameter, Length, u"FluteDiameter()", u"DDV_MinDistanceEx(%1, 0.1)");
  AddRealExpressionParameter(CutterDiameterAdjusted, Length, u"ToolCutterDiameter()", u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(FluteLength, Length,
                             u"(fabs(ToolTaperAngle()) < 0.001 ? 0.0 : (0.5 * (ToolShankDiameter() - "
                             u"ToolCutterDiameter())) / tan(ToolTaperAngle()))",
                             u"DDV_MinDistance(%1, 0.0)");
  AddRealExpressionParameter(ToolTipLength, Length, u"(ToolFluteLength() > 0.0 ? ToolFluteLength() : 10.0)",
                             u"DDV_MinDistance(%1, ToolFluteLength()) && DDV_MinDistanceEx(%1, 0.0)");
  AddRealExpressionParameter(BodyLength, Length,
                             u"((DrillingCycleType() == 0) || (DrillingCycleType() == 1) || (DrillingCycleType() == 2) "
                             u"|| (DrillingCycleType() == 3) ? (6.0 * ToolShankDiameter()) : (4.0 * "
                             u"ToolShankDiameter()))",
                             u"DDV_MinDistance(%1, ToolFluteLength()) && DDV_MinDistanceEx(%1, 0.0)");
  AddRealExpressionParameter(kToolARotation, Angle, FirstDataPlanRotation(7536));
  AddRealExpressionParameter(kToolBRotation, Angle, FirstDataPlanRotation(7537));
  AddRealExpressionParameter(kToolCRotation, Angle, FirstDataPlanRotation(7538));
  AddParameter(HolderDefinition, CMacroType(CMacroType::Real, 0), Length, u"[r: ]", u"DDV_ToolHolderDefinition(%1)",
               u"true", 0);
  AddRealParameter(HolderThickness, Length, 1.0, u"DDV_MinDistance(%1, 0)", u"(DrillingGougeProtection() != 0)");
  AddRealParameter(kToolThickness, Length, 0);
  AddRealParameter(ThicknessXY, Length, 0);
  AddRealParameter(ThicknessZ, Length, 0);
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
  return AddOutput(MachiningPasses, CollectionType::MachiningPasses, true) &&
         AddOutput(RemovedData, CollectionType::DrillingData, true) && base;
}
