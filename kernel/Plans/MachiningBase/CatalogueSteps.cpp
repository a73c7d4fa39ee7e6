// Step limits between cutter positions, thinning of the point sequences and the shaft-profile stage.

#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kLargestShaftDiameter =
    u"max(100.0, max(max(ToolCutterDiameterAdjusted(), ToolShankDiameter()), "
    u"GetMaxToolHolderDiameter(ToolHolderDefinition())))";

constexpr Row kRows[] = {
    {ParameterId::StepMachTolerance, Real, L, u"own-tool - area-detection + 5189 - 5173 5216", Text, u"0.02", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::StepMachTolerance, Real, L, u"derived - 5189", NullGuardedInherited, u"0.02"},
    {ParameterId::StepMachTolerance, Real, L, u"area-detection", Text, u"0.2"},
    {ParameterId::StepMachTolerance, Real, L, u"5173 5216", Text, u"min(0.5, max(0.02, ToolThicknessZ() / 3.0))"},
    {ParameterId::MaxHorizontalStepChange, Real, L, u"own-tool + 5189", Text,
     u"2.0 * (ThickenedShaftRadius() > StepMachTolerance() ? sqrt((2.0 * ThickenedShaftRadius() - StepMachTolerance()) "
     u"* StepMachTolerance()) : ThickenedShaftRadius())",
     u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MaxHorizontalStepChange, Real, L, u"derived - 5189", Inherited, nullptr},
    {ParameterId::StepMaxNormalChange, Real, A, u"own-tool - area-detection + 5189", Text, u"15", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::StepMaxNormalChange, Real, A, u"derived - 5189", Inherited, nullptr},
    {ParameterId::StepMaxNormalChange, Real, A, u"area-detection", Text, u"30"},
    {ParameterId::StepContactPointChordChange, Real, L, u"own-tool + 5189", Text, u"2.0 * sin(StepMaxNormalChange() / 2)", u"DDV_MinMaxReal(%1, 0, 2.0)"},
    {ParameterId::StepContactPointChordChange, Real, L, u"derived - 5189", Inherited, nullptr, u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::StepMinHorizontalChange, Real, L, u"own-tool + 5189", Text, u"0.003", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::StepMinHorizontalChange, Real, L, u"derived - 5189", Inherited, nullptr},
    {ParameterId::StepMaxVerticalChange, Real, L, u"own-tool + 5189", Text, u"2", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::StepMaxVerticalChange, Real, L, u"derived - 5189", Inherited, nullptr},
    {ParameterId::ThinCurveTolerance, Real, L, u"own-tool", Text, u"min(0.002, 0.1 * StepMachTolerance())", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ThinCurveTolerance, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ThinSegmentLengthMin, Real, L, u"own-tool", Text, u"0.0005", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::ThinSegmentLengthMin, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ThinSegmentLengthMax, Real, L, u"own-tool", Text, u"-1",
     u"ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())"},
    {ParameterId::ThinSegmentLengthMax, Real, L, u"derived", Inherited, nullptr},
    {ParameterId::ThinAngleTolerance, Real, A, u"own-tool", Text, u"45", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::ThinAngleTolerance, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::StraightLineEnable, Bool, N, u"own-tool", Text, u"true"},
    {ParameterId::StraightLineEnable, Bool, N, u"derived", Inherited, nullptr},
    {ParameterId::StraightLineAngleTolerance, Real, A, u"own-tool", Text, u"0.1", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::StraightLineAngleTolerance, Real, A, u"derived", Inherited, nullptr},
    {ParameterId::ThinArcEnable, Bool, N, u"catalogue - z-level", Text, u"false"},
    {ParameterId::ThinArcEnable, Bool, N, u"z-level", Text, u"true"},
    {ParameterId::ShaftProfileEnable, Bool, N, u"trimmable - derived", Text, u"false"},
    {ParameterId::ShaftProfileEnable, Bool, N, u"linking + 5134", Text, u"true"},
    {ParameterId::ShaftProfileEnable, Bool, N, u"pass-input + 5189 5207", GuardedInherited, u"false"},
    {ParameterId::ShaftProfileSliceHeight, Real, L, u"trimmable - derived", Text, u"1.0", u"DDV_MinDistanceEx(%1, 0)", u"ShaftProfileEnable()"},
    {ParameterId::ShaftProfileSliceHeight, Real, L, u"derived", GuardedInherited, u"1.0"},
    {ParameterId::ShaftProfileTolerance, Real, L, u"trimmable - derived", Text, u"1.0", u"DDV_MinDistance(%1, 0.1)", u"ShaftProfileEnable()"},
    {ParameterId::ShaftProfileTolerance, Real, L, u"derived", GuardedInherited, u"1.0"},
    {ParameterId::ShaftProfileMinShaftDiameter, Real, L, u"trimmable - derived", Text, u"ToolCutterDiameterAdjusted()", u"DDV_MinDistanceEx(%1, 0)",
     u"ShaftProfileEnable()"},
    {ParameterId::ShaftProfileMinShaftDiameter, Real, L, u"derived", GuardedInherited, u"ToolCutterDiameterAdjusted()"},
    {ParameterId::ShaftProfileMaxShaftDiameter, Real, L, u"trimmable - derived", Text, kLargestShaftDiameter,
     u"DDV_MinDistance(%1, ShaftProfileMinShaftDiameter())", u"ShaftProfileEnable()"},
    {ParameterId::ShaftProfileMaxShaftDiameter, Real, L, u"derived", GuardedInherited, kLargestShaftDiameter},
    {ParameterId::ShaftProfileMinShaftRadius, Real, L, u"trimmable", Text, u"ShaftProfileMinShaftDiameter() / 2.0", u"DDV_MinDistanceEx(%1, 0)",
     u"ShaftProfileEnable()"},
    {ParameterId::ShaftProfileMaxShaftRadius, Real, L, u"trimmable", Text, u"ShaftProfileMaxShaftDiameter() / 2.0",
     u"DDV_MinDistance(%1, ShaftProfileMinShaftRadius())", u"ShaftProfileEnable()"},
};

}  // namespace

std::span<const Row> StepRows() { return kRows; }

}  // namespace catalogue
