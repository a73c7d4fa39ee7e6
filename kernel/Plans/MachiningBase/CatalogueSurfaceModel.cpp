// Surface model, contact angles and Z range: how a machining plan sees the part surfaces.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr Row kRows[] = {
    {6813, Real, L, u"catalogue - 5177", Text, u"EvaluateR(Surfaces(), 6813)"},
    {6813, Real, L, u"5177", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {6882, Bool, N, u"smoothed-surface", Text, u"PosSmoothTol() > 0.0"},
    {6882, Bool, N, u"catalogue - smoothed-surface", Text, u"false"},
    {6857, Real, L, u"smoothed-surface", Text, u"Tolerance() * 2", u"DDV_MinDistance(%1, 0)"},
    {7364, Real, L, u"smoothed-surface", Text, u"PosSmoothTol() * 1.1", u"DDV_MinDistance(%1, 0)"},
    {6858, Real, A, u"smoothed-surface", Text, u"80", u"DDV_MinMaxReal(%1, 0, 90)"},
    {6983, Real, A, u"smoothed-surface", Text, u"0.01", u"DDV_MinMaxReal(%1, 0, 90)"},
    {7406, Real, A, u"smoothed-surface", Text, u"20", u"DDV_MinMaxReal(%1, 0, 90)"},
    {6859, Real, A, u"smoothed-surface", Text, u"80", u"DDV_MinMaxReal(%1, 0, 180)"},
    {6986, Real, A, u"smoothed-surface", Text, u"70", u"DDV_MinMaxReal(%1, 0, 180)"},
    {7407, Real, L, u"smoothed-surface", Text, u"ToolFlatRadius() * 0.4 + ToolCornerRadius() * 0.2",
     u"DDV_MinDistance(%1, 0)"},
    {7408, Real, L, u"smoothed-surface", Text, u"0.3", u"DDV_MinDistance(%1, 0)"},
    {6875, Real, L, u"catalogue", Text, u"max(1.0, ThickenedShaftRadius() / 5)", u"DDV_MinDistanceEx(%1, 0)"},
    {7090, Real, L, u"catalogue - constant-stepover", Text, u"-1", u"((%1 == -1.0) || (%1 > 0.0))"},
    {7090, Real, L, u"constant-stepover", Text, u"0.005", u"(%1 > 0.0)"},
    {6758, PointList, N, u"catalogue - 5172", Text,
     u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), ToolCRotation())"},
    {6758, PointList, N, u"5172", Text,
     u"GetExtentsEx([e: GetPlanOutputByIndex(Surfaces(), 0), GetPlanOutputByIndex(ProtectedSurfaces(), 0)], "
     u"ToolARotation(), ToolBRotation(), ToolCRotation())"},
    {6852, Real, A, u"catalogue - 5133", Text, u"0", u"DDV_MinMaxReal(%1, 0, 90)"},
    {6852, Real, A, u"5133", Inherited, nullptr},
    {6853, Real, A, u"catalogue - 5130 5133 5172", Text, u"90", u"DDV_MinMaxReal(%1, ContactAngleLo(), 90)"},
    {6853, Real, A, u"5130", Text, u"30"},
    {6853, Real, A, u"5133", Inherited, nullptr},
    {6853, Real, A, u"5172", Text, u"80"},
    {6854, Real, A, u"catalogue", Text,
     u"min(ContactAngleLo() > 0 ? min(ContactAngleLo() / 10.0, 1.0) : 1.0, ContactAngleHi() < 90 ? min((90 - "
     u"ContactAngleHi()) / 10.0, 1.0) : 1.0)",
     u"DDV_MinMaxReal(%1, 0, 180)"},
    {7518, Int, N, u"5124", Text, u"0"},
    {7519, Real, L, u"5124", Text, u"1.4 * MachStepover()", u"DDV_MinDistance(%1, MachStepover() )",
     u"RasterStepoverMode() != 0"},
    {7520, Real, A, u"5124", Text, u"5", u"DDV_MinDistance(%1, 0)", u"RasterStepoverMode() != 0"},
    {6855, Real, L, u"own-tool", Text,
     u"GetZPosition(GetSinglet(Extents(), 0)) + ((ToolThicknessZ() < 0) ? ToolThicknessZ(): 0)",
     u"DDV_MaxDistance(%1, PosZHi())", u"true", 1},
    {6855, Real, L, u"linking", Text,
     u"EvaluateR(MachiningPasses(), 6855) - max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())",
     u"DDV_MaxDistance(%1, PosZHi()) && (%1 <= EvaluateR(MachiningPasses(), 6855) - max(LinkVerticalLeadInRadius(), "
     u"LinkVerticalLeadOutRadius()))",
     u"true", 1},
    {6855, Real, L, u"pass-input + 5134 5207 - 5142", Inherited, nullptr, u"true", u"true", 1},
    {6855, Real, L, u"5142", Inherited, nullptr, u"true", u"EnableTrimToZRange()", 1},
    {6855, Real, L, u"5189", Inherited, nullptr, u"true", u"false", 1},
    {6856, Real, L, u"own-tool", Text,
     u"GetZPosition(GetSinglet(Extents(), 1)) + ((ToolThicknessZ() > 0) ? ToolThicknessZ(): 0)",
     u"DDV_MinDistance(%1, PosZLo())", u"true", 1},
    {6856, Real, L, u"derived - 5142", Inherited, nullptr, u"true", u"true", 1},
    {6856, Real, L, u"5142", Inherited, nullptr, u"true", u"EnableTrimToZRange()", 1},
    {6969, Real, L, u"catalogue", Text, u"0.1", u"(%1 >= 0.0)"},
    {6881, Bool, N, u"boundary-trimmed + own-tool - 5133 5173 5178 5189 5216", Text, u"true"},
    {6881, Bool, N, u"linking + z-level - 5174", Text, u"false"},
    {6881, Bool, N, u"5133 5189", Inherited, nullptr, u"true", u"false"},
};

}  // namespace

std::span<const Row> SurfaceModelRows() { return kRows; }

}  // namespace catalogue
