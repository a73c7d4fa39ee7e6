// Settings of single strategies: pencil (two-contact) passes, rest material and its reference cutter, fillets,
// radial and spiral passes, and the contact areas.

#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kPencilPlans = u"5135 5170 5177 5225";
constexpr const char16_t* kTheoreticalRestPlans = u"5170 5225";

constexpr Row kRows[] = {
    {ParameterId::PencilCellResolution, Real, L, kPencilPlans, Text, u"min(2.5, ToolShaftRadius() * 2)", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::PencilBigCellResolution, Real, L, kPencilPlans, Text, u"PencilCellResolution() * 7.0", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::PencilBiTangentMaxNormalChange, Real, A, u"5135 5177", Text, u"20", u"DDV_MinRealEx(%1, 0) && DDV_MaxReal(%1, 180)"},
    {ParameterId::PencilBiTangentMaxNormalChange, Real, A, kTheoreticalRestPlans, Text, u"15"},
    {ParameterId::PencilBiTangentMaxContactPointChordChange, Real, L, kPencilPlans, Text, u"2.0 * sin(PencilBiTangentMaxNormalChange() / 2)",
     u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
    {ParameterId::PencilBiTangentMaxNormalChangeThreshold, Real, A, u"5135 5177", Text, u"PencilBiTangentMaxNormalChange() + 5.0", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::PencilBiTangentMaxContactPointChordChangeThreshold, Real, L, u"5135 5177", Text, u"2.0 * sin(PencilBiTangentMaxNormalChangeThreshold() / 2)",
     u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
    {ParameterId::PencilBiTangentMinHorizontalChange, Real, L, u"5135 5177", Text, u"StepMinHorizontalChange()", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::PencilBiTangentMinHorizontalChange, Real, L, kTheoreticalRestPlans, Text, u"0.02"},
    {ParameterId::PencilBiTangentMaxVerticalStepforward, Real, L, u"5135 5177", Text, u"((ToolCornerRadius() + ToolThicknessZ()) == 0.0) ? 0.5 : 2.0",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::PencilBiTangentMaxVerticalStepforward, Real, L, kTheoreticalRestPlans, Text, u"min(CutterMagnitude() / 3, 0.5)"},
    {ParameterId::PencilOverthickness, Real, L, u"5135", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MinFragLength, Real, L, u"5135", Text, u"0.1", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::RestMinMaterialDepth, Real, L, u"5136 5170 5225", Text, u"CutterMagnitude() * 0.03", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::BoundaryExtents, PointList, N, u"5143 5144", Text,
     u"GetExtentsEx(GetPlanOutputByIndex(ConstraintBoundaries(), 0), ToolARotation(), ToolBRotation(), "
     u"ToolCRotation())"},
    {ParameterId::RadialFocalPointX, Real, L, u"5143 5144", Text,
     u"(GetXPosition(GetSinglet(BoundaryExtents(), 0)) + GetXPosition(GetSinglet(BoundaryExtents(), 1))) / 2"},
    {ParameterId::RadialFocalPointY, Real, L, u"5143 5144", Text,
     u"(GetYPosition(GetSinglet(BoundaryExtents(), 0)) + GetYPosition(GetSinglet(BoundaryExtents(), 1))) / 2"},
    {ParameterId::RadialCloseRad, Real, L, u"5143 5144", Text, u"0.0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::RadialFarRad, Real, L, u"5143 5144", Text,
     u"MeasureMaxDist(GetPlanOutputByIndex(ConstraintBoundaries(), 0),RadialFocalPointX(), RadialFocalPointY())",
     u"DDV_MinDistance(%1, RadialCloseRad())"},
    {ParameterId::RadialStartAngle, Real, A, u"5143", Text, u"0", u"DDV_MinMaxReal(%1, -360, 360)"},
    {ParameterId::RadialEndAngle, Real, A, u"5143", Text, u"360", u"DDV_MinMaxReal(%1, -360, 360)"},
    {ParameterId::SpiralClockwise, Bool, N, u"5144", Text, u"true"},
    {ParameterId::SpiralLinearisationTolerance, Real, L, u"5144 5171", Text, u"0.01", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::RestReferenceToolCornerRadius, Real, L, kTheoreticalRestPlans, Text, u"10", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::RestReferenceToolCutterDiameter, Real, L, kTheoreticalRestPlans, Text, u"20",
     u"DDV_MinDistance(%1, 2 * RestReferenceToolCornerRadius()) && DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::RestReferenceToolShaftRadius, Real, L, kTheoreticalRestPlans, Text, u"RestReferenceToolCutterDiameter() / 2"},
    {ParameterId::RestReferenceToolOverThickness, Real, L, kTheoreticalRestPlans, Text,
     u"RestReferenceToolCornerRadius() > (ToolCornerRadius() - 1.0) ? min(2.0, RestReferenceToolShaftRadius() * 0.3) "
     u": 0.0",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::RestReferenceToolOverOffset, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 1.5", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ReferenceOverOffsetInZ, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 1.1", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FlatSensitivityAngle, Real, A, kTheoreticalRestPlans, Text, u"5", u"((%1 == -1.0) || (%1 > 0.0))"},
    {ParameterId::MinContactPointSlotLimit, Real, L, kTheoreticalRestPlans, Text, u"min(RestReferenceToolCutterDiameter(), 1.1)",
     u"((%1 == -1.0) || (%1 > 0.0))"},
    {ParameterId::TheoreticalRestAreaFilletThreshold, Real, L, kTheoreticalRestPlans, Text, u"RestMinMaterialDepth() * 0.3", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FilletNumberOfFacets, Int, N, kTheoreticalRestPlans, Text, u"30", u"(%1 >= 1)"},
    {ParameterId::FilletNumberOfFacets, Int, N, u"5177", Text, u"20"},
    {ParameterId::FilletEpsilonInterior, Real, L, kTheoreticalRestPlans, Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FilletEpsilonInterior, Real, L, u"5177", Text, u"0.1"},
    {ParameterId::FilletThinTol, Real, L, u"5170 5177 5225", Text, u"0.01", u"(%1 >= 0)"},
    {ParameterId::FlatBulgeFac, Real, L, u"area-detection + 5177 - 5130 5136", Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ConstraintSurfaceThickness, Real, L, u"5172", Text, u"0.1", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::BoundaryOffsetContact, Real, L, u"5172", Text, u"0.04", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::BoundaryOffsetContactEnable, Bool, N, u"5172", Text, u"false"},
};

}  // namespace

std::span<const Row> StrategyRows() { return kRows; }

}  // namespace catalogue
