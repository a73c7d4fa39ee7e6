// Stepover between passes, the weave grid, and the fibre-offset and constant-stepover settings that the
// area-detection and constant-stepover plans share.

#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kOffsetPlans = u"area-detection + constant-stepover";

constexpr Row kRows[] = {
    {ParameterId::PassesExtension, Real, L, u"5124 5143", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::RasterAngle, Real, A, u"5124", Text, u"0"},
    {ParameterId::MachStepover, Real, L, u"smoothed-surface - 5138", Text, u"1", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachStepover, Real, L, u"linking - 5152 5163 5164 5165 5167", Text, u"0"},
    {ParameterId::MachStepover, Real, L, u"5163 5164 5165 5167", Inherited, nullptr},
    {ParameterId::MachStepover, Real, L, u"5152", Text, u"MachConstStepoverHorizontal()"},
    {ParameterId::MachWeaveResolution, Real, L, u"z-level", Text,
     u"1.414 * sqrt(square(WeaveCutterRadius()) - square(max(WeaveCutterRadius() - StepMachTolerance(), 0.0)))",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MachWeaveResolution, Real, L, u"area-detection", Text, u"min(0.5, CutterMagnitude() * 0.3)", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachWeaveResolution, Real, L, u"constant-stepover", Text, u"MaxHorizontalStepChange()* 0.7", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachWeaveResolution, Real, L, u"5151 5209 5222", Text, u"0.5", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachFibreOffsetEndpointTolerance, Real, L, u"area-detection", Text,
     u"MachConstStepoverHorizontal() != 0.0 ? min(MachConstStepoverHorizontal() * 0.02, 0.002) : 0.1",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachFibreOffsetEndpointTolerance, Real, L, u"constant-stepover", Text, u"min(MachConstStepoverHorizontal() * 0.02, 0.002)"},
    {ParameterId::MinHorizontalStepForward, Real, L, u"area-detection", Text, u"MachFibreOffsetEndpointTolerance() * 0.45", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MinHorizontalStepForward, Real, L, u"constant-stepover", Text, u"MachFibreOffsetEndpointTolerance() * 0.45",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MaxVerticalStepForward, Real, L, kOffsetPlans, Text, u"0.9", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachStepOffsetContactPointChordChange, Real, L, kOffsetPlans, Text, u"0.7", u"((%1 == -1.0) || (%1 > 0.0))"},
    {ParameterId::MidpointOffsetTolerancePositive, Real, L, kOffsetPlans, Text,
     u"max(MachConstStepoverHorizontal() * 0.2, MachFibreOffsetEndpointTolerance() * 1.9)",
     u"(%1 == -1.0) || DDV_MinDistance(%1, MachFibreOffsetEndpointTolerance())"},
    {ParameterId::MidpointOffsetToleranceNegative, Real, L, kOffsetPlans, Text,
     u"min(MachConstStepoverHorizontal() * 0.4, MachFibreOffsetEndpointTolerance() * 6.3)",
     u"(%1 == -1.0) || DDV_MaxDistance(%1, MachConstStepoverHorizontal())"},
    {ParameterId::ParallelnessConnect, Real, L, kOffsetPlans, Text, u"0.03", u"(%1 == -1.0) || DDV_MinDistanceEx(%1, 0.0)"},
    {ParameterId::MachCellSubdivisionLimit, Int, N, kOffsetPlans, Text, u"140", u"(%1 == -1) || (%1 >= 1)"},
    {ParameterId::MachConstStepover, Real, L, u"5130 5172", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MachConstStepover, Real, L, u"5136 5170 5225", Text, u"min(0.5, ThickenedShaftRadius() * 1.6)"},
    {ParameterId::SmoothingDivergence, Real, L, u"5130 5172", Text, u"MachConstStepover() * 0.14", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::SmoothingDivergence, Real, L, u"5136 5170 5225", Text, u"MachConstStepover() * 0.4"},
    {ParameterId::MachConstStepoverHorizontal, Real, L, u"area-detection", Text, u"MachConstStepover()", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MachConstStepoverHorizontal, Real, L, u"constant-stepover", Text, u"1", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachConstStepoverHorizontal, Real, L, u"5152", Inherited, nullptr},
    {ParameterId::MachConstStepoverVertical, Real, L, u"area-detection", Text, u"MachConstStepoverHorizontal()", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MachConstStepoverVertical, Real, L, u"constant-stepover", Text, u"MachConstStepoverHorizontal()", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachConstStepoverVertical, Real, L, u"5152", Inherited, nullptr},
    {ParameterId::MachConstNumberOfOffsets, Int, N, u"area-detection", Text, u"1", u"DDV_MinInt(%1, 0)"},
    {ParameterId::MachConstNumberOfOffsets, Int, N, u"5132 5189", Text, u"0", u"DDV_MinInt(%1, 0)"},
    {ParameterId::MachConstNumberOfOffsets, Int, N, u"5133", Text, u"5", u"DDV_MinInt(%1, 0)"},
    {ParameterId::MachFibreEndpointTolerance, Real, L, u"area-detection", Text, u"max(0.005, min(SmoothingDivergence(), MachWeaveResolution() * 0.3))",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::AreaDetectContactNormalChange, Real, L, u"area-detection", Text, u"0.3", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MinDiameter, Real, L, u"area-detection", Text, u"1", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::MachConstStepover2D, Bool, N, u"constant-stepover", Text, u"false"},
    {ParameterId::MachConstLimitOffsets, Bool, N, u"5132 5189", Text, u"false"},
    {ParameterId::MachConstLimitOffsets, Bool, N, u"5133", Text, u"true"},
    {ParameterId::Mach3DBoundaryTolerance, Real, L, u"5189", Text, u"0.1", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::ToolpathInterpolationArcTolerance, Real, L, u"5136", Text, u"0.05", u"DDV_MinDistanceEx(%1, 0)"},
};

}  // namespace

std::span<const Row> StepoverRows() { return kRows; }

}  // namespace catalogue
