// The thirteen linking plan types declare exactly the parameters of their published tables, in that order,
// with the stated types, units, defaults, validations and enabled rules. The tables below are written out
// group by group as published, independently of the declaring code.

#include <gtest/gtest.h>

#include <map>
#include <memory>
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
  std::int32_t id;
  char type;
  char unit;
  const char16_t* def;
  const char16_t* validation = u"";
  const char16_t* enabled = u"";
};
using Rows = std::vector<Row>;

constexpr const char16_t* MinD = u"DDV_MinDistance(%1, 0)";
constexpr const char16_t* MinDEx = u"DDV_MinDistanceEx(%1, 0)";
constexpr const char16_t* Ramp90 = u"DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)";

Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- the general linker

Rows Inputs() {
  return {{6832, 'E', '-', u"ekMachiningPasses"}, {7354, 'E', '-', u"ekLinkClampSurfaces"},
          {7363, 'E', '-', u"ekTrimBoundaries"}};
}

Rows ConstructorGroup() {
  return {{6831, 'E', '-', u"EvaluateE(MachiningPasses(), 6831)"},
          {7288, 'E', '-', u"!IsNullKey(LinkClampSurfaces()) ? LinkClampSurfaces() : EvaluateE(MachiningPasses(), 7288)"},
          {6977, 'E', '-', u"EvaluateE(MachiningPasses(), 6977)"},
          {7403, 'B', '-', u"PlanTypeNumber(MachiningPasses()) == 5179"}};
}

Rows PositionGroup(bool drilling) {
  const char16_t* d1 =
      u"RoundUp((GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0)) + "
      u"GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1))) / 2)";
  const char16_t* d2 = u"GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
  const char16_t* d3 =
      u"RoundUp((GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0)) + "
      u"GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1))) / 2)";
  const char16_t* d4 = u"GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
  const char16_t* d5 =
      u"RoundUp(GetZPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 1)) + "
      u"LinkClearSurfaceBy() + max(LinkCurlOverradius(), LinkCurlDownRadius()))";
  const char16_t* d6 =
      u"RoundUp(GetZPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), "
      u"ToolBRotation(), ToolCRotation()), 1)) + LinkClearSurfaceBy() + max(LinkCurlOverradius(), "
      u"LinkCurlDownRadius()))";
  const char16_t* home = u"LnkStartFromHomePoint() || LinkReturnToHomePoint()";
  return {{6753, 'R', 'L', drilling ? d2 : d1},
          {6754, 'R', 'L', drilling ? d4 : d3},
          {6755, 'R', 'L', d5},
          {6756, 'R', 'L', d6},
          {7432, 'B', '-', u"false"},
          {7391, 'R', 'L', u"RoundUp(LinkStartX())", u"", home},
          {7392, 'R', 'L', u"RoundUp(LinkStartY())", u"", home},
          {7393, 'R', 'L', u"RoundUp(LinkSafeZ() + 50)", u"", home},
          {7431, 'B', '-', u"false"},
          {6795, 'R', '-', u"3.141592653589793"}};
}

Rows RefurbishGroup(std::int32_t type) {
  const bool area = type == 5149 || type == 5196 || type == 5217;
  return {{6918, 'B', '-', u"LinkRFMinPassLength() > 0"},
          {6919, 'R', 'L', area ? u"0" : u"0.02", MinD},
          {6920, 'B', '-', u"LinkRFMinProfileDiameter() > 0"},
          {6921, 'R', 'L', u"0", MinD}};
}

Rows SpikeGroup() {
  const char16_t* s = u"LinkRFDiscardSpikes()";
  return {{6922, 'B', '-', u"false"},
          {6923, 'B', '-', u"true", u"", s},
          {6924, 'R', 'A', u"85", u"DDV_MinMaxDistance(%1, 0, 90)", s},
          {6925, 'R', 'L', u"1", MinD, s}};
}

Rows DirectionGroup() {
  const char16_t* dm = u"LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3";
  return {{6910, 'B', '-', u"LinkDirectionStyle() == 2", u"", dm},
          {6911, 'R', 'L', u"0.8", MinD, dm},
          {6912, 'R', 'L', u"LinkDMExtendStart()", MinD, dm},
          {6913, 'R', 'A', u"5", MinD, dm},
          {6914, 'R', 'L', u"0.02", u"DDV_MinDistanceEx(%1, 0)", dm},
          {6915, 'I', '-', u"100", u"DDV_MinMaxInt(%1, 0, 10000)", dm},
          {6916, 'R', '-', u"2", u"DDV_MinMaxReal(%1, 0, 100)", dm},
          {6917, 'B', '-', u"true", u"", dm}};
}

Rows RefurbishGroups(std::int32_t type) { return RefurbishGroup(type) + SpikeGroup() + DirectionGroup(); }

// The lead group with the published differences applied.
struct Lead {
  const char16_t* trimmingStyle = u"1";
  const char16_t* verticalIn = u"1";
  const char16_t* trimEnabled = u"LinkTrimmingStyle() != 0";
  const char16_t* horizontalIn = u"0.0";
  const char16_t* horizontalOut = u"0.0";
  const char16_t* lift = u"0";
};
Rows LeadGroup(const Lead& l) {
  return {{6940, 'I', '-', l.trimmingStyle},
          {6941, 'R', 'L', u"LinkMaxAllowedTrimming() / 100", MinD},
          {6942, 'R', 'L', u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", MinD, l.trimEnabled},
          {6945, 'R', 'L', l.verticalIn, MinD},
          {6946, 'R', 'L', u"LinkVerticalLeadInRadius()", MinD},
          {6909, 'R', 'L', l.horizontalIn, MinD},
          {6962, 'R', 'L', l.horizontalOut, MinD},
          {6804, 'R', 'A', l.lift, MinD}};
}

struct Retract {
  const char16_t* clearBy = u"2";
  const char16_t* narrowValidation = u"DDV_MinMaxDistance(%1, 0, 100)";
  const char16_t* rampHeightOffset = u"InputPassesAxiallyOffset() ? EvaluateR(MachiningPasses(), 6874) : 0.0";
  const char16_t* r0 = u"LinkRetractStyle() == 0";
};
Rows RetractGroup(const Retract& r) {
  return {{6939, 'I', '-', u"1"},
          {6947, 'R', 'L', u"LinkClearSurfaceBy()* 1.1", MinD, r.r0},
          {6948, 'R', 'L', u"LinkCurlOverradius()", MinD, r.r0},
          {6949, 'R', 'L', u"min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())", MinD, r.r0},
          {6950, 'R', 'A', u"175", u"DDV_MinMaxReal(%1, 0, 180)"},
          {6951, 'R', 'L', u"2", MinD, r.r0},
          {6952, 'R', 'L', r.clearBy, MinD, u"LinkRetractStyle() != 2"},
          {6953, 'R', '-', u"0.02", r.narrowValidation},
          {6954, 'R', 'A', u"3", MinD},
          {6955, 'R', 'L', u"0.1", MinD},
          {6956, 'R', 'L', r.rampHeightOffset, MinD},
          {7339, 'B', '-', u"false"},
          {7338, 'R', 'L', u"10000", u"DDV_MinDistanceEx(%1, 0)"}};
}

Rows WanderGroup() {
  return {{6957, 'R', 'L', u"max(0.006, (StepMachTolerance() * 1.1))", u"DDV_MinDistanceEx(%1, 0)"},
          {6958, 'R', '-', u"2", u"DDV_MinMaxReal(%1, 0, LinkWanderDistanceRatioHi())"},
          {6959, 'R', '-', u"30", u"DDV_MinReal(%1, LinkWanderDistanceRatioLo())"}};
}

Rows General(std::int32_t type) { return Inputs() + ConstructorGroup() + PositionGroup(type == 5223); }

// ---- grid plans

Rows CuttingDirection(const char16_t* style) {
  return {{6766, 'B', '-', u"false"},
          {6768, 'I', '-', style},
          {6763, 'B', '-', u"false", u"", u"LinkDirectionStyle() == 0"}};
}

Rows PencilCuttingDirection() {
  return {{6766, 'B', '-', u"false"},
          {7355, 'I', '-', u"2 - 1"},
          {7326, 'B', '-', u"true"},
          {6763, 'B', '-', u"!LinkClimbMilling()"},
          {6768, 'I', '-',
           u"LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : LinkPencilDirectionStyle()"}};
}

Rows ClusterRows(const char16_t* preOrder, const char16_t* resolution) {
  return {{7398, 'B', '-', preOrder},
          {7395, 'R', 'L', resolution, MinDEx},
          {7396, 'R', 'L', u"1.0", MinDEx},
          {7397, 'R', 'L', u"LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()", MinDEx}};
}

constexpr const char16_t* kLocalNorth =
    u"(LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) && LinkDMMaintainDirection()";
constexpr const char16_t* kHalfLevel = u"0.3 * LinkORAdjacentLevelOverlap() / 2.0";

Rows SurfaceOrder() {
  return Rows{{6926, 'B', '-', u"false"},
              {6805, 'B', '-', u"!LinkReverseOrder()"},
              {6767, 'B', '-', u"false"},
              {6927, 'B', '-', u"true"},
              {6928, 'R', 'L', u"EvaluateR(MachiningPasses(), 6873) * 1.5", MinD},
              {6929, 'B', '-', u"false"},
              {6930, 'B', '-', u"true"},
              {6931, 'R', 'L', u"EvaluateR(MachiningPasses(), 6873) * 1.5", MinD},
              {6932, 'B', '-', u"true"},
              {6933, 'B', '-', u"false"},
              {6934, 'B', '-', kLocalNorth},
              {6935, 'B', '-', u"true"},
              {6936, 'B', '-', u"LinkORLocalNorth()"},
              {6937, 'B', '-', u"false"},
              {6938, 'B', '-', u"false"}} +
         ClusterRows(u"false", kHalfLevel);
}

Rows ProfileOrder() {
  return Rows{{6926, 'B', '-', u"false"},
              {6805, 'B', '-', u"true"},
              {6767, 'B', '-', u"false"},
              {6927, 'B', '-', u"false"},
              {6928, 'R', 'L', u"0", MinD},
              {6929, 'B', '-', u"false"},
              {6930, 'B', '-', u"false"},
              {6931, 'R', 'L', u"0", MinD},
              {6932, 'B', '-', u"true"},
              {6933, 'B', '-', u"false"},
              {6934, 'B', '-', u"false"},
              {6935, 'B', '-', u"true"},
              {6936, 'B', '-', u"LinkORLocalNorth()"},
              {6937, 'B', '-', u"false"},
              {6938, 'B', '-', u"false"}} +
         ClusterRows(u"false", u"0.3");
}

constexpr const char16_t* kLargerStep = u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086))";

Rows ConstantStepoverOrder() {
  return Rows{{6972, 'B', '-', u"false"},
              {6926, 'B', '-', u"DisableIntelligentOrder()"},
              {6805, 'B', '-', u"LinkReverseOrder()"},
              {6767, 'B', '-', u"false"},
              {6927, 'B', '-', u"true"},
              {6928, 'R', 'L',
               u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086)) * 1.5", MinD},
              {6929, 'B', '-', u"false"},
              {6930, 'B', '-', u"true"},
              {6931, 'R', 'L', u"LinkORSameLevelOverlap()", MinD},
              {6932, 'B', '-', u"true"},
              {6933, 'B', '-', u"true"},
              {6934, 'B', '-', kLocalNorth},
              {6935, 'B', '-', u"false"},
              {6936, 'B', '-', u"LinkORLocalNorth()"},
              {6937, 'B', '-', u"false"},
              {6938, 'B', '-', u"false"}} +
         ClusterRows(u"false", kHalfLevel);
}

struct Ramp {
  const char16_t* stay;
  const char16_t* style;
  const char16_t* angle;
  const char16_t* angleEnabled;
  const char16_t* deviation;
  const char16_t* tangent;
  const char16_t* tangentValidation;
};
Rows SurfaceRamp(const Ramp& r) {
  return {{6943, 'R', 'L', r.stay, MinD},
          {6785, 'I', '-', r.style},
          {6735, 'R', 'A', r.angle, Ramp90, r.angleEnabled},
          {6944, 'B', '-', u"true", u"", u"SurfaceRampStyle() == 1"},
          {6792, 'I', '-', u"10", u"DDV_MinInt(%1, 1)"},
          {6783, 'R', '-', u"10", u"DDV_MinRealEx(%1, 0)"},
          {6784, 'R', 'L', r.deviation, u"DDV_MinRealEx(%1, 0)"},
          {7009, 'R', 'L', r.tangent, r.tangentValidation},
          {7419, 'R', 'L', u"2.1 * StepMachTolerance()", MinD}};
}

constexpr const char16_t* kStayOrPositive = u"LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)";

Rows GridSurfaceLink() {
  return SurfaceRamp({u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), 6873) * 2)", u"1", u"10",
                      u"false", u"0.005", u"EvaluateR(MachiningPasses(), 6873)", MinD});
}

Rows RampDown() {
  return {{7402, 'B', '-', u"InputPassesAxiallyOffset()"},
          {6734, 'R', 'A', u"2", Ramp90},
          {6774, 'R', 'L', u"1.1 * ToolShaftRadius()", u"DDV_MinDistanceEx(%1, 0)"},
          {6777, 'R', 'L', u"ProfileRampScanForward() * tan(MaxRampAngle())", u"DDV_MinDistanceEx(%1, 0)"}};
}

Rows Grid(std::int32_t type, const Rows& direction, const Rows& order, const Rows& surfaceLink) {
  return General(type) + RefurbishGroups(type) + direction + order + LeadGroup({}) + surfaceLink +
         RetractGroup({}) + WanderGroup() + RampDown();
}

// ---- area and drilling plans

constexpr const char16_t* kForwardedOrTrimmed =
    u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
    u"(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
constexpr const char16_t* kBallOrFlat =
    u"((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))";

Rows ClimbDirection(const char16_t* minProfileDiameter) {
  return {{6768, 'I', '-', u"0"},
          {6766, 'B', '-', u"false"},
          {7326, 'B', '-', u"true"},
          {6763, 'B', '-', u"!LinkClimbMilling()"},
          {6725, 'B', '-', u"false"},
          {6801, 'R', 'L', minProfileDiameter, MinD}};
}

Rows LevelOrder(bool horizontal) {
  const char16_t* exclude =
      u"(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && "
      u"!(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";
  return Rows{{6798, 'B', '-', horizontal ? u"true" : exclude},
              {6926, 'B', '-', u"true"},
              {6805, 'B', '-', u"true"},
              {6767, 'B', '-', u"false"},
              {6927, 'B', '-', u"true"},
              {6928, 'R', 'L', u"2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1", MinD},
              {6929, 'B', '-', u"true"},
              {6930, 'B', '-', u"true"},
              {6931, 'R', 'L', u"LinkORSameLevelOverlap()", MinD},
              {6932, 'B', '-', u"true"},
              {6933, 'B', '-', u"true"},
              {6934, 'B', '-', u"false"},
              {6935, 'B', '-', u"false"},
              {6936, 'B', '-', u"false"},
              {6937, 'B', '-', u"false"},
              {6938, 'B', '-', u"false"}} +
         ClusterRows(horizontal ? u"false" : kForwardedOrTrimmed, kHalfLevel);
}

Rows ProfileLinks() {
  return {{6943, 'R', 'L',
           u"(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
           u"(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399)) ? "
           u"ToolCutterDiameterAdjusted() : 200.0",
           MinD},
          {6780, 'R', 'L', u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD},
          {7293, 'R', 'L', u"3.0 * ProfileLinkRadius()", MinD},
          {6787, 'R', 'L', u"1", MinD},
          {7401, 'B', '-', u"true", u"%1"},
          {6970, 'R', 'L', u"max(4.0, 1.1 * ProfileLinkClearance())", MinDEx}};
}

Rows HelixRamp(bool waterline) {
  const char16_t* positive = waterline ? MinD : MinDEx;
  return {{7402, 'B', '-', u"false", u"!%1"},
          {6734, 'R', 'A', waterline ? u"10" : u"2",
           waterline ? u"DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)" : Ramp90},
          {6740, 'R', 'L', u"3", MinD},
          {6729, 'R', 'L',
           waterline ? u"ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()" : kBallOrFlat,
           waterline ? MinD : MinDEx},
          {6744, 'I', '-', u"1"},
          {6761, 'R', 'L', u"HelixDiameter() * Pi() * tan(MaxRampAngle())"},
          {6774, 'R', 'L', u"1.1 * ToolShaftRadius()", positive},
          {6777, 'R', 'L', u"ProfileRampScanForward() * tan(MaxRampAngle())", positive},
          {6731, 'R', 'L', u"HelixDiameter()", positive}};
}

constexpr const char16_t* kAnyProfile = u"0";
const Retract kAreaRetract{u"Stepdown() + 2.0", MinD, u"0"};

Rows AreaClearance() {
  return General(5149) + RefurbishGroups(5149) + ClimbDirection(kAnyProfile) + LevelOrder(false) +
         LeadGroup({.verticalIn = u"2"}) + ProfileLinks() + RetractGroup(kAreaRetract) + WanderGroup() +
         HelixRamp(false);
}

Rows CoreRoughing() {
  const Rows extension = {{7526, 'R', 'L', u"max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())",
                           u"DDV_MinDistance(%1, CoreRoughingTrimOffset())"}};
  return General(5217) + RefurbishGroups(5217) + ClimbDirection(kAnyProfile) + LevelOrder(false) +
         LeadGroup({.trimmingStyle = u"0", .verticalIn = u"2"}) + extension + ProfileLinks() +
         RetractGroup(kAreaRetract) + WanderGroup() + HelixRamp(false);
}

Rows HorizontalArea() {
  const Rows links = {{6943, 'R', 'L', u"200", MinD},
                      {6780, 'R', 'L', u"max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", MinD},
                      {7293, 'R', 'L', u"3.0 * ProfileLinkRadius()", MinD},
                      {6787, 'R', 'L', u"1", MinD},
                      {7401, 'B', '-', u"!InputPassesAxiallyOffset()"}};
  return General(5196) + RefurbishGroups(5196) + ClimbDirection(kAnyProfile) + LevelOrder(true) +
         LeadGroup({.verticalIn = u"2",
                    .trimEnabled = u"",
                    .horizontalIn = u"0",
                    .horizontalOut = u"LinkVerticalLeadInRadius()",
                    .lift = u"5"}) +
         links + RetractGroup({.rampHeightOffset = u"1"}) + WanderGroup() + HelixRamp(false);
}

Rows Waterline() {
  const Rows direction = {{7356, 'I', '-', u"0"},
                          {6768, 'I', '-', u"LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */"},
                          {6763, 'B', '-', u"LinkWaterlineDirectionStyle() == 1"},
                          {6766, 'B', '-', u"false"},
                          {6725, 'B', '-', u"false"},
                          {6801, 'R', 'L', kAnyProfile, MinD}};
  const Rows order = Rows{{6972, 'B', '-', u"false"},
                          {6926, 'B', '-', u"DisableIntelligentOrder()"},
                          {6805, 'B', '-', u"true"},
                          {6767, 'B', '-', u"false"},
                          {6927, 'B', '-', u"true"},
                          {6931, 'R', 'L', u"2.2 * ToolShaftRadius()", MinD},
                          {6928, 'R', 'L', u"LinkORAdjacentLevelOverlap()", MinD},
                          {6929, 'B', '-', u"true"},
                          {6930, 'B', '-', u"true"},
                          {6932, 'B', '-', u"true"},
                          {6933, 'B', '-', u"true"},
                          {6934, 'B', '-', u"false"},
                          {6935, 'B', '-', u"false"},
                          {6936, 'B', '-', u"false"},
                          {6937, 'B', '-', u"false"},
                          {6938, 'B', '-', u"false"}} +
                     ClusterRows(u"false", kHalfLevel);
  const Rows ramp = SurfaceRamp(
      {u"Stepdown() * 2", u"1", u"5", u"SurfaceRampStyle() == 1", u"0.0005", u"Stepdown()", MinD});
  return General(5148) + RefurbishGroups(5148) + direction + order +
         LeadGroup({.verticalIn = u"2", .horizontalIn = u"HelixDiameter() / 2.0 ",
                    .horizontalOut = u"LinkVerticalLeadInRadius()"}) +
         ramp + RetractGroup({}) + WanderGroup() + HelixRamp(true);
}

Rows DrillingCycle() {
  const Rows depth = {{7542, 'R', 'L', u"EvaluateR(MachiningPasses(), 7542)"}};
  const Rows direction = {{6768, 'I', '-', u"0"},
                          {6766, 'B', '-', u"false"},
                          {6763, 'B', '-', u"false"},
                          {6767, 'B', '-', u"false"}};
  const Rows surfaceLink = {{6943, 'R', 'L', u"0", MinD}, {6944, 'B', '-', u"false"}};
  const Rows tableG = {{6785, 'I', '-', u"0"},
                       {6735, 'R', 'A', u"10", Ramp90},
                       {6792, 'I', '-', u"10", u"DDV_MinInt(%1, 1)"},
                       {6783, 'R', '-', u"10", u"DDV_MinRealEx(%1, 0)"},
                       {6784, 'R', 'L', u"0.005", u"DDV_MinRealEx(%1, 0)"},
                       {7009, 'R', 'L', u"LinkMaxStayOnSurface() / 2.0", kStayOrPositive},
                       {7419, 'R', 'L', u"2.1 * StepMachTolerance()", MinD}};
  Retract retract = kAreaRetract;
  retract.r0 = u"false";
  return General(5223) + depth + RefurbishGroups(5223) + direction + LeadGroup({.verticalIn = u"2"}) + surfaceLink +
         RetractGroup(retract) + WanderGroup() + HelixRamp(false) + tableG;
}

Rows CommonParameters() { return General(5215) + LeadGroup({}) + RetractGroup({}) + WanderGroup(); }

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

std::int32_t UnitKind(char unit) {
  return unit == 'L' ? QuantityKind::Length : unit == 'A' ? QuantityKind::Angle : QuantityKind::None;
}

CString Filled(const char16_t* text, std::int32_t id) {
  if (!*text) return u"true";
  CString filled(text);
  filled.Replace(u"%1", FormatParameterCall(id));
  return filled;
}

class LinkingPlanCatalogueTest : public PlanDatabaseTest {};

TEST_F(LinkingPlanCatalogueTest, EveryTypeDeclaresItsPublishedTableInOrder) {
  for (const auto& [type, rows] : PublishedTables()) {
    SCOPED_TRACE(type);
    LinkingDeclarationRecorder recorder;
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    const auto* plan = dynamic_cast<const CGeneralLinkerPlan*>(entity.get());
    ASSERT_NE(plan, nullptr);
    std::vector<std::int32_t> expectedOrder;
    for (const Row& row : rows) expectedOrder.push_back(row.id);
    EXPECT_EQ(recorder.Ids(), expectedOrder);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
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
  std::unique_ptr<CEntityBase> constantStepover(CreateEntityObject(5152));
  const auto& plan = dynamic_cast<const CPlanBase&>(*constantStepover);
  EXPECT_EQ(plan.FindParameter(ParameterId::MachConstStepoverHorizontal).defaultExpression, CString(u"EvaluateR(MachiningPasses(), 7085)"));
  EXPECT_EQ(plan.FindParameter(ParameterId::MachConstStepoverVertical).defaultExpression, CString(u"EvaluateR(MachiningPasses(), 7086)"));
}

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
  CEarlyDeclaringPlan() : CGridLinkingPlan(5163) {
    Real(6945, QuantityKind::Length, 7, u"DDV_MinDistance(%1, 3)", u"false");
    DeclareLinkGroups();
  }
};

TEST_F(LinkingPlanCatalogueTest, TheFirstDeclarationOfAnIdWins) {
  CEarlyDeclaringPlan plan;
  const CPlanParameter& lead = plan.FindParameter(ParameterId::LinkVerticalLeadInRadius);
  EXPECT_EQ(lead.defaultExpression, CString(u"7"));
  EXPECT_EQ(lead.validationExpression, CString(u"DDV_MinDistance(LinkVerticalLeadInRadius(), 3)"));
  EXPECT_EQ(lead.enabledExpression, CString(u"false"));
}

TEST_F(LinkingPlanCatalogueTest, EveryLinkingPlanCompilesWithoutDiagnostics) {
  for (const auto& [type, rows] : PublishedTables()) {
    log.Clear();
    EvaPlan evaluator(&db, Create(type));
    std::vector<CString> lines = ErrorLines();
    EXPECT_TRUE(lines.empty()) << type << ": " << (lines.empty() ? CString() : lines.front()).ToUtf8();
  }
}

}  // namespace
