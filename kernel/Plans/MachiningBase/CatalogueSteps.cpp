// Step limits between cutter positions, thinning of the point sequences and the shaft-profile stage.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kLargestShaftDiameter =
    u"max(100.0, max(max(ToolCutterDiameterAdjusted(), ToolShankDiameter()), "
    u"GetMaxToolHolderDiameter(ToolHolderDefinition())))";

constexpr Row kRows[] = {
    {6860, Real, L, u"own-tool - area-detection + 5189 - 5173 5216", Text, u"0.02", u"DDV_MinDistanceEx(%1, 0)"},
    {6860, Real, L, u"derived - 5189", NullGuardedInherited, u"0.02"},
    {6860, Real, L, u"area-detection", Text, u"0.2"},
    {6860, Real, L, u"5173 5216", Text, u"min(0.5, max(0.02, ToolThicknessZ() / 3.0))"},
    {7129, Real, L, u"own-tool + 5189", Text,
     u"2.0 * (ThickenedShaftRadius() > StepMachTolerance() ? sqrt((2.0 * ThickenedShaftRadius() - StepMachTolerance()) "
     u"* StepMachTolerance()) : ThickenedShaftRadius())",
     u"DDV_MinDistanceEx(%1, 0)"},
    {7129, Real, L, u"derived - 5189", Inherited, nullptr},
    {6861, Real, A, u"own-tool - area-detection + 5189", Text, u"15", u"DDV_MinMaxReal(%1, 0, 180)"},
    {6861, Real, A, u"derived - 5189", Inherited, nullptr},
    {6861, Real, A, u"area-detection", Text, u"30"},
    {6862, Real, L, u"own-tool + 5189", Text, u"2.0 * sin(StepMaxNormalChange() / 2)", u"DDV_MinMaxReal(%1, 0, 2.0)"},
    {6862, Real, L, u"derived - 5189", Inherited, nullptr, u"DDV_MinMaxReal(%1, 0, 180)"},
    {6863, Real, L, u"own-tool + 5189", Text, u"0.003", u"DDV_MinDistanceEx(%1, 0)"},
    {6863, Real, L, u"derived - 5189", Inherited, nullptr},
    {6971, Real, L, u"own-tool + 5189", Text, u"2", u"DDV_MinDistanceEx(%1, 0)"},
    {6971, Real, L, u"derived - 5189", Inherited, nullptr},
    {6864, Real, L, u"own-tool", Text, u"min(0.002, 0.1 * StepMachTolerance())", u"DDV_MinDistance(%1, 0)"},
    {6864, Real, L, u"derived", Inherited, nullptr},
    {6866, Real, L, u"own-tool", Text, u"0.0005", u"DDV_MinDistanceEx(%1, 0)"},
    {6866, Real, L, u"derived", Inherited, nullptr},
    {6865, Real, L, u"own-tool", Text, u"-1",
     u"ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())"},
    {6865, Real, L, u"derived", Inherited, nullptr},
    {6867, Real, A, u"own-tool", Text, u"45", u"DDV_MinMaxReal(%1, 0, 180)"},
    {6867, Real, A, u"derived", Inherited, nullptr},
    {7295, Bool, N, u"own-tool", Text, u"true"},
    {7295, Bool, N, u"derived", Inherited, nullptr},
    {7294, Real, A, u"own-tool", Text, u"0.1", u"DDV_MinMaxReal(%1, 0, 180)"},
    {7294, Real, A, u"derived", Inherited, nullptr},
    {6868, Bool, N, u"catalogue - z-level", Text, u"false"},
    {6868, Bool, N, u"z-level", Text, u"true"},
    {7327, Bool, N, u"trimmable - derived", Text, u"false"},
    {7327, Bool, N, u"linking + 5134", Text, u"true"},
    {7327, Bool, N, u"pass-input + 5189 5207", GuardedInherited, u"false"},
    {6876, Real, L, u"trimmable - derived", Text, u"1.0", u"DDV_MinDistanceEx(%1, 0)", u"ShaftProfileEnable()"},
    {6876, Real, L, u"derived", GuardedInherited, u"1.0"},
    {6877, Real, L, u"trimmable - derived", Text, u"1.0", u"DDV_MinDistance(%1, 0.1)", u"ShaftProfileEnable()"},
    {6877, Real, L, u"derived", GuardedInherited, u"1.0"},
    {7424, Real, L, u"trimmable - derived", Text, u"ToolCutterDiameterAdjusted()", u"DDV_MinDistanceEx(%1, 0)",
     u"ShaftProfileEnable()"},
    {7424, Real, L, u"derived", GuardedInherited, u"ToolCutterDiameterAdjusted()"},
    {7423, Real, L, u"trimmable - derived", Text, kLargestShaftDiameter,
     u"DDV_MinDistance(%1, ShaftProfileMinShaftDiameter())", u"ShaftProfileEnable()"},
    {7423, Real, L, u"derived", GuardedInherited, kLargestShaftDiameter},
    {6760, Real, L, u"trimmable", Text, u"ShaftProfileMinShaftDiameter() / 2.0", u"DDV_MinDistanceEx(%1, 0)",
     u"ShaftProfileEnable()"},
    {7337, Real, L, u"trimmable", Text, u"ShaftProfileMaxShaftDiameter() / 2.0",
     u"DDV_MinDistance(%1, ShaftProfileMinShaftRadius())", u"ShaftProfileEnable()"},
};

}  // namespace

std::span<const Row> StepRows() { return kRows; }

}  // namespace catalogue
