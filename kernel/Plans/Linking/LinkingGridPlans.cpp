/*
 * Builds the parameter tables of the grid strategies' linking plans and reads and writes their
 * records. Each strategy constructor gives DeclareGridPlan a lambda for its cutting direction
 * group, and DeclareGridPlan reaches the strategy's ordering group through the virtual
 * DeclareOrderParameters. Many defaults are expression texts that name other parameters, so
 * changing one value can move several others. A record is nested, with a strategy version word, a
 * grid version word and then the general record, and has to be read in that order.
 */
#include "Plans/Linking/LinkingGridPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "PlanFramework/ByName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

constexpr std::int32_t kVersion = 1;
// True only while LinkDirectionStyle() is 2 or 3 and the direction is maintained; styles 0 and 1
// give false.
constexpr const char16_t* kLocalNorth =
    u"(LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) && LinkDMMaintainDirection()";
// Expression text, not a number: callers append factors to it. As it is a single max(...) call, a
// factor applies to the whole result without extra brackets. Stepovers of 3 and 1 give 3, so " *
// 1.5" makes 4.5.
constexpr const char16_t* kLargerConstantStepover =
    ByName<u"max(EvaluateR(MachiningPasses(), MachConstStepoverHorizontal), EvaluateR(MachiningPasses(), "
           u"MachConstStepoverVertical))">;

void ReadVersion(EntityArchive& archive) {
  // Tests for equality, so a lower version word is refused just like a higher one.
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

}  // namespace

// ---- the grid base

void CGridLinkingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  WriteGeneralRecord(archive);
}

void CGridLinkingPlan::Read(EntityArchive& archive) {
  ReadVersion(archive);
  ReadGeneralRecord(archive);
}

void CGridStrategyLinkingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  // Qualified, because a plain Write would dispatch back here and never end. It adds the grid's
  // own version word, so a strategy record starts with two.
  CGridLinkingPlan::Write(archive);
}

void CGridStrategyLinkingPlan::Read(EntityArchive& archive) {
  // Archives of version 4.0 were written before the strategies had a record of their own.
  if (!archive.IsVersion4_0()) ReadVersion(archive);
  CGridLinkingPlan::Read(archive);
}

void CGridLinkingPlan::DeclareCuttingDirectionParameters(const CString& style) {
  Bool(ParameterId::LinkReverseOrder, false);
  IntExpr(ParameterId::LinkDirectionStyle, style);
  // The attached condition holds for the default style 0; raster and radial pass 1, which makes it
  // false.
  Bool(ParameterId::LinkReverseDirection, false, u"", u"LinkDirectionStyle() == 0");
}

void CGridLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = ByName<u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), "
                                                   u"MachStepover) * 2)">,
                           .tangentFactor = ByName<u"EvaluateR(MachiningPasses(), MachStepover)">});
}

void CGridLinkingPlan::DeclareRampDownParameters() {
  BoolExpr(ParameterId::LinkRampDownToPasses, u"InputPassesAxiallyOffset()");
  Real(ParameterId::MaxRampAngle, Angle, 2, Angle90Ex);
  // A shaft radius of 5 gives a forward scan of 5.5. The drop is what a ramp at MaxRampAngle
  // descends over that distance, so changing the scan or the angle moves the drop's default too.
  RealExpr(ParameterId::ProfileRampScanForward, Length, u"1.1 * ToolShaftRadius()", MinDEx);
  RealExpr(ParameterId::ProfileRampDropPerStep, Length, u"ProfileRampScanForward() * tan(MaxRampAngle())", MinDEx);
}

void CGridLinkingPlan::DeclareSurfaceOrder() {
  // Serves both overlaps: a stepover of 2 gives 3, and the cluster expression at the end then
  // gives 0.3 * 3 / 2 = 0.45.
  const CString overlap = ByName<u"EvaluateR(MachiningPasses(), MachStepover) * 1.5">;
  Bool(ParameterId::LinkORWholeLevelBeforeNext, false);
  BoolExpr(ParameterId::LinkHeadNorthwards, u"!LinkReverseOrder()");
  Bool(ParameterId::LinkSimpleOrder, false);
  Bool(ParameterId::LinkORLimitRangeSameLevel, true);
  RealExpr(ParameterId::LinkORSameLevelOverlap, Length, overlap, MinD);
  Bool(ParameterId::LinkORSameLevelUseApproach, false);
  Bool(ParameterId::LinkORLimitRangeAdjacentLevel, true);
  RealExpr(ParameterId::LinkORAdjacentLevelOverlap, Length, overlap, MinD);
  Bool(ParameterId::LinkORMeasureInUV, true);
  Bool(ParameterId::LinkORAccurateClosestPair, false);
  BoolExpr(ParameterId::LinkORLocalNorth, kLocalNorth);
  Bool(ParameterId::LinkORLocalNorthReverseFor, true);
  BoolExpr(ParameterId::LinkORRestrictOverlapForReversed, u"LinkORLocalNorth()");
  Bool(ParameterId::LinkORCoagulateBunches, false);
  Bool(ParameterId::LinkORUsePrerequisiteStack, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
}

void CGridLinkingPlan::DeclareProfileOrder() {
  Bool(ParameterId::LinkORWholeLevelBeforeNext, false);
  Bool(ParameterId::LinkHeadNorthwards, true);
  Bool(ParameterId::LinkSimpleOrder, false);
  Bool(ParameterId::LinkORLimitRangeSameLevel, false);
  Real(ParameterId::LinkORSameLevelOverlap, Length, 0, MinD);
  Bool(ParameterId::LinkORSameLevelUseApproach, false);
  Bool(ParameterId::LinkORLimitRangeAdjacentLevel, false);
  Real(ParameterId::LinkORAdjacentLevelOverlap, Length, 0, MinD);
  Bool(ParameterId::LinkORMeasureInUV, true);
  Bool(ParameterId::LinkORAccurateClosestPair, false);
  Bool(ParameterId::LinkORLocalNorth, false);
  Bool(ParameterId::LinkORLocalNorthReverseFor, true);
  BoolExpr(ParameterId::LinkORRestrictOverlapForReversed, u"LinkORLocalNorth()");
  Bool(ParameterId::LinkORCoagulateBunches, false);
  Bool(ParameterId::LinkORUsePrerequisiteStack, false);
  // A plain 0.3, because the adjacent level overlap defaults to 0 in this group and the formula of
  // DeclareSurfaceOrder would yield 0 from it.
  DeclareClusterRows(u"0.3");
}

// ---- the strategies

CRasterLinkingPlan::CRasterLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  // Has to run in the strategy's own constructor: from a base constructor the virtual
  // DeclareOrderParameters would reach the empty base version.
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(u"1"); });
}

CRadialLinkingPlan::CRadialLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(u"1"); });
}

CSpiralLinkingPlan::CSpiralLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

CMorphedLinkingPlan::CMorphedLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

CBoundaryLinkingPlan::CBoundaryLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

void CBoundaryLinkingPlan::DeclareSurfaceLinkParameters() {
  // No stepover enters here: the distance is a fixed 2, or 0 when ramping down to the passes. The
  // tangent factor is half of LinkMaxStayOnSurface(), so 2 gives 1 and 0 gives 0.
  DeclareSurfaceRampGroup({.stayOnSurface = u"LinkRampDownToPasses() ? 0.0 : 2.0",
                           .style = 0,
                           .angle = 30,
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

CPencilLinkingPlan::CPencilLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] {
    Bool(ParameterId::LinkReverseOrder, false);
    // Evaluates to 1, which the LinkDirectionStyle expression below turns into 2. That mapping
    // skips 1: pencil style 0 stays 0, 1 becomes 2 and 2 becomes 3.
    IntExpr(ParameterId::LinkPencilDirectionStyle, u"2 - 1");
    Bool(ParameterId::LinkClimbMilling, true);
    BoolExpr(ParameterId::LinkReverseDirection, u"!LinkClimbMilling()");
    IntExpr(ParameterId::LinkDirectionStyle,
            u"LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : LinkPencilDirectionStyle()");
  });
}

void CPencilLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = u"2",
                           .style = 0,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

CConstantStepoverLinkingPlan::CConstantStepoverLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

void CConstantStepoverLinkingPlan::DeclareOrderParameters() {
  Bool(ParameterId::DisableIntelligentOrder, false);
  BoolExpr(ParameterId::LinkORWholeLevelBeforeNext, u"DisableIntelligentOrder()");
  // Not negated as in DeclareSurfaceOrder: with LinkReverseOrder at its default this is false,
  // where the surface group gives true.
  BoolExpr(ParameterId::LinkHeadNorthwards, u"LinkReverseOrder()");
  Bool(ParameterId::LinkSimpleOrder, false);
  Bool(ParameterId::LinkORLimitRangeSameLevel, true);
  RealExpr(ParameterId::LinkORSameLevelOverlap, Length, CString(kLargerConstantStepover) + u" * 1.5", MinD);
  Bool(ParameterId::LinkORSameLevelUseApproach, false);
  Bool(ParameterId::LinkORLimitRangeAdjacentLevel, true);
  // Refers to the other overlap instead of repeating its formula, so an override there reaches
  // this default and the cluster expression too. Stepovers of 3 and 1 give 4.5 for both overlaps
  // and 0.3 * 4.5 / 2 = 0.675 for the clusters.
  RealExpr(ParameterId::LinkORAdjacentLevelOverlap, Length, u"LinkORSameLevelOverlap()", MinD);
  Bool(ParameterId::LinkORMeasureInUV, true);
  Bool(ParameterId::LinkORAccurateClosestPair, true);
  BoolExpr(ParameterId::LinkORLocalNorth, kLocalNorth);
  Bool(ParameterId::LinkORLocalNorthReverseFor, false);
  BoolExpr(ParameterId::LinkORRestrictOverlapForReversed, u"LinkORLocalNorth()");
  Bool(ParameterId::LinkORCoagulateBunches, false);
  Bool(ParameterId::LinkORUsePrerequisiteStack, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
}

void CConstantStepoverLinkingPlan::DeclareSurfaceLinkParameters() {
  // Fields left out, such as style, keep the defaults of the group's type; the named ones must
  // stay in that type's declaration order.
  DeclareSurfaceRampGroup({.stayOnSurface = CString(kLargerConstantStepover) + u" * sqrt(1.0 + 1.0 / tan(1.0))",
                           .angle = 30,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .maxDeviation = 0.0005,
                           .tangentFactor = CString(kLargerConstantStepover) + u" * 0.75"});
}
