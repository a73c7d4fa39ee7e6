/*
 * Sets up the linking plans for area clearance, core roughing, horizontal areas, waterline and
 * drilling cycles by choosing the default, validation and enabling texts of their parameters. Each
 * constructor declares the refurbish groups, then its own direction and ordering rows, then the
 * link groups, and finally the helix ramp; drilling adds surface-ramp rows after that. The
 * overrides of the lead, surface-link and retract groups take effect through DeclareLinkGroups and
 * mostly pass a variant naming just the values that differ. Since expressions refer to parameters
 * of other groups, a plan has to declare every group its texts mention. The shared base also puts
 * a version word before the general record and adds the output for inaccessible passes.
 */
#include "Plans/Linking/LinkingAreaPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "PlanFramework/ByName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

// Version word of the area plans' own layer, independent of kClassVersion in the general record
// that follows it.
constexpr std::int32_t kVersion = 1;

// Passes behind a forwarding plan, or trimmed to surfaces as they are made, do not start at a clean level.
constexpr const char16_t* kForwardedOrTrimmed =
    ByName<u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
           u"(EvaluateB(MachiningPasses(), EnableTrimToSurfaces) && "
           u"EvaluateB(MachiningPasses(), TrimToSurfaceSimultanious))">;
// Exact negation of kForwardedOrTrimmed, so the two must change together. Passes trimmed as they
// are made give false here and true there; passes that come directly from their plan and are not
// trimmed that way give the reverse.
constexpr const char16_t* kExcludeFirstLevel =
    ByName<u"(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && "
           u"!(EvaluateB(MachiningPasses(), EnableTrimToSurfaces) && "
           u"EvaluateB(MachiningPasses(), TrimToSurfaceSimultanious))">;
// A pocket or flat the cutter fits into is machined however small its passes: the tool cuts at its centre and
// enters within the passes, so only a profile of no size is left out.
constexpr const char16_t* kAnyProfile = u"0";
// When the shaft and corner radii are equal, the full diameter is used: radius 5 gives 10.
// Otherwise it is slightly less than the flat's diameter: a flat radius of 4 gives 1.9 * 4 = 7.6.
constexpr const char16_t* kBallOrFlat =
    u"((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))";

}  // namespace

// ---- the shared record, outputs and groups

void CAreaLinkingPlanBase::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  WriteGeneralRecord(archive);
}

void CAreaLinkingPlanBase::Read(EntityArchive& archive) {
  // The words come back in writing order: this one first, then the general version and the base
  // data.
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadGeneralRecord(archive);
}

bool CAreaLinkingPlanBase::CreateOutputs(EvaPlan& evaluator) {
  if (!CGeneralLinkerPlan::CreateOutputs(evaluator)) return false;
  // Added after the base outputs and Toolpath, and skipped if those fail.
  return AddOutput(ParameterId::InaccessiblePasses, CollectionType::MachiningPasses, true);
}

// LinkReverseDirection is derived from LinkClimbMilling, so the default true leaves the direction
// unreversed, and switching climb milling off reverses it.
void CAreaLinkingPlanBase::DeclareClimbCuttingDirection(const char16_t* minProfileDiameter) {
  Int(ParameterId::LinkDirectionStyle, 0);
  Bool(ParameterId::LinkReverseOrder, false);
  Bool(ParameterId::LinkClimbMilling, true);
  BoolExpr(ParameterId::LinkReverseDirection, u"!LinkClimbMilling()");
  Bool(ParameterId::LinkByZLevel, false);
  RealExpr(ParameterId::MinProfileDiameter, Length, minProfileDiameter, MinD);
}

void CAreaLinkingPlanBase::DeclareLevelOrder(bool horizontalArea) {
  // Horizontal areas fix both the first-level rule and the pre-order switch; the other callers
  // derive them from how the passes were made.
  if (horizontalArea)
    Bool(ParameterId::ExcludeFirstLevel, true);
  else
    BoolExpr(ParameterId::ExcludeFirstLevel, kExcludeFirstLevel);
  Bool(ParameterId::LinkORWholeLevelBeforeNext, true);
  Bool(ParameterId::LinkHeadNorthwards, true);
  Bool(ParameterId::LinkSimpleOrder, false);
  Bool(ParameterId::LinkORLimitRangeSameLevel, true);
  // Twice the MinOffset of the passes plus ten percent: an offset of 3 gives 6.6. The
  // adjacent-level overlap copies this value, and the weave resolution below becomes 0.3 * 6.6 / 2
  // = 0.99.
  RealExpr(ParameterId::LinkORSameLevelOverlap, Length, ByName<u"2.0 * EvaluateR(MachiningPasses(), MinOffset) "
                                                               u"* 1.1">, MinD);
  Bool(ParameterId::LinkORSameLevelUseApproach, true);
  Bool(ParameterId::LinkORLimitRangeAdjacentLevel, true);
  RealExpr(ParameterId::LinkORAdjacentLevelOverlap, Length, u"LinkORSameLevelOverlap()", MinD);
  Bool(ParameterId::LinkORMeasureInUV, true);
  Bool(ParameterId::LinkORAccurateClosestPair, true);
  for (ParameterId id : {ParameterId::LinkORLocalNorth, ParameterId::LinkORLocalNorthReverseFor,
                         ParameterId::LinkORRestrictOverlapForReversed, ParameterId::LinkORCoagulateBunches,
                         ParameterId::LinkORUsePrerequisiteStack})
    Bool(id, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0", horizontalArea ? u"false" : kForwardedOrTrimmed);
}

void CAreaLinkingPlanBase::DeclareProfileLinks() {
  // Forwarded or trimmed passes limit the stay on the surface to one cutter diameter, others to
  // 200. The wrap in CString is needed because two text pointers cannot be joined with +.
  RealExpr(ParameterId::LinkMaxStayOnSurface, Length,
           CString(kForwardedOrTrimmed) + u" ? ToolCutterDiameterAdjusted() : 200.0", MinD);
  // A quarter of MinOffset, but at least 0.5: offset 1 gives 0.5 and offset 4 gives 1, for which
  // the advance round is 3.
  RealExpr(ParameterId::ProfileLinkRadius, Length, ByName<u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), "
                                                          u"MinOffset)))">, MinD);
  RealExpr(ParameterId::ProfileLinkAdvanceRound, Length, u"3.0 * ProfileLinkRadius()", MinD);
  Real(ParameterId::ProfileLinkClearance, Length, 1, MinD);
  // The validation is the value itself, so only true passes.
  Bool(ParameterId::ProfileLinkAllowOvershoot, true, u"%1");
  // The floor of 4.0 holds until the clearance exceeds about 3.64; a clearance of 5 gives 5.5.
  RealExpr(ParameterId::MachWeaveResolution, Length, u"max(4.0, 1.1 * ProfileLinkClearance())", MinDEx);
}

// Waterline uses the MinD check where the others use MinDEx, and starts with a steeper ramp of 10
// degrees instead of 2.
void CAreaLinkingPlanBase::DeclareHelixRamp(bool waterline) {
  const char16_t* positive = waterline ? MinD : MinDEx;
  // The negated value is the validation, so only false passes.
  Bool(ParameterId::LinkRampDownToPasses, false, u"!%1");
  if (waterline)
    Real(ParameterId::MaxRampAngle, Angle, 10, u"DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)");
  else
    Real(ParameterId::MaxRampAngle, Angle, 2, Angle90Ex);
  // Not the same parameter as LinkRampHeightOffset, which the retract group declares.
  Real(ParameterId::RampHeightOffset, Length, 3, MinD);
  RealExpr(ParameterId::HelixDiameter, Length,
           waterline ? u"ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()" : kBallOrFlat,
           positive);
  Int(ParameterId::ProfileRampStyle, 1);
  // Circumference of one turn times the slope: diameter 10 at 2 degrees drops about 1.10 per
  // revolution. The angle has to stay below 90 degrees, where the tangent has no finite value.
  RealExpr(ParameterId::DropPerHelixRevolution, Length, u"HelixDiameter() * Pi() * tan(MaxRampAngle())");
  RealExpr(ParameterId::ProfileRampScanForward, Length, u"1.1 * ToolShaftRadius()", positive);
  // The same slope over the scan distance: a shaft radius of 5 scans 5.5 ahead and drops about
  // 0.19 at 2 degrees.
  RealExpr(ParameterId::ProfileRampDropPerStep, Length, u"ProfileRampScanForward() * tan(MaxRampAngle())", positive);
  RealExpr(ParameterId::MinProfileRampDiameter, Length, u"HelixDiameter()", positive);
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
  // Fields left out keep the defaults of RetractVariant, here the curl condition. A Stepdown of 3
  // gives a clearance of 5 and a curl radius of 5.5, so LinkSafeZ lies 10.5 above the top before
  // rounding.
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
  // Comes last, after the passes output of the area base, and only if all earlier outputs were
  // added.
  return AddOutput(ParameterId::CoreRoughingExtensionBoundaries, CollectionType::Boundary, true);
}

void CCoreRoughingLinkingPlan::DeclareLeadParameters() {
  // Style 0 also disables LinkMaxAllowedTrimming, because trimmingFollowsStyle keeps its default
  // of true.
  DeclareLeadGroup({.trimmingStyle = 0, .verticalLeadInRadius = 2});
  // The max makes the default satisfy its own validation: a cutter diameter of 10 gives 5.5, but a
  // trim offset of 6 raises it to 6.
  RealExpr(ParameterId::CoreRoughingExtensionOffset, Length,
           u"max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())",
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
  // Allowed trimming stays enabled whatever the trimming style. The lead-in is purely vertical,
  // while the horizontal lead-out follows the vertical lead-in radius, 2 by default.
  DeclareLeadGroup({.verticalLeadInRadius = 2,
                    .trimmingFollowsStyle = false,
                    .horizontalLeadIn = u"0",
                    .horizontalLeadOut = u"LinkVerticalLeadInRadius()",
                    .liftAngle = 5});
}

void CHorizontalAreaLinkingPlan::DeclareSurfaceLinkParameters() {
  // A fixed 200, with none of the test for forwarded or trimmed passes that DeclareProfileLinks
  // makes.
  Real(ParameterId::LinkMaxStayOnSurface, Length, 200, MinD);
  RealExpr(ParameterId::ProfileLinkRadius, Length, ByName<u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), "
                                                          u"MinOffset)))">, MinD);
  RealExpr(ParameterId::ProfileLinkAdvanceRound, Length, u"3.0 * ProfileLinkRadius()", MinD);
  Real(ParameterId::ProfileLinkClearance, Length, 1, MinD);
  BoolExpr(ParameterId::ProfileLinkAllowOvershoot, u"!InputPassesAxiallyOffset()");
}

void CHorizontalAreaLinkingPlan::DeclareRetractParameters() { DeclareRetractGroup({.rampHeightOffset = u"1"}); }

// ---- waterline

CWaterlineLinkingPlan::CWaterlineLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  DeclareRefurbishGroups();
  Int(ParameterId::LinkWaterlineDirectionStyle, 0);
  // The waterline style splits into two parameters: 0 gives one way, 1 gives one way reversed
  // through LinkReverseDirection, and 2 gives both ways unreversed.
  IntExpr(ParameterId::LinkDirectionStyle,
          u"LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */");
  BoolExpr(ParameterId::LinkReverseDirection, u"LinkWaterlineDirectionStyle() == 1");
  Bool(ParameterId::LinkReverseOrder, false);
  Bool(ParameterId::LinkByZLevel, false);
  RealExpr(ParameterId::MinProfileDiameter, Length, kAnyProfile, MinD);
  Bool(ParameterId::DisableIntelligentOrder, false);
  // Whole levels are finished first only when intelligent ordering is disabled, so by default this
  // is false, unlike in DeclareLevelOrder.
  BoolExpr(ParameterId::LinkORWholeLevelBeforeNext, u"DisableIntelligentOrder()");
  Bool(ParameterId::LinkHeadNorthwards, true);
  Bool(ParameterId::LinkSimpleOrder, false);
  Bool(ParameterId::LinkORLimitRangeSameLevel, true);
  // Here the same-level overlap follows the adjacent-level one, the opposite of DeclareLevelOrder.
  // Mixing the two sets could make each expression refer to the other. A shaft radius of 5 gives
  // 11 for both.
  RealExpr(ParameterId::LinkORAdjacentLevelOverlap, Length, u"2.2 * ToolShaftRadius()", MinD);
  RealExpr(ParameterId::LinkORSameLevelOverlap, Length, u"LinkORAdjacentLevelOverlap()", MinD);
  Bool(ParameterId::LinkORSameLevelUseApproach, true);
  Bool(ParameterId::LinkORLimitRangeAdjacentLevel, true);
  Bool(ParameterId::LinkORMeasureInUV, true);
  Bool(ParameterId::LinkORAccurateClosestPair, true);
  for (ParameterId id : {ParameterId::LinkORLocalNorth, ParameterId::LinkORLocalNorthReverseFor,
                         ParameterId::LinkORRestrictOverlapForReversed, ParameterId::LinkORCoagulateBunches,
                         ParameterId::LinkORUsePrerequisiteStack})
    Bool(id, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
  DeclareLinkGroups();
  DeclareHelixRamp(true);
}

void CWaterlineLinkingPlan::DeclareLeadParameters() {
  // The horizontal lead-in is the helix radius, so this group relies on the DeclareHelixRamp call
  // at the end of the constructor.
  DeclareLeadGroup({.verticalLeadInRadius = 2,
                    .horizontalLeadIn = u"HelixDiameter() / 2.0 ",
                    .horizontalLeadOut = u"LinkVerticalLeadInRadius()"});
}

void CWaterlineLinkingPlan::DeclareSurfaceLinkParameters() {
  // A Stepdown of 1 allows a stay of 2 and a tangent of 1. The angle is enabled from the start,
  // because the ramp style defaults to 1.
  DeclareSurfaceRampGroup({.stayOnSurface = u"Stepdown() * 2",
                           .angle = 5,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .maxDeviation = 0.0005,
                           .tangentFactor = u"Stepdown()"});
}

// ---- drilling cycle

CDrillingCycleLinkingPlan::CDrillingCycleLinkingPlan() : CAreaLinkingPlanBase(kTypeNumber) {
  RealExpr(ParameterId::DrillingDepth, Length, ByName<u"EvaluateR(MachiningPasses(), DrillingDepth)">);
  DeclareRefurbishGroups();
  Int(ParameterId::LinkDirectionStyle, 0);
  Bool(ParameterId::LinkReverseOrder, false);
  Bool(ParameterId::LinkReverseDirection, false);
  Bool(ParameterId::LinkSimpleOrder, false);
  DeclareLinkGroups();
  // Called although drilling has no level-order or cluster rows of its own.
  DeclareHelixRamp(false);
  // The empty stay text leaves out the two rows that DeclareSurfaceLinkParameters has already
  // declared through DeclareLinkGroups. With a stay of 0 the tangent is 0 too, which
  // StayOrPositive accepts only because the stay is 0; a stay of 4 gives 2.
  DeclareSurfaceRampGroup({.stayOnSurface = CString(),
                           .style = 0,
                           .angleEnabled = u"",
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

void CDrillingCycleLinkingPlan::DeclareSurfaceLinkParameters() {
  Real(ParameterId::LinkMaxStayOnSurface, Length, 0, MinD);
  Bool(ParameterId::LinkSurfaceRampSmooth, false);
}

void CDrillingCycleLinkingPlan::DeclareRetractParameters() {
  // Turns the curl rows off for every retract style, where the other plans enable them for style
  // 0.
  DeclareRetractGroup(
      {.clearSurfaceBy = u"Stepdown() + 2.0", .narrowValidation = MinD, .rampHeightOffset = u"0", .curlEnabled = u"false"});
}
