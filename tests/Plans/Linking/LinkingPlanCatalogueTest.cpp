// The thirteen linking plan types declare exactly the parameters of their published tables, in that order,
// with the stated types, units, defaults, validations and enabled rules. The tables below are written out
// group by group as published, independently of the declaring code.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "Database/EntityFactory.h"
#include "Plans/Linking/GeneralLinkerPlan.h"
#include "Plans/Linking/LinkingGridPlans.h"
#include "Plans/Linking/LinkingPlanClasses.h"
#include "Runtime/Ids.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;

// type: B bool, I int, R real, E entity; unit: L length, A angle, - none. Empty validation and enabled texts
// stand for none; a validation is a format in which %1 stands for the parameter's own call.
struct Row {
  ParameterId id;
  char type;
  char unit;
  const char16_t* def;
  // Validation comes before the enabled rule, so a row with only an enabled rule has to pass an
  // empty validation text first, as the home point rows do.
  const char16_t* validation = u"";
  const char16_t* enabled = u"";
};
using Rows = std::vector<Row>;

// These formats stay unfilled in the tables; Filled puts the row's own call in. For
// LinkRFMinPassLength this one becomes DDV_MinDistance(LinkRFMinPassLength(), 0).
constexpr const char16_t* MinD = u"DDV_MinDistance(%1, 0)";
constexpr const char16_t* MinDEx = u"DDV_MinDistanceEx(%1, 0)";
// Names the parameter twice, so the expected text is right only if both markers are filled in.
constexpr const char16_t* Ramp90 = u"DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)";

// Appends the right table to a copy of the left one. The order of the operands is the order the
// test demands of the declarations, so swapping two groups in a sum changes the expectation.
// Repeated ids are kept as separate rows, not merged.
Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- the general linker

Rows Inputs() {
  return {{ParameterId::MachiningPasses, 'E', '-', u"ekMachiningPasses"}, {ParameterId::LinkClampSurfaces, 'E', '-', u"ekLinkClampSurfaces"},
          {ParameterId::TrimBoundaries, 'E', '-', u"ekTrimBoundaries"}};
}

// InputPassesAxiallyOffset feeds later groups. For passes of plan type 5179 it is true, which
// turns LinkRampDownToPasses on by default in the grid plans, and that in turn brings the default
// LinkMaxStayOnSurface of most of them down to 0.0. ProtectedSurfaces takes the clamp surfaces
// when they are set and asks the passes plan otherwise.
Rows ConstructorGroup() {
  return {{ParameterId::Surfaces, 'E', '-', u"EvaluateE(MachiningPasses(), 6831)"},
          {ParameterId::ProtectedSurfaces, 'E', '-', u"!IsNullKey(LinkClampSurfaces()) ? LinkClampSurfaces() : EvaluateE(MachiningPasses(), 7288)"},
          {ParameterId::ConstraintBoundaries, 'E', '-', u"EvaluateE(MachiningPasses(), 6977)"},
          {ParameterId::InputPassesAxiallyOffset, 'B', '-', u"PlanTypeNumber(MachiningPasses()) == 5179"}};
}

// Drilling changes only the start point: it takes the first extent position as it is, where the
// other types take the rounded middle of the two. With X extents of 0 and 100 a drilling plan
// starts at 0 and the others at 50 before rounding.
Rows PositionGroup(bool drilling) {
  const char16_t* d1 =
      u"RoundUp((GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0)) + "
      u"GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1))) / 2)";
  const char16_t* d2 = u"GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
  const char16_t* d3 =
      u"RoundUp((GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0)) + "
      u"GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1))) / 2)";
  const char16_t* d4 = u"GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
  // The safe height leaves room above the top of the model for the clearance and the larger curl.
  // With the top at 20, a clearance of 2 and both curl radii at their grid default of 2.2, the sum
  // is 24.2 before rounding.
  const char16_t* d5 =
      u"RoundUp(GetZPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1)) + "
      u"LinkClearSurfaceBy() + max(LinkCurlOverradius(), LinkCurlDownRadius()))";
  // The same sum as for LinkSafeZ, but with the extents taken under the tool's three rotations in
  // place of zeros. With all rotations at zero the two defaults agree.
  const char16_t* d6 =
      u"RoundUp(GetZPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), "
      u"ToolBRotation(), ToolCRotation()), 1)) + LinkClearSurfaceBy() + max(LinkCurlOverradius(), "
      u"LinkCurlDownRadius()))";
  // One home point serves both ends of the toolpath, so its coordinates are enabled as soon as
  // either end uses it.
  const char16_t* home = u"LnkStartFromHomePoint() || LinkReturnToHomePoint()";
  return {{ParameterId::LinkStartX, 'R', 'L', drilling ? d2 : d1},
          {ParameterId::LinkStartY, 'R', 'L', drilling ? d4 : d3},
          {ParameterId::LinkSafeZ, 'R', 'L', d5},
          {ParameterId::LinkZClearance, 'R', 'L', d6},
          {ParameterId::LnkStartFromHomePoint, 'B', '-', u"false"},
          {ParameterId::LinkHomePointX, 'R', 'L', u"RoundUp(LinkStartX())", u"", home},
          {ParameterId::LinkHomePointY, 'R', 'L', u"RoundUp(LinkStartY())", u"", home},
          {ParameterId::LinkHomePointZ, 'R', 'L', u"RoundUp(LinkSafeZ() + 50)", u"", home},
          {ParameterId::LinkReturnToHomePoint, 'B', '-', u"false"},
          {ParameterId::Pi, 'R', '-', u"3.141592653589793"}};
}

// The discard flags follow from the lengths declared after them. The three area types have a
// minimum pass length of 0, so 0 > 0 leaves short passes in by default; elsewhere 0.02 > 0
// discards them. Type 5148 is not among the three although it too takes its step down from the
// passes. Small profiles are kept by default in every type.
Rows RefurbishGroup(std::int32_t type) {
  const bool area = type == 5149 || type == 5196 || type == 5217;
  return {{ParameterId::LinkRFDiscardShortPass, 'B', '-', u"LinkRFMinPassLength() > 0"},
          {ParameterId::LinkRFMinPassLength, 'R', 'L', area ? u"0" : u"0.02", MinD},
          {ParameterId::LinkRFDiscardSmallProfile, 'B', '-', u"LinkRFMinProfileDiameter() > 0"},
          {ParameterId::LinkRFMinProfileDiameter, 'R', 'L', u"0", MinD}};
}

// The flag in the first row enables the three below it, and it is off by default, so the group
// starts disabled.
Rows SpikeGroup() {
  const char16_t* s = u"LinkRFDiscardSpikes()";
  return {{ParameterId::LinkRFDiscardSpikes, 'B', '-', u"false"},
          {ParameterId::LinkRGEndSpikesOnly, 'B', '-', u"true", u"", s},
          {ParameterId::LinkRFMaxSpikeAngle, 'R', 'A', u"85", u"DDV_MinMaxDistance(%1, 0, 90)", s},
          {ParameterId::LinkRFMaxSpikeSearchLength, 'R', 'L', u"1", MinD, s}};
}

// Every row is enabled only for direction styles 2 and 3, and LinkDownMilling defaults to true for
// style 2 alone. Plans whose style defaults to 0 or 1 therefore start with the whole group
// disabled. The pencil plan, whose style works out at 2, starts with it enabled.
Rows DirectionGroup() {
  const char16_t* dm = u"LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3";
  return {{ParameterId::LinkDownMilling, 'B', '-', u"LinkDirectionStyle() == 2", u"", dm},
          {ParameterId::LinkDMExtendStart, 'R', 'L', u"0.8", MinD, dm},
          {ParameterId::LinkDMExtendEnd, 'R', 'L', u"LinkDMExtendStart()", MinD, dm},
          {ParameterId::LinkDMShallowSlope, 'R', 'A', u"5", MinD, dm},
          {ParameterId::LinkDMMoveBreaks, 'R', 'L', u"0.02", u"DDV_MinDistanceEx(%1, 0)", dm},
          {ParameterId::LinkDMMoveIteration, 'I', '-', u"100", u"DDV_MinMaxInt(%1, 0, 10000)", dm},
          {ParameterId::LinkDMMergePercentage, 'R', '-', u"2", u"DDV_MinMaxReal(%1, 0, 100)", dm},
          {ParameterId::LinkDMMaintainDirection, 'B', '-', u"true", u"", dm}};
}

// Every type but 5215 takes these three groups together and in this sequence; only the first of
// them depends on the type.
Rows RefurbishGroups(std::int32_t type) { return RefurbishGroup(type) + SpikeGroup() + DirectionGroup(); }

// The lead group with the published differences applied.
struct Lead {
  // The member defaults describe the grid plans and 5215, which pass an empty Lead. Other types
  // name just the members they change, and designated initialisers must keep the order of
  // declaration here, so moving a member breaks those calls.
  const char16_t* trimmingStyle = u"1";
  const char16_t* verticalIn = u"1";
  // An empty text here means enabled without condition, because Filled turns it into true.
  // HorizontalArea relies on that.
  const char16_t* trimEnabled = u"LinkTrimmingStyle() != 0";
  // Defaults are compared as text, not as numbers: 0.0 and 0 are different expectations, and
  // HorizontalArea does pass the shorter form.
  const char16_t* horizontalIn = u"0.0";
  const char16_t* horizontalOut = u"0.0";
  const char16_t* lift = u"0";
};
// The trimming limits follow the lead radii. With the grid default of 1 for both radii the longest
// trim is 1.1 and the overlap difference 0.011; with the 2 of the area plans they are 2.2 and
// 0.022. LinkMaxAllowedTrimming is the only row that is gated on the trimming style.
Rows LeadGroup(const Lead& l) {
  return {{ParameterId::LinkTrimmingStyle, 'I', '-', l.trimmingStyle},
          {ParameterId::LinkTrimMinOverlapDiff, 'R', 'L', u"LinkMaxAllowedTrimming() / 100", MinD},
          {ParameterId::LinkMaxAllowedTrimming, 'R', 'L', u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", MinD, l.trimEnabled},
          {ParameterId::LinkVerticalLeadInRadius, 'R', 'L', l.verticalIn, MinD},
          {ParameterId::LinkVerticalLeadOutRadius, 'R', 'L', u"LinkVerticalLeadInRadius()", MinD},
          {ParameterId::HorizontalLeadInRadius, 'R', 'L', l.horizontalIn, MinD},
          {ParameterId::HorizontalLeadOutRadius, 'R', 'L', l.horizontalOut, MinD},
          {ParameterId::LiftAngle, 'R', 'A', l.lift, MinD}};
}

// Holds the four texts in which the retract tables differ. Left alone it gives the table of the
// grid plans, 5148 and 5215. kAreaRetract fills the members by position, so their order matters
// here too.
struct Retract {
  const char16_t* clearBy = u"2";
  const char16_t* narrowValidation = u"DDV_MinMaxDistance(%1, 0, 100)";
  // Passes that are not axially offset need no height offset. Offset ones take the passes plan's
  // value 6874, the same one that serves as the default Stepdown of 5148, 5149 and 5217.
  const char16_t* rampHeightOffset = u"InputPassesAxiallyOffset() ? EvaluateR(MachiningPasses(), 6874) : 0.0";
  const char16_t* r0 = u"LinkRetractStyle() == 0";
};
// The default retract style is 1, so the rows gated on style 0 start disabled while
// LinkClearSurfaceBy starts enabled. That row has its own rule, which replacing r0 does not touch.
// The curl radii still follow the clearance: a clearance of 2 gives 2.2 for both.
Rows RetractGroup(const Retract& r) {
  return {{ParameterId::LinkRetractStyle, 'I', '-', u"1"},
          {ParameterId::LinkCurlOverradius, 'R', 'L', u"LinkClearSurfaceBy()* 1.1", MinD, r.r0},
          {ParameterId::LinkCurlDownRadius, 'R', 'L', u"LinkCurlOverradius()", MinD, r.r0},
          {ParameterId::LinkSmoothingRadius, 'R', 'L', u"min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())", MinD, r.r0},
          {ParameterId::LinkMinSmoothingAngle, 'R', 'A', u"175", u"DDV_MinMaxReal(%1, 0, 180)"},
          {ParameterId::LinkClearSurfaceWithin, 'R', 'L', u"2", MinD, r.r0},
          {ParameterId::LinkClearSurfaceBy, 'R', 'L', r.clearBy, MinD, u"LinkRetractStyle() != 2"},
          {ParameterId::LinkCutterNarrowByPercent, 'R', '-', u"0.02", r.narrowValidation},
          {ParameterId::LinkMinArcAngle, 'R', 'A', u"3", MinD},
          {ParameterId::LinkMinThinningTolerance, 'R', 'L', u"0.1", MinD},
          {ParameterId::LinkRampHeightOffset, 'R', 'L', r.rampHeightOffset, MinD},
          {ParameterId::EnableMaxCuttingDist, 'B', '-', u"false"},
          {ParameterId::MaxCuttingDist, 'R', 'L', u"10000", u"DDV_MinDistanceEx(%1, 0)"}};
}

// The two ratios bound each other in their validations, so raising the lower one past the upper
// makes both fail; 2 and 30 satisfy both. The offset has a floor: a tolerance of 0.01 gives 0.011,
// while 0.005 would give 0.0055 and is lifted to 0.006.
Rows WanderGroup() {
  return {
      {ParameterId::LinkWanderInitialOffset, 'R', 'L', u"max(0.006, (StepMachTolerance() * 1.1))",
       u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::LinkWanderDistanceRatioLo, 'R', '-', u"2", u"DDV_MinMaxReal(%1, 0, LinkWanderDistanceRatioHi())"},
      {ParameterId::LinkWanderDistanceRatioHi, 'R', '-', u"30", u"DDV_MinReal(%1, LinkWanderDistanceRatioLo())"}};
}

// The groups that open the table of every type. Only 5223 gets the drilling start point.
Rows General(std::int32_t type) { return Inputs() + ConstructorGroup() + PositionGroup(type == 5223); }

// ---- grid plans

Rows CuttingDirection(const char16_t* style) {
  // Reversing the direction can be edited only in style 0, though its default is false in every
  // style.
  return {{ParameterId::LinkReverseOrder, 'B', '-', u"false"},
          {ParameterId::LinkDirectionStyle, 'I', '-', style},
          {ParameterId::LinkReverseDirection, 'B', '-', u"false", u"", u"LinkDirectionStyle() == 0"}};
}

// The pencil style is mapped onto the general one so that general style 1 is skipped: 0 stays 0, 1
// becomes 2 and 2 becomes 3. The default, written as a difference, is 1 and so gives general style
// 2. LinkReverseDirection is the opposite of climb milling here and has no enabled rule, unlike in
// CuttingDirection.
Rows PencilCuttingDirection() {
  return {{ParameterId::LinkReverseOrder, 'B', '-', u"false"},
          {ParameterId::LinkPencilDirectionStyle, 'I', '-', u"2 - 1"},
          {ParameterId::LinkClimbMilling, 'B', '-', u"true"},
          {ParameterId::LinkReverseDirection, 'B', '-', u"!LinkClimbMilling()"},
          {ParameterId::LinkDirectionStyle, 'I', '-',
           u"LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : LinkPencilDirectionStyle()"}};
}

// The weave offset is half the adjacent level overlap plus the curve tolerance: an overlap of 6
// gives 3 + 1.0 = 4. Only the pre-order flag and the resolution vary between the plans.
Rows ClusterRows(const char16_t* preOrder, const char16_t* resolution) {
  return {{ParameterId::LinkORClusterEnablePreOrder, 'B', '-', preOrder},
          {ParameterId::LinkORClusterWeaveResolution, 'R', 'L', resolution, MinDEx},
          {ParameterId::LinkORClusterCurveTolerance, 'R', 'L', u"1.0", MinDEx},
          {ParameterId::LinkORClusterWeaveOffset, 'R', 'L', u"LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()", MinDEx}};
}

// Local north needs both a direction style of 2 or 3 and the maintained direction, so with the
// plain styles 0 and 1 it is off by default.
constexpr const char16_t* kLocalNorth =
    u"(LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) && LinkDMMaintainDirection()";
// For an overlap of 6 this comes to 0.9. It goes to zero with the overlap, and ProfileOrder, whose
// overlap defaults to 0, has a fixed 0.3 instead.
constexpr const char16_t* kHalfLevel = u"0.3 * LinkORAdjacentLevelOverlap() / 2.0";

// Both overlaps are one and a half times value 6873 of the passes plan, which is also the default
// MachStepover of these plans: a stepover of 2 gives 3. Heading north is tied to the order not
// being reversed, the opposite sign to ConstantStepoverOrder.
Rows SurfaceOrder() {
  return Rows{{ParameterId::LinkORWholeLevelBeforeNext, 'B', '-', u"false"},
              {ParameterId::LinkHeadNorthwards, 'B', '-', u"!LinkReverseOrder()"},
              {ParameterId::LinkSimpleOrder, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeSameLevel, 'B', '-', u"true"},
              {ParameterId::LinkORSameLevelOverlap, 'R', 'L', u"EvaluateR(MachiningPasses(), 6873) * 1.5", MinD},
              {ParameterId::LinkORSameLevelUseApproach, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeAdjacentLevel, 'B', '-', u"true"},
              {ParameterId::LinkORAdjacentLevelOverlap, 'R', 'L', u"EvaluateR(MachiningPasses(), 6873) * 1.5", MinD},
              {ParameterId::LinkORMeasureInUV, 'B', '-', u"true"},
              {ParameterId::LinkORAccurateClosestPair, 'B', '-', u"false"},
              {ParameterId::LinkORLocalNorth, 'B', '-', kLocalNorth},
              {ParameterId::LinkORLocalNorthReverseFor, 'B', '-', u"true"},
              {ParameterId::LinkORRestrictOverlapForReversed, 'B', '-', u"LinkORLocalNorth()"},
              {ParameterId::LinkORCoagulateBunches, 'B', '-', u"false"},
              {ParameterId::LinkORUsePrerequisiteStack, 'B', '-', u"false"}} +
         ClusterRows(u"false", kHalfLevel);
}

// Same ids in the same sequence as SurfaceOrder, but with neither range limited and both overlaps
// at zero. Heading north is fixed here instead of following LinkReverseOrder, and local north is
// off whatever the direction style.
Rows ProfileOrder() {
  return Rows{{ParameterId::LinkORWholeLevelBeforeNext, 'B', '-', u"false"},
              {ParameterId::LinkHeadNorthwards, 'B', '-', u"true"},
              {ParameterId::LinkSimpleOrder, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeSameLevel, 'B', '-', u"false"},
              {ParameterId::LinkORSameLevelOverlap, 'R', 'L', u"0", MinD},
              {ParameterId::LinkORSameLevelUseApproach, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeAdjacentLevel, 'B', '-', u"false"},
              {ParameterId::LinkORAdjacentLevelOverlap, 'R', 'L', u"0", MinD},
              {ParameterId::LinkORMeasureInUV, 'B', '-', u"true"},
              {ParameterId::LinkORAccurateClosestPair, 'B', '-', u"false"},
              {ParameterId::LinkORLocalNorth, 'B', '-', u"false"},
              {ParameterId::LinkORLocalNorthReverseFor, 'B', '-', u"true"},
              {ParameterId::LinkORRestrictOverlapForReversed, 'B', '-', u"LinkORLocalNorth()"},
              {ParameterId::LinkORCoagulateBunches, 'B', '-', u"false"},
              {ParameterId::LinkORUsePrerequisiteStack, 'B', '-', u"false"}} +
         ClusterRows(u"false", u"0.3");
}

constexpr const char16_t* kLargerStep = u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086))";

// DisableIntelligentOrder comes first and switches whole levels on when it is set. The overlap is
// based on the larger of the horizontal and vertical stepovers: steps of 1 and 2 give 2 * 1.5 = 3,
// and the adjacent level follows the same level.
Rows ConstantStepoverOrder() {
  return Rows{{ParameterId::DisableIntelligentOrder, 'B', '-', u"false"},
              {ParameterId::LinkORWholeLevelBeforeNext, 'B', '-', u"DisableIntelligentOrder()"},
              {ParameterId::LinkHeadNorthwards, 'B', '-', u"LinkReverseOrder()"},
              {ParameterId::LinkSimpleOrder, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeSameLevel, 'B', '-', u"true"},
              {ParameterId::LinkORSameLevelOverlap, 'R', 'L',
               u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086)) * 1.5", MinD},
              {ParameterId::LinkORSameLevelUseApproach, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeAdjacentLevel, 'B', '-', u"true"},
              {ParameterId::LinkORAdjacentLevelOverlap, 'R', 'L', u"LinkORSameLevelOverlap()", MinD},
              {ParameterId::LinkORMeasureInUV, 'B', '-', u"true"},
              {ParameterId::LinkORAccurateClosestPair, 'B', '-', u"true"},
              {ParameterId::LinkORLocalNorth, 'B', '-', kLocalNorth},
              {ParameterId::LinkORLocalNorthReverseFor, 'B', '-', u"false"},
              {ParameterId::LinkORRestrictOverlapForReversed, 'B', '-', u"LinkORLocalNorth()"},
              {ParameterId::LinkORCoagulateBunches, 'B', '-', u"false"},
              {ParameterId::LinkORUsePrerequisiteStack, 'B', '-', u"false"}} +
         ClusterRows(u"false", kHalfLevel);
}

// The texts in which the surface ramp tables differ. None has a default, and callers fill them by
// position, so a text put in the wrong place still compiles and shows up only as a failed
// comparison.
struct Ramp {
  const char16_t* stay;
  const char16_t* style;
  const char16_t* angle;
  const char16_t* angleEnabled;
  const char16_t* deviation;
  const char16_t* tangent;
  const char16_t* tangentValidation;
};
// A zero stay on the surface waives the check on the tangent. The plans using this rule default
// the tangent to half that stay, so a stay of 0 gives a tangent of 0, which has to pass.
constexpr const char16_t* kStayOrPositive = u"LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)";

// The tangent's own check, with a metre as its longest.
const char16_t* TangentWithinAMetre(const char16_t* check) {
  // Compares the characters and not the pointers, since equal literals need not share an address.
  // Anything other than MinD is taken to be the rule with the zero exception, so a third kind of
  // check would need a branch of its own.
  return std::u16string_view(check) == MinD
             ? u"DDV_MinMaxDistance(%1, 0, 1000)"
             : u"DDV_MaxDistance(%1, 1000) && (LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0))";
}

// The angle is the one row whose enabled rule the caller chooses. Smoothing is always tied to ramp
// style 1, and the vertical change follows the tolerance: 0.01 gives 0.021.
Rows SurfaceRamp(const Ramp& r) {
  return {{ParameterId::LinkMaxStayOnSurface, 'R', 'L', r.stay, MinD},
          {ParameterId::SurfaceRampStyle, 'I', '-', r.style},
          {ParameterId::SurfaceRampAngle, 'R', 'A', r.angle, Ramp90, r.angleEnabled},
          {ParameterId::LinkSurfaceRampSmooth, 'B', '-', u"true", u"", u"SurfaceRampStyle() == 1"},
          {ParameterId::SurfaceRampSteps, 'I', '-', u"10", u"DDV_MinInt(%1, 1)"},
          {ParameterId::SurfaceRampAngleDiff, 'R', '-', u"10", u"DDV_MinRealEx(%1, 0)"},
          {ParameterId::SurfaceRampMaxDeviation, 'R', 'L', r.deviation, u"DDV_MinRealEx(%1, 0)"},
          {ParameterId::SurfaceRampTangentFactor, 'R', 'L', r.tangent, TangentWithinAMetre(r.tangentValidation)},
          {ParameterId::SurfaceRampMaxVerticalChange, 'R', 'L', u"2.1 * StepMachTolerance()", MinD}};
}

// With a stepover of 1.5 the link may stay on the surface for 3.0 and the tangent is 1.5. Once
// ramping down to the passes is on, the stay is 0.0. The ramp angle is never enabled in these
// plans.
Rows GridSurfaceLink() {
  return SurfaceRamp({u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), 6873) * 2)", u"1", u"10",
                      u"false", u"0.005", u"EvaluateR(MachiningPasses(), 6873)", MinD});
}

// The drop per step is the scan distance times the slope of the ramp angle, so changing either
// default moves it. A shaft radius of 5 gives a scan distance of 5.5. Unlike in HelixRamp, ramping
// down to the passes is a real choice here and has no validation.
Rows RampDown() {
  return {{ParameterId::LinkRampDownToPasses, 'B', '-', u"InputPassesAxiallyOffset()"},
          {ParameterId::MaxRampAngle, 'R', 'A', u"2", Ramp90},
          {ParameterId::ProfileRampScanForward, 'R', 'L', u"1.1 * ToolShaftRadius()", u"DDV_MinDistanceEx(%1, 0)"},
          {ParameterId::ProfileRampDropPerStep, 'R', 'L', u"ProfileRampScanForward() * tan(MaxRampAngle())", u"DDV_MinDistanceEx(%1, 0)"}};
}

// The grid tables differ only in the three groups passed in; leads, retracts, wander and ramp down
// are the same for all seven types. The surface link stands between the leads and the retracts,
// and the order test holds it there.
Rows Grid(std::int32_t type, const Rows& direction, const Rows& order, const Rows& surfaceLink) {
  return General(type) + RefurbishGroups(type) + direction + order + LeadGroup({}) + surfaceLink +
         RetractGroup({}) + WanderGroup() + RampDown();
}

// ---- area and drilling plans

constexpr const char16_t* kForwardedOrTrimmed =
    u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
    u"(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
// The cutter counts as a ball when its shaft and corner radii are equal: both at 5 give 2.0 * 5 =
// 10. Otherwise a flat radius of 4 gives 7.6, a little under the full flat.
constexpr const char16_t* kBallOrFlat =
    u"((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))";

// Climb milling decides the direction: on by default, it leaves LinkReverseDirection false. That
// row has no enabled rule, in contrast to the grid plans.
Rows ClimbDirection(const char16_t* minProfileDiameter) {
  return {{ParameterId::LinkDirectionStyle, 'I', '-', u"0"},
          {ParameterId::LinkReverseOrder, 'B', '-', u"false"},
          {ParameterId::LinkClimbMilling, 'B', '-', u"true"},
          {ParameterId::LinkReverseDirection, 'B', '-', u"!LinkClimbMilling()"},
          {ParameterId::LinkByZLevel, 'B', '-', u"false"},
          {ParameterId::MinProfileDiameter, 'R', 'L', minProfileDiameter, MinD}};
}

// The first level is excluded under exactly the negation of kForwardedOrTrimmed, the default of
// cluster pre-ordering. In 5149 and 5217 one of the two is therefore on by default and the other
// off. The horizontal plan drops the condition: it always excludes the first level and never
// pre-orders. The overlap is 2.2 times value 6802 of the passes plan, so 5 gives 11.
Rows LevelOrder(bool horizontal) {
  const char16_t* exclude =
      u"(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && "
      u"!(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
  return Rows{{ParameterId::ExcludeFirstLevel, 'B', '-', horizontal ? u"true" : exclude},
              {ParameterId::LinkORWholeLevelBeforeNext, 'B', '-', u"true"},
              {ParameterId::LinkHeadNorthwards, 'B', '-', u"true"},
              {ParameterId::LinkSimpleOrder, 'B', '-', u"false"},
              {ParameterId::LinkORLimitRangeSameLevel, 'B', '-', u"true"},
              {ParameterId::LinkORSameLevelOverlap, 'R', 'L', u"2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1", MinD},
              {ParameterId::LinkORSameLevelUseApproach, 'B', '-', u"true"},
              {ParameterId::LinkORLimitRangeAdjacentLevel, 'B', '-', u"true"},
              {ParameterId::LinkORAdjacentLevelOverlap, 'R', 'L', u"LinkORSameLevelOverlap()", MinD},
              {ParameterId::LinkORMeasureInUV, 'B', '-', u"true"},
              {ParameterId::LinkORAccurateClosestPair, 'B', '-', u"true"},
              {ParameterId::LinkORLocalNorth, 'B', '-', u"false"},
              {ParameterId::LinkORLocalNorthReverseFor, 'B', '-', u"false"},
              {ParameterId::LinkORRestrictOverlapForReversed, 'B', '-', u"false"},
              {ParameterId::LinkORCoagulateBunches, 'B', '-', u"false"},
              {ParameterId::LinkORUsePrerequisiteStack, 'B', '-', u"false"}} +
         ClusterRows(horizontal ? u"false" : kForwardedOrTrimmed, kHalfLevel);
}

// The stay on the surface is one adjusted cutter diameter under the condition of
// kForwardedOrTrimmed and 200.0 otherwise. The link radius has a floor: a value 6802 of 1 gives
// 0.5, one of 4 gives 1 and an advance of 3. A clearance of 1 leaves the weave resolution at its
// floor of 4.0. ProfileLinkAllowOvershoot is validated by its own value, so only true passes.
Rows ProfileLinks() {
  return {{ParameterId::LinkMaxStayOnSurface, 'R', 'L',
           u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
           u"(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399)) ? "
           u"ToolCutterDiameterAdjusted() : 200.0",
           MinD},
          {ParameterId::ProfileLinkRadius, 'R', 'L', u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD},
          {ParameterId::ProfileLinkAdvanceRound, 'R', 'L', u"3.0 * ProfileLinkRadius()", MinD},
          {ParameterId::ProfileLinkClearance, 'R', 'L', u"1", MinD},
          {ParameterId::ProfileLinkAllowOvershoot, 'B', '-', u"true", u"%1"},
          {ParameterId::MachWeaveResolution, 'R', 'L', u"max(4.0, 1.1 * ProfileLinkClearance())", MinDEx}};
}

// Also used by the drilling cycle. The waterline form differs in the ramp angle, in how the helix
// diameter is chosen and in its looser checks. The drop per revolution is the circumference times
// the slope of the ramp, so it grows with both the diameter and the angle.
Rows HelixRamp(bool waterline) {
  // Covers the scan distance, the drop per step and the smallest ramp diameter. The helix diameter
  // makes the same choice in its own row.
  const char16_t* positive = waterline ? MinD : MinDEx;
  // The validation of the first row is the negation of its own value, so these plans accept only
  // false. The row is still declared, because expressions in other groups may ask for it by name.
  return {{ParameterId::LinkRampDownToPasses, 'B', '-', u"false", u"!%1"},
          {ParameterId::MaxRampAngle, 'R', 'A', waterline ? u"10" : u"2",
           waterline ? u"DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)" : Ramp90},
          {ParameterId::RampHeightOffset, 'R', 'L', u"3", MinD},
          {ParameterId::HelixDiameter, 'R', 'L',
           waterline ? u"ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()" : kBallOrFlat,
           waterline ? MinD : MinDEx},
          {ParameterId::ProfileRampStyle, 'I', '-', u"1"},
          {ParameterId::DropPerHelixRevolution, 'R', 'L', u"HelixDiameter() * Pi() * tan(MaxRampAngle())"},
          {ParameterId::ProfileRampScanForward, 'R', 'L', u"1.1 * ToolShaftRadius()", positive},
          {ParameterId::ProfileRampDropPerStep, 'R', 'L', u"ProfileRampScanForward() * tan(MaxRampAngle())", positive},
          {ParameterId::MinProfileRampDiameter, 'R', 'L', u"HelixDiameter()", positive}};
}

constexpr const char16_t* kAnyProfile = u"0";
// Replaces the first three members and keeps the usual gate on style 0. A step down of 3 gives a
// clearance of 5, and with it curl radii of 5.5.
const Retract kAreaRetract{u"Stepdown() + 2.0", MinD, u"0"};

// Unlike the grid plans it puts the direction, the level order and the profile links in place of
// their grid counterparts and ends with the helix ramp.
Rows AreaClearance() {
  return General(5149) + RefurbishGroups(5149) + ClimbDirection(kAnyProfile) + LevelOrder(false) +
         LeadGroup({.verticalIn = u"2"}) + ProfileLinks() + RetractGroup(kAreaRetract) + WanderGroup() +
         HelixRamp(false);
}

// The default extension can never be below the trim offset that its validation demands: a diameter
// of 10 gives 5.5 with a trim offset of 4, and 7 with a trim offset of 7. The trimming style is 0
// here, so the trimming limit of the lead group starts disabled.
Rows CoreRoughing() {
  const Rows extension = {{ParameterId::CoreRoughingExtensionOffset, 'R', 'L',
                           u"max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())",
                           u"DDV_MinDistance(%1, CoreRoughingTrimOffset())"}};
  return General(5217) + RefurbishGroups(5217) + ClimbDirection(kAnyProfile) + LevelOrder(false) +
         LeadGroup({.trimmingStyle = u"0", .verticalIn = u"2"}) + extension + ProfileLinks() +
         RetractGroup(kAreaRetract) + WanderGroup() + HelixRamp(false);
}

// Has its own link rows instead of ProfileLinks: the stay is a fixed 200, overshoot depends on the
// axial offset and may be switched off, and there is no weave resolution. The trimming limit is
// enabled whatever the trimming style, and the lead-out radius follows the vertical lead-in.
Rows HorizontalArea() {
  const Rows links = {{ParameterId::LinkMaxStayOnSurface, 'R', 'L', u"200", MinD},
                      {ParameterId::ProfileLinkRadius, 'R', 'L', u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD},
                      {ParameterId::ProfileLinkAdvanceRound, 'R', 'L', u"3.0 * ProfileLinkRadius()", MinD},
                      {ParameterId::ProfileLinkClearance, 'R', 'L', u"1", MinD},
                      {ParameterId::ProfileLinkAllowOvershoot, 'B', '-', u"!InputPassesAxiallyOffset()"}};
  return General(5196) + RefurbishGroups(5196) + ClimbDirection(kAnyProfile) + LevelOrder(true) +
         LeadGroup({.verticalIn = u"2",
                    .trimEnabled = u"",
                    .horizontalIn = u"0",
                    .horizontalOut = u"LinkVerticalLeadInRadius()",
                    .lift = u"5"}) +
         links + RetractGroup({.rampHeightOffset = u"1"}) + WanderGroup() + HelixRamp(false);
}

// One waterline style sets two general parameters. Style 0 gives direction 0 unreversed, 1 gives
// direction 0 reversed, and 2 gives direction 1 unreversed. The remarks inside the direction
// expression belong to the compared text and must match the declaration letter for letter.
Rows Waterline() {
  const Rows direction = {{ParameterId::LinkWaterlineDirectionStyle, 'I', '-', u"0"},
                          {ParameterId::LinkDirectionStyle, 'I', '-', u"LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */"},
                          {ParameterId::LinkReverseDirection, 'B', '-', u"LinkWaterlineDirectionStyle() == 1"},
                          {ParameterId::LinkReverseOrder, 'B', '-', u"false"},
                          {ParameterId::LinkByZLevel, 'B', '-', u"false"},
                          {ParameterId::MinProfileDiameter, 'R', 'L', kAnyProfile, MinD}};
  // The adjacent level overlap comes before the same level one, the other way round from the other
  // order tables, and the same level takes its value from it. A shaft radius of 5 gives 11 for
  // both.
  const Rows order = Rows{{ParameterId::DisableIntelligentOrder, 'B', '-', u"false"},
                          {ParameterId::LinkORWholeLevelBeforeNext, 'B', '-', u"DisableIntelligentOrder()"},
                          {ParameterId::LinkHeadNorthwards, 'B', '-', u"true"},
                          {ParameterId::LinkSimpleOrder, 'B', '-', u"false"},
                          {ParameterId::LinkORLimitRangeSameLevel, 'B', '-', u"true"},
                          {ParameterId::LinkORAdjacentLevelOverlap, 'R', 'L', u"2.2 * ToolShaftRadius()", MinD},
                          {ParameterId::LinkORSameLevelOverlap, 'R', 'L', u"LinkORAdjacentLevelOverlap()", MinD},
                          {ParameterId::LinkORSameLevelUseApproach, 'B', '-', u"true"},
                          {ParameterId::LinkORLimitRangeAdjacentLevel, 'B', '-', u"true"},
                          {ParameterId::LinkORMeasureInUV, 'B', '-', u"true"},
                          {ParameterId::LinkORAccurateClosestPair, 'B', '-', u"true"},
                          {ParameterId::LinkORLocalNorth, 'B', '-', u"false"},
                          {ParameterId::LinkORLocalNorthReverseFor, 'B', '-', u"false"},
                          {ParameterId::LinkORRestrictOverlapForReversed, 'B', '-', u"false"},
                          {ParameterId::LinkORCoagulateBunches, 'B', '-', u"false"},
                          {ParameterId::LinkORUsePrerequisiteStack, 'B', '-', u"false"}} +
                     ClusterRows(u"false", kHalfLevel);
  // The links scale with the step down: a step of 1.5 allows a stay of 3 and a tangent of 1.5. The
  // default ramp style is 1, so the angle starts enabled.
  const Rows ramp = SurfaceRamp(
      {u"Stepdown() * 2", u"1", u"5", u"SurfaceRampStyle() == 1", u"0.0005", u"Stepdown()", MinD});
  // The space at the end of the lead-in text is part of the expected default, because expressions
  // are compared character by character.
  return General(5148) + RefurbishGroups(5148) + direction + order +
         LeadGroup({.verticalIn = u"2", .horizontalIn = u"HelixDiameter() / 2.0 ",
                    .horizontalOut = u"LinkVerticalLeadInRadius()"}) +
         ramp + RetractGroup({}) + WanderGroup() + HelixRamp(true);
}

// A drilling plan has no level order group, only LinkSimpleOrder among its direction rows. The
// ramp rows that other plans keep together are split: two stand after the leads, the rest close
// the table.
Rows DrillingCycle() {
  const Rows depth = {{ParameterId::DrillingDepth, 'R', 'L', u"EvaluateR(MachiningPasses(), 7542)"}};
  const Rows direction = {{ParameterId::LinkDirectionStyle, 'I', '-', u"0"},
                          {ParameterId::LinkReverseOrder, 'B', '-', u"false"},
                          {ParameterId::LinkReverseDirection, 'B', '-', u"false"},
                          {ParameterId::LinkSimpleOrder, 'B', '-', u"false"}};
  const Rows surfaceLink = {{ParameterId::LinkMaxStayOnSurface, 'R', 'L', u"0", MinD}, {ParameterId::LinkSurfaceRampSmooth, 'B', '-', u"false"}};
  // The stay defaults to 0, so the tangent works out at 0 as well and passes only through the
  // exception in its check.
  const Rows tableG = {{ParameterId::SurfaceRampStyle, 'I', '-', u"0"},
                       {ParameterId::SurfaceRampAngle, 'R', 'A', u"10", Ramp90},
                       {ParameterId::SurfaceRampSteps, 'I', '-', u"10", u"DDV_MinInt(%1, 1)"},
                       {ParameterId::SurfaceRampAngleDiff, 'R', '-', u"10", u"DDV_MinRealEx(%1, 0)"},
                       {ParameterId::SurfaceRampMaxDeviation, 'R', 'L', u"0.005", u"DDV_MinRealEx(%1, 0)"},
                       {ParameterId::SurfaceRampTangentFactor, 'R', 'L', u"LinkMaxStayOnSurface() / 2.0",
                        TangentWithinAMetre(kStayOrPositive)},
                       {ParameterId::SurfaceRampMaxVerticalChange, 'R', 'L', u"2.1 * StepMachTolerance()", MinD}};
  Retract retract = kAreaRetract;
  // Disables the curl, smoothing and clear-within rows for every retract style. LinkClearSurfaceBy
  // keeps its own rule and stays enabled for styles other than 2.
  retract.r0 = u"false";
  return General(5223) + depth + RefurbishGroups(5223) + direction + LeadGroup({.verticalIn = u"2"}) + surfaceLink +
         RetractGroup(retract) + WanderGroup() + HelixRamp(false) + tableG;
}

// Only the groups that need no strategy: no refurbishing, direction, order or ramp rows.
Rows CommonParameters() { return General(5215) + LeadGroup({}) + RetractGroup({}) + WanderGroup(); }

// The expectation for each type, built anew on every call. 5163 and 5165 share one table, as do
// 5164 and 5167; the two pairs differ only in the default direction style, 1 against 0. The other
// grid plans have an order or surface link of their own. A new linking type needs an entry here,
// because the tests below loop over this map and not over the catalogue.
std::map<std::int32_t, Rows> PublishedTables() {
  const Rows radialDirection = CuttingDirection(u"1");
  const Rows plainDirection = CuttingDirection(u"0");
  return {
      {5163, Grid(5163, radialDirection, SurfaceOrder(), GridSurfaceLink())},
      {5165, Grid(5165, radialDirection, SurfaceOrder(), GridSurfaceLink())},
      {5164, Grid(5164, plainDirection, SurfaceOrder(), GridSurfaceLink())},
      {5167, Grid(5167, plainDirection, SurfaceOrder(), GridSurfaceLink())},
      {5166, Grid(5166, plainDirection, ProfileOrder(),
                  SurfaceRamp({u"LinkRampDownToPasses() ? 0.0 : 2.0", u"0", u"30", u"false", u"0.005",
                               u"LinkMaxStayOnSurface() / 2.0", kStayOrPositive}))},
      {5186, Grid(5186, PencilCuttingDirection(), ProfileOrder(),
                  SurfaceRamp({u"2", u"0", u"10", u"SurfaceRampStyle() == 1", u"0.005", u"LinkMaxStayOnSurface() / 2.0",
                               kStayOrPositive}))},
      {5152, Grid(5152, plainDirection, ConstantStepoverOrder(),
                  SurfaceRamp({u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086)) * "
                               u"sqrt(1.0 + 1.0 / tan(1.0))",
                               u"1", u"30", u"SurfaceRampStyle() == 1", u"0.0005",
                               u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086)) * 0.75",
                               MinD}))},
      {5149, AreaClearance()},
      {5217, CoreRoughing()},
      {5196, HorizontalArea()},
      {5148, Waterline()},
      {5223, DrillingCycle()},
      {5215, CommonParameters()},
  };
}

int MacroBase(char type) {
  switch (type) {
    case 'B': return CMacroType::Bool;
    case 'I': return CMacroType::Int;
    case 'R': return CMacroType::Real;
    default: return CMacroType::Entity;
  }
}

// The dash is not checked for: whatever is neither L nor A means no unit.
std::int32_t UnitKind(char unit) {
  return unit == 'L' ? QuantityKind::Length : unit == 'A' ? QuantityKind::Angle : QuantityKind::None;
}

// Turns a table text into what the plan stores. An empty text becomes true, and the marker becomes
// the call of the parameter itself, so "!%1" for LinkRampDownToPasses reads
// !LinkRampDownToPasses(). Enabled rules pass through here too, but contain no marker and come out
// unchanged.
CString Filled(const char16_t* text, ParameterId id) {
  if (!*text) return u"true";
  CString filled(text);
  filled.Replace(u"%1", FormatParameterCall(id));
  return filled;
}

class LinkingPlanCatalogueTest : public PlanDatabaseTest {};

TEST_F(LinkingPlanCatalogueTest, EveryTypeDeclaresItsPublishedTableInOrder) {
  for (const auto& [type, rows] : PublishedTables()) {
    SCOPED_TRACE(type);
    // Has to exist before the plan is created, since the parameters are declared while the plan is
    // being constructed.
    LinkingDeclarationRecorder recorder;
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    const auto* plan = dynamic_cast<const CGeneralLinkerPlan*>(entity.get());
    ASSERT_NE(plan, nullptr);
    std::vector<ParameterId> expectedOrder;
    for (const Row& row : rows) expectedOrder.push_back(row.id);
    // Comparing the whole sequence catches missing, additional and reordered declarations at once;
    // the loop below then looks only at the contents.
    EXPECT_EQ(recorder.Ids(), expectedOrder);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
      // Stops the test before the lookup when the parameter is absent, so the comparisons below
      // work on a real record.
      ASSERT_TRUE(plan->HasParameter(row.id));
      const CPlanParameter& declared = plan->FindParameter(row.id);
      EXPECT_EQ(declared.type, CMacroType(MacroBase(row.type), CMacroType::Singlet));
      EXPECT_EQ(declared.quantityKind, UnitKind(row.unit));
      EXPECT_EQ(declared.defaultExpression, CString(row.def));
      EXPECT_EQ(declared.validationExpression, Filled(row.validation, row.id));
      EXPECT_EQ(declared.enabledExpression, Filled(row.enabled, row.id));
    }
  }
}

// MachStepover and Stepdown are in none of the tables above, so they are checked here. The
// thirteen types fall into those that take a stepover from the passes, those that take a step
// down, and those with neither; no type has both.
TEST_F(LinkingPlanCatalogueTest, TheMachiningCatalogueGivesTheStepsOfEachType) {
  struct Case {
    std::int32_t type;
    const char16_t* stepover;
    const char16_t* stepdown;
  };
  const Case cases[] = {
      {5163, u"EvaluateR(MachiningPasses(), 6873)", u"0"}, {5164, u"EvaluateR(MachiningPasses(), 6873)", u"0"},
      {5165, u"EvaluateR(MachiningPasses(), 6873)", u"0"}, {5167, u"EvaluateR(MachiningPasses(), 6873)", u"0"},
      {5166, u"0", u"0"}, {5186, u"0", u"0"}, {5196, u"0", u"0"}, {5215, u"0", u"0"}, {5223, u"0", u"0"},
      {5152, u"MachConstStepoverHorizontal()", u"0"},
      {5148, u"0", u"EvaluateR(MachiningPasses(), 6874)"}, {5149, u"0", u"EvaluateR(MachiningPasses(), 6874)"},
      {5217, u"0", u"EvaluateR(MachiningPasses(), 6874)"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(c.type));
    const auto* plan = dynamic_cast<const CPlanBase*>(entity.get());
    ASSERT_NE(plan, nullptr) << c.type;
    EXPECT_EQ(plan->FindParameter(ParameterId::MachStepover).defaultExpression, CString(c.stepover)) << c.type;
    EXPECT_EQ(plan->FindParameter(ParameterId::Stepdown).defaultExpression, CString(c.stepdown)) << c.type;
  }
  // The stepover of 5152 refers to another of its own parameters, so the case above proves only
  // the first link. These lines follow it on to the values 7085 and 7086 of the passes plan.
  std::unique_ptr<CEntityBase> constantStepover(CreateEntityObject(5152));
  const auto& plan = dynamic_cast<const CPlanBase&>(*constantStepover);
  EXPECT_EQ(plan.FindParameter(ParameterId::MachConstStepoverHorizontal).defaultExpression,
            CString(u"EvaluateR(MachiningPasses(), 7085)"));
  EXPECT_EQ(plan.FindParameter(ParameterId::MachConstStepoverVertical).defaultExpression,
            CString(u"EvaluateR(MachiningPasses(), 7086)"));
}

// The first number yields no entity at all. For the other two neither the general factory nor the
// linking one may give a linker plan. Casting a null pointer gives null again, so the first check
// of the loop does not require that an entity exists.
TEST_F(LinkingPlanCatalogueTest, NamedTypesThatAreNoLinkingPlans) {
  EXPECT_EQ(CreateEntityObject(5146), nullptr);
  for (std::int32_t type : {5147, 5150}) {
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    EXPECT_EQ(dynamic_cast<CGeneralLinkerPlan*>(entity.get()), nullptr) << type;
    EXPECT_EQ(CreateLinkingPlan(type), nullptr) << type;
  }
}

// A strategy that declares an id before the group that also declares it keeps its own record.
class CEarlyDeclaringPlan : public CGridLinkingPlan {
public:
  // The declaration must come before DeclareLinkGroups, for that order is what is tested. Default,
  // smallest distance and enabled rule all differ from the published row (7 for 1, 3 for 0, false
  // for true), so each one shows which declaration was kept.
  CEarlyDeclaringPlan() : CGridLinkingPlan(5163) {
    Real(ParameterId::LinkVerticalLeadInRadius, QuantityKind::Length, 7, u"DDV_MinDistance(%1, 3)", u"false");
    DeclareLinkGroups();
  }
};

TEST_F(LinkingPlanCatalogueTest, TheFirstDeclarationOfAnIdWins) {
  CEarlyDeclaringPlan plan;
  const CPlanParameter& lead = plan.FindParameter(ParameterId::LinkVerticalLeadInRadius);
  EXPECT_EQ(lead.defaultExpression, CString(u"7"));
  // The marker has been replaced by the parameter's own call, so an early declaration goes through
  // the same filling as one made by a group.
  EXPECT_EQ(lead.validationExpression, CString(u"DDV_MinDistance(LinkVerticalLeadInRadius(), 3)"));
  EXPECT_EQ(lead.enabledExpression, CString(u"false"));
}

TEST_F(LinkingPlanCatalogueTest, EveryLinkingPlanCompilesWithoutDiagnostics) {
  for (const auto& [type, rows] : PublishedTables()) {
    // Without clearing, an error logged for one type would be reported again for each type after
    // it.
    log.Clear();
    // Constructing the evaluator is what compiles the plan's expressions; nothing is executed.
    // This catches a default that matches its table but names an unknown parameter or does not
    // parse.
    EvaPlan evaluator(&db, Create(type));
    std::vector<CString> lines = ErrorLines();
    EXPECT_TRUE(lines.empty()) << type << ": " << (lines.empty() ? CString() : lines.front()).ToUtf8();
  }
}

}  // namespace
