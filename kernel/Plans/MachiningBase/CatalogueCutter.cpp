// The cutter: tool-library reference, basic geometry, holder, orientation, thickness allowances, the
// quantities every machining computation derives from them, and the narrowed cutter of the links. The
// validations write the thickness bounds as markers that the thickness setting fills in.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

// Own-tool plans except the drilling cycle plan, whose class declares its drilling cutter itself.
constexpr const char16_t* kOwnCutter = u"own-tool - 5222";
// The own-tool plans with the standard cutter; the fillet plan has its own.
constexpr const char16_t* kOwnStandardCutter = u"own-tool - 5177 5222";
constexpr Row kRows[] = {
    {7262, String, N, u"own-tool", DefaultCatalogue, nullptr},
    {7262, String, N, u"derived", Inherited, nullptr},
    {7263, Int, N, u"own-tool", Text, u"-1"},
    {7263, Int, N, u"derived", Inherited, nullptr},
    {7264, Int, N, u"own-tool", Text, u"-1"},
    {7264, Int, N, u"derived", Inherited, nullptr},
    {6845, Real, L, kOwnStandardCutter, Text, u"3.5", u"DDV_MinDistance(%1, 0) && DDV_MaxDistance(%1, ToolShaftRadius())"},
    {6845, Real, L, u"derived", Inherited, nullptr},
    {6845, Real, L, u"5177", Text, u"5"},
    {7275, Real, L, kOwnStandardCutter, Text, u"20", u"DDV_MinDistanceEx(%1, 0)"},
    {7275, Real, L, u"derived", Inherited, nullptr},
    {7275, Real, L, u"5177", Text, u"10"},
    {7459, Real, L, kOwnCutter, Text, u"ToolCutterDiameter() + 2.0 * (ToolThicknessXY() - ToolThicknessZ())",
     u"DDV_MinDistance(%1, 0)"},
    {7459, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistanceEx(%1, 0)"},
    {6995, Real, A, kOwnCutter, Text, u"0", u"DDV_MinMaxReal(%1, 0, 90)"},
    {6995, Real, A, u"derived", Inherited, nullptr},
    {7000, Real, L, kOwnCutter, Text, u"ToolCornerRadius()",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
     u"cos(90.0 - ToolTaperAngle())))"},
    {7000, Real, L, u"derived", Inherited, nullptr},
    {7386, Real, L, kOwnCutter, Text,
     u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + (ToolIsBallNosed() ? 0.0 : ToolCutterDiameter() / 2.0 + "
     u"ToolCornerRadius() * (tan(ToolTaperAngle()) - 1.0 / cos(ToolTaperAngle())))) + (ToolFluteLength() - "
     u"(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, 0)"},
    {7386, Real, L, u"derived", Inherited, nullptr},
    {7274, Real, L, kOwnCutter, Text, u"FluteDiameter()", u"DDV_MinDistance(%1, 0)"},
    {7274, Real, L, u"derived", Inherited, nullptr},
    {6996, Real, L, kOwnCutter, Text, u"ToolFluteLength()", u"DDV_MinDistance(%1, ToolFluteLength())"},
    {6996, Real, L, u"derived", Inherited, nullptr},
    {6833, Real, A, kOwnCutter, Text, u"EvaluateA(ConstraintBoundaries(), 6833)"},
    {6833, Real, A, u"derived", Inherited, nullptr},
    {6834, Real, A, kOwnCutter, Text, u"EvaluateA(ConstraintBoundaries(), 6834)"},
    {6834, Real, A, u"derived", Inherited, nullptr},
    {7427, Real, A, kOwnCutter, Text, u"EvaluateA(ConstraintBoundaries(), 7427)"},
    {7427, Real, A, u"derived", Inherited, nullptr},
    {7617, Bool, N, kOwnCutter, Text, u"EvaluateB(ConstraintBoundaries(), 7617)"},
    {7617, Bool, N, u"derived", Inherited, nullptr},
    {7618, String, N, kOwnCutter, Text, u"EvaluateS(ConstraintBoundaries(), 7618)"},
    {7618, String, N, u"derived", Inherited, nullptr},
    {6968, RealList, L, kOwnCutter, Text, u"[r: ]", u"DDV_ToolHolderDefinition(%1)"},
    {6968, RealList, L, u"derived", Inherited, nullptr},
    {6998, Real, L, kOwnCutter, Text, u"1", u"DDV_MinDistance(%1, 0)"},
    {6998, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistance(%1, 0.0)"},
    {6851, Real, L, kOwnCutter, Text, u"0", u"DDV_MinDistance(%1, $bound)"},
    {6851, Real, L, u"derived", Inherited, nullptr, u"true", u"false"},
    {7457, Real, L, kOwnCutter, Text, u"ToolThickness()",
     u"DDV_XYThickness(%1,$restrain,ToolCutterDiameterAdjusted(),ToolThicknessZ(),ToolCornerRadius(),"
     u"ToolTaperAngle())"},
    {7457, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistance(%1, $bound)", u"false"},
    {7456, Real, L, kOwnCutter, Text, u"ToolThicknessXY()", u"DDV_MinDistance(%1, $bound)"},
    {7456, Real, L, u"derived", Inherited, nullptr, u"true", u"false"},
    {6772, Bool, N, u"catalogue", Text, u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001"},
    {7579, Bool, N, u"catalogue", Text, u"fabs(ToolCutterDiameter() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001"},
    {7387, Int, N, u"catalogue", Text,
     u"(fabs(FluteDiameter() - ToolShankDiameter()) < 0.001) ? 0 : (FluteDiameter() < ToolShankDiameter() ? 1 : -1)"},
    {6846, Real, L, u"catalogue", Text,
     u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 / "
     u"cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, ToolCornerRadius())"},
    {6782, Real, L, u"catalogue", Text, u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()",
     u"DDV_MinDistance(%1, 0.0)"},
    {7552, Real, L, u"catalogue", Text,
     u"ToolIsBallNosedUnAdjusted() ? ToolCornerRadius() : ToolCutterDiameter() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 "
     u"/ cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, ToolCornerRadius())"},
    {7553, Real, L, u"catalogue", Text,
     u"ToolIsBallNosedUnAdjusted() ? 0.0 : ToolShaftRadiusUnAdjusted() - ToolCornerRadius()",
     u"DDV_MinDistance(%1, 0.0)"},
    {7314, Real, L, u"catalogue", Text, u"max(ToolFlatRadius(), ToolCornerRadius() + ToolThicknessZ())",
     u"DDV_MinDistanceEx(%1, 0)"},
    {7315, Real, L, u"catalogue", Text, u"ToolShaftRadius() + ToolThicknessZ()", u"DDV_MinDistanceEx(%1, 0)"},
    {7025, Real, L, u"linking", Text,
     u"LinkerToolThickness() < 0 ? max(ToolCornerRadius(), -LinkerToolThickness()) : ToolCornerRadius()"},
    {7024, Real, L, u"linking", Text,
     u"(ToolThicknessZ()) - ((LinkCutterNarrowByPercent() / 100.0) * 2.0 * (ToolThicknessZ() + ToolShaftRadius()))",
     u"DDV_MinDistance(%1, $linkerBound)"},
    {7298, Real, L, u"linking", Text,
     u"max(ToolFluteLength(), (ToolTaperAngle() == 0.0 ? LinkerToolCornerRadius() : LinkerToolCornerRadius() - "
     u"LinkerToolCornerRadius() * cos(90.0 - ToolTaperAngle())))",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? LinkerToolCornerRadius() : LinkerToolCornerRadius() - "
     u"LinkerToolCornerRadius() * cos(90.0 - ToolTaperAngle())))"},
};

}  // namespace

std::span<const Row> CutterRows() { return kRows; }

}  // namespace catalogue
