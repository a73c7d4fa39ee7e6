#include "Plans/MachiningCatalogue.h"

#include "Database/EntityTypeTable.h"
#include "Plans/MachiningBasePlan.h"
#include "Plans/MachiningPlanGroups.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kMachiningPassesIn = 7088;
constexpr std::int32_t kMachiningPasses = 6832;
constexpr std::int32_t kDriveBoundaries = 6803;
constexpr std::int32_t kToolpathIn = 6966;
constexpr int kLinkingRole = 7;

constexpr std::int32_t kToolCornerRadius = 6845;
constexpr std::int32_t kToolTaperAngle = 6995;
constexpr std::int32_t kLinkerToolCornerRadius = 7025;

}  // namespace

std::int32_t ToolSourceOf(const CPlanBase& plan, std::int32_t planType) {
  switch (planType) {
    case 5133: case 5179: case 5142: case 5151: case 5209: return kMachiningPassesIn;
    case 5189: return kDriveBoundaries;
    case 5207: return kToolpathIn;
    default: break;
  }
  if (GetEntityTypeRole(planType) == kLinkingRole || MachiningPlanGroups::IsLinkingPlan(planType)) return kMachiningPasses;
  if (planType == 5134 && !plan.Inputs().empty()) return plan.GetInputIdAt(0);
  return 0;
}

CMachiningCatalogue::CMachiningCatalogue(CPlanBase& plan, std::int32_t planType, bool restrainNegativeThickness)
    : plan_(plan), planType_(planType), toolSource_(ToolSourceOf(plan, planType)), restrain_(restrainNegativeThickness) {}

CString CMachiningCatalogue::Inherited(char16_t letter, std::int32_t id) const {
  CString text(u"Evaluate");
  text += letter;
  return text + u"(" + FormatParameterCall(toolSource_) + u", " + IntToString(id) + u")";
}

CString CMachiningCatalogue::GuardedInherited(char16_t letter, std::int32_t id, const CString& fallback) const {
  return u"(IsParameter(" + FormatParameterCall(toolSource_) + u"," + IntToString(id) + u")) ? " + Inherited(letter, id) +
         u" : " + fallback;
}

CString CMachiningCatalogue::NullGuardedInherited(char16_t letter, std::int32_t id, const CString& fallback) const {
  return u"IsNullKey(" + FormatParameterCall(toolSource_) + u") ? " + fallback + u" : " + Inherited(letter, id);
}

void CMachiningCatalogue::Real(std::int32_t id, std::int32_t kind, const CString& expression, const CString& validation,
                               const CString& enabled, std::int32_t option) {
  plan_.AddRealExpressionParameter(id, kind, expression, validation, enabled, option);
}

void CMachiningCatalogue::Typed(std::int32_t id, int base, const CString& expression, const CString& validation,
                                const CString& enabled) {
  plan_.AddExpressionParameter(id, base, QuantityKind::None, expression, validation, enabled, 0);
}

void CMachiningCatalogue::List(std::int32_t id, int base, std::int32_t kind, const CString& expression,
                               const CString& validation) {
  plan_.AddParameter(id, CMacroType(base, 0), kind, expression, validation, u"true", 0);
}

void CMachiningCatalogue::DeclareCutterParameters() {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  const bool derived = IsDerived();
  const bool drilling = planType_ == 5222;
  const CString thicknessBound = restrain_ ? u"-ToolCornerRadius()" : u"-ToolCutterDiameterAdjusted()";
  const CString linkerThicknessBound = restrain_ ? u"-LinkerToolCornerRadius()" : u"-ToolCutterDiameterAdjusted()";
  const CString restrainArgument = restrain_ ? u"true" : u"false";

  // Tool library.
  if (derived) {
    Typed(7262, CMacroType::String, Inherited(u'S', 7262));
    Typed(7263, CMacroType::Int, Inherited(u'I', 7263));
    Typed(7264, CMacroType::Int, Inherited(u'I', 7264));
  } else {
    // No default tool catalogue is configured in the kernel yet: an empty string literal.
    plan_.AddStringParameter(7262, CString());
    plan_.AddIntParameter(7263, -1);
    plan_.AddIntParameter(7264, -1);
  }

  // Basic cutter geometry; the drilling cycle plan declares its own before the catalogue runs.
  if (!drilling) {
    if (derived) {
      Real(6845, Length, Inherited(u'R', 6845));
      Real(7275, Length, Inherited(u'R', 7275));
      Real(7459, Length, Inherited(u'R', 7459), u"DDV_MinDistanceEx(%1, 0)");
      Real(6995, Angle, Inherited(u'A', 6995));
      Real(7000, Length, Inherited(u'R', 7000));
      Real(7386, Length, Inherited(u'R', 7386));
      Real(7274, Length, Inherited(u'R', 7274));
      Real(6996, Length, Inherited(u'R', 6996));
      Real(6833, Angle, Inherited(u'A', 6833));
      Real(6834, Angle, Inherited(u'A', 6834));
      Real(7427, Angle, Inherited(u'A', 7427));
      plan_.AddParameter(7617, CMacroType(CMacroType::Bool, CMacroType::Singlet), QuantityKind::None, Inherited(u'B', 7617),
                         u"true", u"true", 0);
      plan_.AddParameter(7618, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None,
                         Inherited(u'S', 7618), u"true", u"true", 0);
      List(6968, CMacroType::Real, Length, u"EvaluateRL(" + FormatParameterCall(toolSource_) + u", 6968)");
      Real(6998, Length, Inherited(u'R', 6998), u"DDV_MinDistance(%1, 0.0)");
      Real(6851, Length, Inherited(u'R', 6851), u"true", u"false");
      Real(7457, Length, Inherited(u'R', 7457), u"DDV_MinDistance(%1, " + thicknessBound + u")", u"false");
      Real(7456, Length, Inherited(u'R', 7456), u"true", u"false");
    } else {
      const bool fillet = planType_ == 5177;
      Real(6845, Length, fillet ? u"5" : u"3.5",
           fillet ? u"true" : u"DDV_MinDistance(%1, 0) && DDV_MaxDistance(%1, ToolShaftRadius())");
      Real(7275, Length, fillet ? u"10" : u"20", fillet ? u"true" : u"DDV_MinDistanceEx(%1, 0)");
      Real(7459, Length, u"ToolCutterDiameter() + 2.0 * (ToolThicknessXY() - ToolThicknessZ())", u"DDV_MinDistance(%1, 0)");
      Real(6995, Angle, u"0", u"DDV_MinMaxReal(%1, 0, 90)");
      Real(7000, Length, u"ToolCornerRadius()",
           u"DDV_MinDistance(%1, " + FormatScaledCosineExpression(kToolCornerRadius, kToolTaperAngle) + u")");
      Real(7386, Length,
           u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + (ToolIsBallNosed() ? 0.0 : ToolCutterDiameter() / 2.0 + "
           u"ToolCornerRadius() * (tan(ToolTaperAngle()) - 1.0 / cos(ToolTaperAngle())))) + (ToolFluteLength() - "
           u"(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
           u"DDV_MinDistance(%1, 0)");
      Real(7274, Length, u"FluteDiameter()", u"DDV_MinDistance(%1, 0)");
      Real(6996, Length, u"ToolFluteLength()", u"DDV_MinDistance(%1, ToolFluteLength())");
      Real(6833, Angle, u"EvaluateA(ConstraintBoundaries(), 6833)");
      Real(6834, Angle, u"EvaluateA(ConstraintBoundaries(), 6834)");
      Real(7427, Angle, u"EvaluateA(ConstraintBoundaries(), 7427)");
      plan_.AddParameter(7617, CMacroType(CMacroType::Bool, CMacroType::Singlet), QuantityKind::None,
                         u"EvaluateB(ConstraintBoundaries(), 7617)", u"true", u"true", 0);
      plan_.AddParameter(7618, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::None,
                         u"EvaluateS(ConstraintBoundaries(), 7618)", u"true", u"true", 0);
      List(6968, CMacroType::Real, Length, u"[r: ]", u"DDV_ToolHolderDefinition(%1)");
      Real(6998, Length, u"1", u"DDV_MinDistance(%1, 0)");
      Real(6851, Length, u"0", u"DDV_MinDistance(%1, " + thicknessBound + u")");
      Real(7457, Length, u"ToolThickness()",
           u"DDV_XYThickness(%1," + restrainArgument +
               u",ToolCutterDiameterAdjusted(),ToolThicknessZ(),ToolCornerRadius(),ToolTaperAngle())");
      Real(7456, Length, u"ToolThicknessXY()", u"DDV_MinDistance(%1, " + thicknessBound + u")");
    }
  }

  // Quantities derived from the basic geometry, the same in every catalogue plan.
  Typed(6772, CMacroType::Bool, u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  Typed(7579, CMacroType::Bool, u"fabs(ToolCutterDiameter() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  Typed(7387, CMacroType::Int,
        u"(fabs(FluteDiameter() - ToolShankDiameter()) < 0.001) ? 0 : (FluteDiameter() < ToolShankDiameter() ? 1 : -1)");
  Real(6846, Length,
       u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 / "
       u"cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
       u"DDV_MinDistance(%1, ToolCornerRadius())");
  Real(6782, Length, u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", u"DDV_MinDistance(%1, 0.0)");
  Real(7552, Length,
       u"ToolIsBallNosedUnAdjusted() ? ToolCornerRadius() : ToolCutterDiameter() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 / "
       u"cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
       u"DDV_MinDistance(%1, ToolCornerRadius())");
  Real(7553, Length, u"ToolIsBallNosedUnAdjusted() ? 0.0 : ToolShaftRadiusUnAdjusted() - ToolCornerRadius()",
       u"DDV_MinDistance(%1, 0.0)");
  Real(7314, Length, u"max(ToolFlatRadius(), ToolCornerRadius() + ToolThicknessZ())", u"DDV_MinDistanceEx(%1, 0)");
  Real(7315, Length, u"ToolShaftRadius() + ToolThicknessZ()", u"DDV_MinDistanceEx(%1, 0)");

  // The narrowed cutter of the links.
  if (MachiningPlanGroups::IsLinkingPlan(planType_)) {
    Real(7025, Length, u"LinkerToolThickness() < 0 ? max(ToolCornerRadius(), -LinkerToolThickness()) : ToolCornerRadius()");
    Real(7024, Length,
         u"(ToolThicknessZ()) - ((LinkCutterNarrowByPercent() / 100.0) * 2.0 * (ToolThicknessZ() + ToolShaftRadius()))",
         u"DDV_MinDistance(%1, " + linkerThicknessBound + u")");
    const CString linkerBlend = FormatScaledCosineExpression(kLinkerToolCornerRadius, kToolTaperAngle);
    Real(7298, Length, u"max(ToolFluteLength(), " + linkerBlend + u")", u"DDV_MinDistance(%1, " + linkerBlend + u")");
  }
}

void CMachiningCatalogue::DeclareStockParameters() {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  Real(6833, Angle, u"EvaluateA(ConstraintBoundaries(), 6833)", u"DDV_MinMaxReal(%1, -360, 360)");
  Real(6834, Angle, u"EvaluateA(ConstraintBoundaries(), 6834)", u"DDV_MinMaxReal(%1, -360, 360)");
  Real(7427, Angle, u"EvaluateA(ConstraintBoundaries(), 7427)", u"DDV_MinMaxReal(%1, -360, 360)");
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
  Real(6855, Length, zPosition(u"0"), u"DDV_MaxDistance(%1, PosZHi())", u"true", 1);
  Real(6856, Length, zPosition(u"1"), u"DDV_MinDistance(%1, PosZLo())", u"true", 1);
  Real(7284, Length, u"0.001", u"DDV_MinDistanceEx(%1, 0)");
  Real(6970, Length, u"1", u"DDV_MinDistanceEx(%1, 0)");
  Real(7090, Length, u"-1", u"((%1 == -1.0) || (%1 > 0.0))");
  Real(6813, Length, u"0", u"DDV_MinDistance(%1, 0)");
  if (planType_ == 5141) {
    plan_.AddBoolParameter(6881, false);
    Real(7320, Length, u"0.005", u"DDV_MinDistanceEx(%1, 0)");
    Real(7321, Length, u"2", u"DDV_MinDistanceEx(%1, 0)");
    Real(7322, Length, u"0.4", u"DDV_MinDistanceEx(%1, 0)");
    Real(7323, Length, u"20", u"DDV_MinDistanceEx(%1, 0)");
    Real(7324, Angle, u"30", u"DDV_MinDistanceEx(%1, 0)");
  } else {
    Real(7394, Length, u"0.1", u"DDV_MinDistanceEx(%1, 0)");
    Real(7380, Length, u"1.4", u"DDV_MinDistance(%1, StockModelMinZStep())");
    Real(6864, Length, u"0.002", u"DDV_MinDistance(%1, 0)");
    Real(6866, Length, u"0.0005", u"DDV_MinDistanceEx(%1, 0)");
    Real(6867, Angle, u"45", u"DDV_MinMaxReal(%1, 0, 180)");
  }
}
