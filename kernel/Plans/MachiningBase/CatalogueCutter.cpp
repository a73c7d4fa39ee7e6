// The cutter: tool-library reference, basic geometry, holder, orientation, thickness allowances, the
// quantities every machining computation derives from them, and the narrowed cutter of the links. The
// validations write the thickness bounds as markers that the thickness setting fills in.

#include "PlanFramework/ByName.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

// Own-tool plans except the drilling cycle plan, whose class declares its drilling cutter itself.
constexpr const char16_t* kOwnCutter = u"own-tool - 5222";
// The own-tool plans with the standard cutter; the fillet plan has its own.
constexpr const char16_t* kOwnStandardCutter = u"own-tool - 5177 5222";
constexpr Row kRows[] = {
    {ParameterId::ToolLibraryCatalogue, String, N, u"own-tool", DefaultCatalogue, nullptr},
    {ParameterId::ToolLibraryCatalogue, String, N, u"derived", Inherited, nullptr},
    {ParameterId::ToolLibraryToolTipID, Int, N, u"own-tool", Text, u"-1"},
    {ParameterId::ToolLibraryToolTipID, Int, N, u"derived", Inherited, nullptr},
    {ParameterId::ToolLibraryToolHolderID, Int, N, u"own-tool", Text, u"-1"},
    {ParameterId::ToolLibraryToolHolderID, Int, N, u"derived", Inherited, nullptr},
    {ParameterId::ToolCornerRadius, Real, L, kOwnStandardCutter, Text, u"3.5", u"DDV_MinDistance(%1, 0) && DDV_MaxDistance(%1, ToolShaftRadius())"},
    {ParameterId::ToolCornerRadius, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolCornerRadius, Real, L, u"5177", Text, u"5"},
    {ParameterId::ToolCutterDiameter, Real, L, kOwnStandardCutter, Text, u"20", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::ToolCutterDiameter, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolCutterDiameter, Real, L, u"5177", Text, u"10"},
    {ParameterId::ToolCutterDiameterAdjusted, Real, L, kOwnCutter, Text, u"ToolCutterDiameter() + 2.0 * (ToolThicknessXY() - ToolThicknessZ())",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ToolCutterDiameterAdjusted, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::ToolTaperAngle, Real, A, kOwnCutter, Text, u"0", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::ToolTaperAngle, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::ToolFluteLength, Real, L, kOwnCutter, Text, u"ToolCornerRadius()",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
     u"cos(90.0 - ToolTaperAngle())))"},
    {ParameterId::ToolFluteLength, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::FluteDiameter, Real, L, kOwnCutter, Text,
     u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + (ToolIsBallNosed() ? 0.0 : ToolCutterDiameter() / 2.0 + "
     u"ToolCornerRadius() * (tan(ToolTaperAngle()) - 1.0 / cos(ToolTaperAngle())))) + (ToolFluteLength() - "
     u"(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FluteDiameter, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolShankDiameter, Real, L, kOwnCutter, Text, u"FluteDiameter()", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ToolShankDiameter, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolBodyLength, Real, L, kOwnCutter, Text, u"ToolFluteLength()", u"DDV_MinDistance(%1, ToolFluteLength())"},
    {ParameterId::ToolBodyLength, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolARotation, Real, A, kOwnCutter, Text, ByName<u"EvaluateA(ConstraintBoundaries(), "
                                                                   u"ToolARotation)">},
    {ParameterId::ToolARotation, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::ToolBRotation, Real, A, kOwnCutter, Text, ByName<u"EvaluateA(ConstraintBoundaries(), "
                                                                   u"ToolBRotation)">},
    {ParameterId::ToolBRotation, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::ToolCRotation, Real, A, kOwnCutter, Text, ByName<u"EvaluateA(ConstraintBoundaries(), "
                                                                   u"ToolCRotation)">},
    {ParameterId::ToolCRotation, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::DisplayGlobalRotation, Bool, N, kOwnCutter, Text, ByName<u"EvaluateB(ConstraintBoundaries(), "
                                                                           u"DisplayGlobalRotation)">},
    {ParameterId::DisplayGlobalRotation, Bool, N, u"derived", Inherited, nullptr},
    {ParameterId::PreferredRotationModel, String, N, kOwnCutter, Text, ByName<u"EvaluateS(ConstraintBoundaries(), "
                                                                              u"PreferredRotationModel)">},
    {ParameterId::PreferredRotationModel, String, N, u"derived", Inherited, nullptr},
    {ParameterId::ToolHolderDefinition, RealList, L, kOwnCutter, Text, u"[r: ]", u"DDV_ToolHolderDefinition(%1)"},
    {ParameterId::ToolHolderDefinition, RealList, L, u"derived", Inherited, nullptr},
    {ParameterId::ToolHolderThickness, Real, L, kOwnCutter, Text, u"1", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ToolHolderThickness, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistance(%1, 0.0)"},
    {ParameterId::ToolThickness, Real, L, kOwnCutter, Text, u"0", u"DDV_MinDistance(%1, $bound)"},
    {ParameterId::ToolThickness, Real, L, u"derived", Inherited, nullptr, u"true", u"false"},
    {ParameterId::ToolThicknessXY, Real, L, kOwnCutter, Text, u"ToolThickness()",
     u"DDV_XYThickness(%1,$restrain,ToolCutterDiameterAdjusted(),ToolThicknessZ(),ToolCornerRadius(),"
     u"ToolTaperAngle())"},
    {ParameterId::ToolThicknessXY, Real, L, u"derived", Inherited, nullptr, u"DDV_MinDistance(%1, $bound)", u"false"},
    {ParameterId::ToolThicknessZ, Real, L, kOwnCutter, Text, u"ToolThicknessXY()", u"DDV_MinDistance(%1, $bound)"},
    {ParameterId::ToolThicknessZ, Real, L, u"derived", Inherited, nullptr, u"true", u"false"},
    {ParameterId::ToolIsBallNosed, Bool, N, u"catalogue", Text, u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001"},
    {ParameterId::ToolIsBallNosedUnAdjusted, Bool, N, u"catalogue", Text, u"fabs(ToolCutterDiameter() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001"},
    {ParameterId::FluteBodyState, Int, N, u"catalogue", Text,
     u"(fabs(FluteDiameter() - ToolShankDiameter()) < 0.001) ? 0 : (FluteDiameter() < ToolShankDiameter() ? 1 : -1)"},
    {ParameterId::ToolShaftRadius, Real, L, u"catalogue", Text,
     u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 / "
     u"cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, ToolCornerRadius())"},
    {ParameterId::ToolFlatRadius, Real, L, u"catalogue", Text, u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()",
     u"DDV_MinDistance(%1, 0.0)"},
    {ParameterId::ToolShaftRadiusUnAdjusted, Real, L, u"catalogue", Text,
     u"ToolIsBallNosedUnAdjusted() ? ToolCornerRadius() : ToolCutterDiameter() / 2.0 + ToolCornerRadius() * (1.0 - 1.0 "
     u"/ cos(ToolTaperAngle()) + tan(ToolTaperAngle()))",
     u"DDV_MinDistance(%1, ToolCornerRadius())"},
    {ParameterId::ToolFlatRadiusUnAdjusted, Real, L, u"catalogue", Text,
     u"ToolIsBallNosedUnAdjusted() ? 0.0 : ToolShaftRadiusUnAdjusted() - ToolCornerRadius()",
     u"DDV_MinDistance(%1, 0.0)"},
    {ParameterId::CutterMagnitude, Real, L, u"catalogue", Text, u"max(ToolFlatRadius(), ToolCornerRadius() + ToolThicknessZ())",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::ThickenedShaftRadius, Real, L, u"catalogue", Text, u"ToolShaftRadius() + ToolThicknessZ()", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::LinkerToolCornerRadius, Real, L, u"linking", Text,
     u"LinkerToolThickness() < 0 ? max(ToolCornerRadius(), -LinkerToolThickness()) : ToolCornerRadius()"},
    {ParameterId::LinkerToolThickness, Real, L, u"linking", Text,
     u"(ToolThicknessZ()) - ((LinkCutterNarrowByPercent() / 100.0) * 2.0 * (ToolThicknessZ() + ToolShaftRadius()))",
     u"DDV_MinDistance(%1, $linkerBound)"},
    {ParameterId::LinkerToolFluteLength, Real, L, u"linking", Text,
     u"max(ToolFluteLength(), (ToolTaperAngle() == 0.0 ? LinkerToolCornerRadius() : LinkerToolCornerRadius() - "
     u"LinkerToolCornerRadius() * cos(90.0 - ToolTaperAngle())))",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? LinkerToolCornerRadius() : LinkerToolCornerRadius() - "
     u"LinkerToolCornerRadius() * cos(90.0 - ToolTaperAngle())))"},
};

}  // namespace

std::span<const Row> CutterRows() { return kRows; }

}  // namespace catalogue
