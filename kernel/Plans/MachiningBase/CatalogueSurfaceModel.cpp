// Surface model, contact angles and Z range: how a machining plan sees the part surfaces.

#include "PlanFramework/ByName.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr Row kRows[] = {
    {ParameterId::Tolerance, Real, L, u"catalogue - 5177", Text, ByName<u"EvaluateR(Surfaces(), Tolerance)">},
    {ParameterId::Tolerance, Real, L, u"5177", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::PosSmoothEnabled, Bool, N, u"smoothed-surface", Text, u"PosSmoothTol() > 0.0"},
    {ParameterId::PosSmoothEnabled, Bool, N, u"catalogue - smoothed-surface", Text, u"false"},
    {ParameterId::PosSmoothTol, Real, L, u"smoothed-surface", Text, u"Tolerance() * 2", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::PosFlatSmoothTol, Real, L, u"smoothed-surface", Text, u"PosSmoothTol() * 1.1", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::PosSmoothZNormLimit, Real, A, u"smoothed-surface", Text, u"80", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::PosSmoothZNormLimitV, Real, A, u"smoothed-surface", Text, u"0.01", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::PosSmoothSurroundNormalDeviation, Real, A, u"smoothed-surface", Text, u"20", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::PosSmoothAngThreshold, Real, A, u"smoothed-surface", Text, u"80", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::PosSmoothEdgeAngleThreshold, Real, A, u"smoothed-surface", Text, u"70", u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::PosSmoothTriangleExpandLimit, Real, L, u"smoothed-surface", Text, u"ToolFlatRadius() * 0.4 + ToolCornerRadius() * 0.2",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::PosSmoothMinProportionSmoothed, Real, L, u"smoothed-surface", Text, u"0.3", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::SurfaceBoxWidth, Real, L, u"catalogue", Text, u"max(1.0, ThickenedShaftRadius() / 5)", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::MachBoundaryArcTolerance, Real, L, u"catalogue - constant-stepover", Text, u"-1", u"((%1 == -1.0) || (%1 > 0.0))"},
    {ParameterId::MachBoundaryArcTolerance, Real, L, u"constant-stepover", Text, u"0.005", u"(%1 > 0.0)"},
    {ParameterId::Extents, PointList, N, u"catalogue - 5172", Text,
     u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), ToolCRotation())"},
    {ParameterId::Extents, PointList, N, u"5172", Text,
     u"GetExtentsEx([e: GetPlanOutputByIndex(Surfaces(), 0), GetPlanOutputByIndex(ProtectedSurfaces(), 0)], "
     u"ToolARotation(), ToolBRotation(), ToolCRotation())"},
    {ParameterId::ContactAngleLo, Real, A, u"catalogue - 5133", Text, u"0", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::ContactAngleLo, Real, A, u"5133", Inherited, nullptr},
    {ParameterId::ContactAngleHi, Real, A, u"catalogue - 5130 5133 5172", Text, u"90", u"DDV_MinMaxReal(%1, ContactAngleLo(), 90)"},
    {ParameterId::ContactAngleHi, Real, A, u"5130", Text, u"30"},
    {ParameterId::ContactAngleHi, Real, A, u"5133", Inherited, nullptr},
    {ParameterId::ContactAngleHi, Real, A, u"5172", Text, u"80"},
    {ParameterId::ContactAngleTol, Real, A, u"catalogue", Text,
     u"min(ContactAngleLo() > 0 ? min(ContactAngleLo() / 10.0, 1.0) : 1.0, ContactAngleHi() < 90 ? min((90 - "
     u"ContactAngleHi()) / 10.0, 1.0) : 1.0)",
     u"DDV_MinMaxReal(%1, 0, 180)"},
    {ParameterId::RasterStepoverMode, Int, N, u"5124", Text, u"0"},
    {ParameterId::RasterStepoverCutoffDistance, Real, L, u"5124", Text, u"1.4 * MachStepover()", u"DDV_MinDistance(%1, MachStepover() )",
     u"RasterStepoverMode() != 0"},
    {ParameterId::RasterStepoverCutoffOverlapAngle, Real, A, u"5124", Text, u"5", u"DDV_MinDistance(%1, 0)", u"RasterStepoverMode() != 0"},
    {ParameterId::PosZLo, Real, L, u"own-tool", Text,
     u"GetZPosition(GetSinglet(Extents(), 0)) + ((ToolThicknessZ() < 0) ? ToolThicknessZ(): 0)",
     u"DDV_MaxDistance(%1, PosZHi())", u"true", 1},
    {ParameterId::PosZLo, Real, L, u"linking", Text,
     ByName<u"EvaluateR(MachiningPasses(), PosZLo) - max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())">,
     ByName<u"DDV_MaxDistance(%1, PosZHi()) && (%1 <= EvaluateR(MachiningPasses(), PosZLo) - "
            u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()))">,
     u"true", 1},
    {ParameterId::PosZLo, Real, L, u"pass-input + 5134 5207 - 5142", Inherited, nullptr, u"true", u"true", 1},
    {ParameterId::PosZLo, Real, L, u"5142", Inherited, nullptr, u"true", u"EnableTrimToZRange()", 1},
    {ParameterId::PosZLo, Real, L, u"5189", Inherited, nullptr, u"true", u"false", 1},
    {ParameterId::PosZHi, Real, L, u"own-tool", Text,
     u"GetZPosition(GetSinglet(Extents(), 1)) + ((ToolThicknessZ() > 0) ? ToolThicknessZ(): 0)",
     u"DDV_MinDistance(%1, PosZLo())", u"true", 1},
    {ParameterId::PosZHi, Real, L, u"derived - 5142", Inherited, nullptr, u"true", u"true", 1},
    {ParameterId::PosZHi, Real, L, u"5142", Inherited, nullptr, u"true", u"EnableTrimToZRange()", 1},
    {ParameterId::MachTrimZTolerance, Real, L, u"catalogue", Text, u"0.1", u"(%1 >= 0.0)"},
    {ParameterId::PosContactOnly, Bool, N, u"boundary-trimmed + own-tool - 5133 5173 5178 5189 5216", Text, u"true"},
    {ParameterId::PosContactOnly, Bool, N, u"linking + z-level - 5174", Text, u"false"},
    {ParameterId::PosContactOnly, Bool, N, u"5133 5189", Inherited, nullptr, u"true", u"false"},
};

}  // namespace

std::span<const Row> SurfaceModelRows() { return kRows; }

}  // namespace catalogue
