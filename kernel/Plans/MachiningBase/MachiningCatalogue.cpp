/*
 * Looks up by plan type where a plan takes its cutter from, and gives a stock-model plan its
 * parameters. The lookup reads only the type number, its role and the plan's declared inputs, and
 * changes nothing. The declaration passes default and validation expressions to the plan as text;
 * nothing is evaluated here, so parameter names inside those strings must match names the
 * expression language knows. The two functions share no state and do not call each other.
 */
#include "Plans/MachiningBase/MachiningCatalogue.h"

#include "Database/EntityTypeTable.h"
#include "PlanFramework/ByName.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kLinkingRole = 7;

}  // namespace

// The listed types are settled before the linking test, and a type that matches nothing gets the
// empty ParameterId, which means the plan has its own tool.
ParameterId ToolSourceOf(const CPlanBase& plan, std::int32_t planType) {
  switch (planType) {
    case 5133: case 5179: case 5142: case 5151: case 5209: return ParameterId::MachiningPassesIn;
    case 5189: return ParameterId::DriveBoundaries;
    case 5207: return ParameterId::ToolpathIn;
    default: break;
  }
  if (GetEntityTypeRole(planType) == kLinkingRole || MachiningPlanGroups::IsLinkingPlan(planType))
    return ParameterId::MachiningPasses;
  // This type takes its source from its first input, so inputs must be declared before the call;
  // with none, input 0 is not read and the own-tool answer follows.
  if (planType == 5134 && !plan.Inputs().empty()) return plan.GetInputIdAt(0);
  return ParameterId{};
}

void DeclareStockCatalogue(CPlanBase& plan, std::int32_t planType) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  const auto Real = [&plan](ParameterId id, std::int32_t kind, const CString& expression, const CString& validation,
                            const CString& enabled = u"true", std::int32_t option = 0) {
    plan.AddRealExpressionParameter(id, kind, expression, validation, enabled, option);
  };
  Real(ParameterId::ToolARotation, Angle, ByName<u"EvaluateA(ConstraintBoundaries(), ToolARotation)">,
       u"DDV_MinMaxReal(%1, -360, 360)");
  Real(ParameterId::ToolBRotation, Angle, ByName<u"EvaluateA(ConstraintBoundaries(), ToolBRotation)">,
       u"DDV_MinMaxReal(%1, -360, 360)");
  Real(ParameterId::ToolCRotation, Angle, ByName<u"EvaluateA(ConstraintBoundaries(), ToolCRotation)">,
       u"DDV_MinMaxReal(%1, -360, 360)");
  // Builds the default for one Z limit: 0.0 while the input passes are null or empty, else the Z
  // of extent corner `index` of the first pass, taken in the frame of the three tool rotations.
  // The null test comes first, so the later terms have a member to look at.
  const auto zPosition = [](const char16_t* index) {
    return CString(
               u"(IsNullKey(GetPlanOutputByIndex(MachiningPassesIn(), 0)) || IsCollectionEmpty(GetPlanOutputByIndex("
               u"MachiningPassesIn(), 0))) ? 0.0 : GetZPosition(GetSinglet(GetExtentsEx((IsParameter(GetSinglet("
               u"GetCollectionMembers(GetPlanOutputByIndex(MachiningPassesIn(), 0)), 0), 7445) ? GetPlanOutput(GetSinglet("
               u"GetCollectionMembers(GetPlanOutputByIndex(MachiningPassesIn(), 0)), 0), 6960) : GetPlanOutput(EvaluateE("
               u"GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(MachiningPassesIn(), 0)), 0), 6831), 6810)), "
               u"ToolARotation(), ToolBRotation(), ToolCRotation()), ") +
           index + u"))";
  };
  Real(ParameterId::PosZLo, Length, zPosition(u"0"), u"DDV_MaxDistance(%1, PosZHi())", u"true", 1);
  Real(ParameterId::PosZHi, Length, zPosition(u"1"), u"DDV_MinDistance(%1, PosZLo())", u"true", 1);
  Real(ParameterId::ToolpathInterpolationArcTolerance, Length, u"0.001", u"DDV_MinDistanceEx(%1, 0)");
  Real(ParameterId::MachWeaveResolution, Length, u"1", u"DDV_MinDistanceEx(%1, 0)");
  // Accepts -1 or a positive value; 0 and -0.5 are both refused.
  Real(ParameterId::MachBoundaryArcTolerance, Length, u"-1", u"((%1 == -1.0) || (%1 > 0.0))");
  Real(ParameterId::Tolerance, Length, u"0", u"DDV_MinDistance(%1, 0)");
  // Every type other than 5141 gets the second set; the type is not checked further.
  if (planType == 5141) {
    plan.AddBoolParameter(ParameterId::PosContactOnly, false);
    Real(ParameterId::StockModelHorizontalStep, Length, u"0.005", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::StockModelVerticalStep, Length, u"2", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::StockModelVerticalShaftStep, Length, u"0.4", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::StockModelDrawBlockSize, Length, u"20", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::StockModelMaxNormalChange, Angle, u"30", u"DDV_MinDistanceEx(%1, 0)");
  } else {
    Real(ParameterId::StockModelMinZStep, Length, u"0.1", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::StockModelMaxZStep, Length, u"1.4", u"DDV_MinDistance(%1, StockModelMinZStep())");
    Real(ParameterId::ThinCurveTolerance, Length, u"0.002", u"DDV_MinDistance(%1, 0)");
    Real(ParameterId::ThinSegmentLengthMin, Length, u"0.0005", u"DDV_MinDistanceEx(%1, 0)");
    Real(ParameterId::ThinAngleTolerance, Angle, u"45", u"DDV_MinMaxReal(%1, 0, 180)");
  }
}
