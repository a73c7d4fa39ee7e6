#include "Plans/Linking/LinkingAreaPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

constexpr std::int32_t kVersion = 1;

// Passes behind a forwarding plan, or trimmed to surfaces as they are made, do not start at a clean level.
constexpr const char16_t* kForwardedOrTrimmed =
    u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
    u"(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
constexpr const char16_t* kExcludeFirstLevel =
    u"(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && "
    u"!(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
// A pocket or flat the cutter fits into is machined however small its passes: the tool cuts at its centre and
// enters within the passes, so only a profile of no size is left out.
constexpr const char16_t* kAnyProfile = u"0";
constexpr const char16_t* kBallOrFlat =
    u"((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))";

}  // namespace

// ---- the shared record, outputs and groups

void CAreaLinkingPlanBase::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  WriteGeneralRecord(archive);
}

void CAreaLinkingPlanBase::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadGeneralRecord(archive);
}

bool CAreaLinkingPlanBase::CreateOutputs(EvaPlan& evaluator) {
  if (!CGeneralLinkerPlan::CreateOutputs(evaluator)) return false;
  return AddOutput(ParameterId::InaccessiblePasses, CollectionType::MachiningPasses, true);
}

void CAreaLinkingPlanBase::DeclareClimbCuttingDirection(const char16_t* minProfileDiameter) {
  Int(6768, 0);
  Bool(6766, false);
  Bool(7326, true);
  BoolExpr(6763, u"!LinkClimbMilling()");
  Bool(6725, false);
  RealExpr(6801, Length, minProfileDiameter, MinD);
}

void CAreaLinkingPlanBase::DeclareLevelOrder(bool horizontalArea) {
  if (horizontalArea)
    Bool(6798, true);
  else
    BoolExpr(6798, kExcludeFirstLevel);
  Bool(6926, true);
  Bool(6805, true);
  Bool(6767, false);
  Bool(6927, true);
  RealExpr(6928, Length, u"2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1", MinD);
  Bool(6929, true);
  Bool(6930, true);
  RealExpr(6931, Length, u"LinkORSameLevelOverlap()", MinD);
  Bool(6932, true);
  Bool(6933, true);
  for (std::int32_t id : {6934, 6935, 6936, 6937, 6938}) Bool(id, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0", horizontalArea ? u"false" : kForwardedOrTrimmed);
}

void CAreaLinkingPlanBase::DeclareProfileLinks() {
  RealExpr(6943, Length, CString(kForwardedOrTrimmed) + u" ? ToolCutterDiameterAdjusted() : 200.0", MinD);
  RealExpr(6780, Length, u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD);
  RealExpr(7293, Length, u"3.0 * ProfileLinkRadius()", MinD);
  Real(6787, Length, 1, MinD);
  Bool(7401, true, u"%1");
  RealExpr(6970, Length, u"max(4.0, 1.1 * ProfileLinkClearance())", MinDEx);
}

void CAreaLinkingPlanBase::DeclareHelixRamp(bool waterline) {
  const char16_t* positive = waterline ? MinD : MinDEx;
  Bool(7402, false, u"!%1");
  if (waterline)
    Real(6734, Angle, 10, u"DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)");
  else
    Real(6734, Angle, 2, Angle90Ex);
  Real(6740, Length, 3, MinD);
  RealExpr(6729, Length,
           waterline ? u"ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()" : kBallOrFlat,
           positive);
  Int(6744, 1);
  RealExpr(6761, Length, u"HelixDiameter() * Pi() * tan(MaxRampAngle())");
  RealExpr(6774, Length, u"1.1 * ToolShaftRadius()", positive);
  RealExpr(6777, Length, u"ProfileRampScanForward() * tan(MaxRampAngle())", positive);
  RealExpr(6731, Length, u"HelixDiameter()", positive);
}

// ---- area clearance

CAreaClearanceLinkingPlan::CAreaClearanceLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  DeclareRefurbishGroups();
  DeclareClimbCuttingDirection(kAnyProfile);
  DeclareLevelOrder(false);
  DeclareLinkGroups();
  DeclareHelixRamp(false);
}

void CAreaClearanceLinkingPlan::DeclareRetractParameters() {
  DeclareRetractGroup({.clearSurfaceBy = u"Stepdown() + 2.0", .narrowValidation = MinD, .rampHeightOffset = u"0"});
}

// ---- core roughing

CCoreRoughingLinkingPlan::CCoreRoughingLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  DeclareRefurbishGroups();
  DeclareClimbCuttingDirection(kAnyProfile);
  DeclareLevelOrder(false);
  DeclareLinkGroups();
  DeclareHelixRamp(false);
}

bool CCoreRoughingLinkingPlan::CreateOutputs(EvaPlan& evaluator) {
  if (!CAreaLinkingPlanBase::CreateOutputs(evaluator)) return false;
  return AddOutput(ParameterId::CoreRoughingExtensionBoundaries, CollectionType::Boundary, true);
}

void CCoreRoughingLinkingPlan::DeclareLeadParameters() {
  DeclareLeadGroup({.trimmingStyle = 0, .verticalLeadInRadius = 2});
  RealExpr(7526, Length, u"max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())",
           u"DDV_MinDistance(%1, CoreRoughingTrimOffset())");
}

void CCoreRoughingLinkingPlan::DeclareRetractParameters() {
  DeclareRetractGroup({.clearSurfaceBy = u"Stepdown() + 2.0", .narrowValidation = MinD, .rampHeightOffset = u"0"});
}

// ---- horizontal area

CHorizontalAreaLinkingPlan::CHorizontalAreaLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  DeclareRefurbishGroups();
  DeclareClimbCuttingDirection(kAnyProfile);
  DeclareLevelOrder(true);
  DeclareLinkGroups();
  DeclareHelixRamp(false);
}

void CHorizontalAreaLinkingPlan::DeclareLeadParameters() {
  DeclareLeadGroup({.verticalLeadInRadius = 2,
                    .trimmingFollowsStyle = false,
                    .horizontalLeadIn = u"0",
                    .horizontalLeadOut = u"LinkVerticalLeadInRadius()",
                    .liftAngle = 5});
}

void CHorizontalAreaLinkingPlan::DeclareSurfaceLinkParameters() {
  Real(6943, Length, 200, MinD);
  RealExpr(6780, Length, u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD);
  RealExpr(7293, Length, u"3.0 * ProfileLinkRadius()", MinD);
  Real(6787, Length, 1, MinD);
  BoolExpr(7401, u"!InputPassesAxiallyOffset()");
}

void CHorizontalAreaLinkingPlan::DeclareRetractParameters() { DeclareRetractGroup({.rampHeightOffset = u"1"}); }

// ---- waterline

CWaterlineLinkingPlan::CWaterlineLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  DeclareRefurbishGroups();
  Int(7356, 0);
  IntExpr(6768, u"LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */");
  BoolExpr(6763, u"LinkWaterlineDirectionStyle() == 1");
  Bool(6766, false);
  Bool(6725, false);
  RealExpr(6801, Length, kAnyProfile, MinD);
  Bool(6972, false);
  BoolExpr(6926, u"DisableIntelligentOrder()");
  Bool(6805, true);
  Bool(6767, false);
  Bool(6927, true);
  RealExpr(6931, Length, u"2.2 * ToolShaftRadius()", MinD);
  RealExpr(6928, Length, u"LinkORAdjacentLevelOverlap()", MinD);
  Bool(6929, true);
  Bool(6930, true);
  Bool(6932, true);
  Bool(6933, true);
  for (std::int32_t id : {6934, 6935, 6936, 6937, 6938}) Bool(id, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
  DeclareLinkGroups();
  DeclareHelixRamp(true);
}

void CWaterlineLinkingPlan::DeclareLeadParameters() {
  DeclareLeadGroup({.verticalLeadInRadius = 2,
                    .horizontalLeadIn = u"HelixDiameter() / 2.0 ",
                    .horizontalLeadOut = u"LinkVerticalLeadInRadius()"});
}

void CWaterlineLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = u"Stepdown() * 2",
                           .angle = 5,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .maxDeviation = 0.0005,
                           .tangentFactor = u"Stepdown()"});
}

// ---- drilling cycle

CDrillingCycleLinkingPlan::CDrillingCycleLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  RealExpr(7542, Length, u"EvaluateR(MachiningPasses(), 7542)");
  DeclareRefurbishGroups();
  Int(6768, 0);
  Bool(6766, false);
  Bool(6763, false);
  Bool(6767, false);
  DeclareLinkGroups();
  DeclareHelixRamp(false);
  DeclareSurfaceRampGroup({.stayOnSurface = CString(),
                           .style = 0,
                           .angleEnabled = u"",
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

void CDrillingCycleLinkingPlan::DeclareSurfaceLinkParameters() {
  Real(6943, Length, 0, MinD);
  Bool(6944, false);
}

void CDrillingCycleLinkingPlan::DeclareRetractParameters() {
  DeclareRetractGroup(
      {.clearSurfaceBy = u"Stepdown() + 2.0", .narrowValidation = MinD, .rampHeightOffset = u"0", .curlEnabled = u"false"});
}
