// Settings of single strategies: pencil (two-contact) passes, rest material and its reference cutter, fillets,
// radial and spiral passes, and the contact areas.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kPencilPlans = u"5135 5170 5177 5225";
constexpr const char16_t* kTheoreticalRestPlans = u"5170 5225";

constexpr Row kRows[] = {
    {7287, Real, L, kPencilPlans, Text, u"min(2.5, ToolShaftRadius() * 2)", u"DDV_MinDistanceEx(%1, 0)"},
    {6749, Real, L, kPencilPlans, Text, u"PencilCellResolution() * 7.0", u"DDV_MinDistanceEx(%1, 0)"},
    {6750, Real, A, u"5135 5177", Text, u"20", u"DDV_MinRealEx(%1, 0) && DDV_MaxReal(%1, 180)"},
    {6750, Real, A, kTheoreticalRestPlans, Text, u"15"},
    {6751, Real, L, kPencilPlans, Text, u"2.0 * sin(PencilBiTangentMaxNormalChange() / 2)",
     u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
    {6788, Real, A, u"5135 5177", Text, u"PencilBiTangentMaxNormalChange() + 5.0", u"DDV_MinMaxReal(%1, 0, 180)"},
    {6789, Real, L, u"5135 5177", Text, u"2.0 * sin(PencilBiTangentMaxNormalChangeThreshold() / 2)",
     u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
    {6752, Real, L, u"5135 5177", Text, u"StepMinHorizontalChange()", u"DDV_MinDistanceEx(%1, 0)"},
    {6752, Real, L, kTheoreticalRestPlans, Text, u"0.02"},
    {6759, Real, L, u"5135 5177", Text, u"((ToolCornerRadius() + ToolThicknessZ()) == 0.0) ? 0.5 : 2.0",
     u"DDV_MinDistanceEx(%1, 0)"},
    {6759, Real, L, kTheoreticalRestPlans, Text, u"min(CutterMagnitude() / 3, 0.5)"},
    {6790, Real, L, u"5135", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {6791, Real, L, u"5135", Text, u"0.1", u"DDV_MinDistance(%1, 0)"},
    {6741, Real, L, u"5136 5170 5225", Text, u"CutterMagnitude() * 0.03", u"DDV_MinDistanceEx(%1, 0)"},
    {6963, PointList, N, u"5143 5144", Text,
     u"GetExtentsEx(GetPlanOutputByIndex(ConstraintBoundaries(), 0), ToolARotation(), ToolBRotation(), "
     u"ToolCRotation())"},
    {6889, Real, L, u"5143 5144", Text,
     u"(GetXPosition(GetSinglet(BoundaryExtents(), 0)) + GetXPosition(GetSinglet(BoundaryExtents(), 1))) / 2"},
    {6890, Real, L, u"5143 5144", Text,
     u"(GetYPosition(GetSinglet(BoundaryExtents(), 0)) + GetYPosition(GetSinglet(BoundaryExtents(), 1))) / 2"},
    {6964, Real, L, u"5143 5144", Text, u"0.0", u"DDV_MinDistance(%1, 0)"},
    {6965, Real, L, u"5143 5144", Text,
     u"MeasureMaxDist(GetPlanOutputByIndex(ConstraintBoundaries(), 0),RadialFocalPointX(), RadialFocalPointY())",
     u"DDV_MinDistance(%1, RadialCloseRad())"},
    {6891, Real, A, u"5143", Text, u"0", u"DDV_MinMaxReal(%1, -360, 360)"},
    {6892, Real, A, u"5143", Text, u"360", u"DDV_MinMaxReal(%1, -360, 360)"},
    {6738, Bool, N, u"5144", Text, u"true"},
    {6742, Real, L, u"5144 5171", Text, u"0.01", u"DDV_MinDistanceEx(%1, 0)"},
    {6745, Real, L, kTheoreticalRestPlans, Text, u"10", u"DDV_MinDistance(%1, 0)"},
    {6747, Real, L, kTheoreticalRestPlans, Text, u"20",
     u"DDV_MinDistance(%1, 2 * RestReferenceToolCornerRadius()) && DDV_MinDistanceEx(%1, 0)"},
    {6746, Real, L, kTheoreticalRestPlans, Text, u"RestReferenceToolCutterDiameter() / 2"},
    {7285, Real, L, kTheoreticalRestPlans, Text,
     u"RestReferenceToolCornerRadius() > (ToolCornerRadius() - 1.0) ? min(2.0, RestReferenceToolShaftRadius() * 0.3) "
     u": 0.0",
     u"DDV_MinDistance(%1, 0)"},
    {7286, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 1.5", u"DDV_MinDistance(%1, 0)"},
    {7317, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 1.1", u"DDV_MinDistance(%1, 0)"},
    {6757, Real, A, kTheoreticalRestPlans, Text, u"5", u"((%1 == -1.0) || (%1 > 0.0))"},
    {7316, Real, L, kTheoreticalRestPlans, Text, u"min(RestReferenceToolCutterDiameter(), 1.1)",
     u"((%1 == -1.0) || (%1 > 0.0))"},
    {7292, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 0.3", u"DDV_MinDistance(%1, 0)"},
    {6830, Int, N, kTheoreticalRestPlans, Text, u"30", u"(%1 >= 1)"},
    {6830, Int, N, u"5177", Text, u"20"},
    {6878, Real, L, kTheoreticalRestPlans, Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {6878, Real, L, u"5177", Text, u"0.1"},
    {7319, Real, L, u"5170 5177 5225", Text, u"0.01", u"(%1 >= 0)"},
    {7318, Real, L, u"area-detection + 5177 - 5130 5136", Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {7291, Real, L, u"5172", Text, u"0.1", u"DDV_MinDistanceEx(%1, 0)"},
    {7290, Real, L, u"5172", Text, u"0.04", u"DDV_MinDistance(%1, 0)"},
    {7289, Bool, N, u"5172", Text, u"false"},
};

}  // namespace

std::span<const Row> StrategyRows() { return kRows; }

}  // namespace catalogue
