// Trimming of the passes to the Z range, to the protected surfaces and to boundaries.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kRotationRange = u"DDV_MinMaxReal(%1, -360, 360)";

constexpr Row kRows[] = {
    {7008, Bool, N, u"trimmable - 5135 5142", Text, u"false"},
    {7008, Bool, N, u"5135 5142", Text, u"true"},
    {6990, Bool, N, u"surface-trimmed + 5179", Text, u"!IsNullKey(ProtectedSurfaces())"},
    {6990, Bool, N, u"linking", Text, u"false"},
    {6990, Bool, N, u"5134", Text, u"false", u"%1 == false"},
    // The name of this entry is spelled so.
    {7399, Bool, N, u"surface-trimmed - 5151 5209", Text, u"true"},
    {7399, Bool, N, u"linking + 5151 5209", Text, u"false"},
    {7400, Bool, N, u"surface-trimmed - z-level - 5151 5209", Text, u"false"},
    {7400, Bool, N, u"z-level", Text, u"true"},
    {7400, Bool, N, u"5151 5209", Text, u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn()))",
     u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn())) || !%1"},
    {7325, Bool, N, u"surface-trimmed", Text, u"false"},
    {6993, Real, L, u"surface-trimmed", Text,
     u"TrimToSurfOverThickness(ProtectedSurfaces(),7088,7456,7457,ToolThicknessZ(),ToolThicknessXY(),0.05,-0.3)"},
    {6997, Real, L, u"surface-trimmed", Text,
     u"OverThickness() < 0 ? max((OverThickness() + min(1.5, 0.075 * ToolCutterDiameterAdjusted())),min(1.5, 0.075 * "
     u"ToolCutterDiameterAdjusted())) : 1.0",
     u"DDV_MinDistance(%1, 0)"},
    {6999, Real, L, u"surface-trimmed", Text, u"0.5", u"DDV_MinDistanceEx(%1, 0)"},
    {7001, Real, L, u"surface-trimmed", Text, u"0.1", u"DDV_MinDistanceEx(%1, 0)"},
    {7003, Real, L, u"surface-trimmed", Text, u"0.5", u"DDV_MinDistance(%1, 0)"},
    {7007, Real, L, u"surface-trimmed", Text, u"max(1.0, (-3.0 * OverThickness()))", u"DDV_MinDistance(%1, 0)"},
    {7005, Real, L, u"surface-trimmed", Text, u"25", u"DDV_MinDistance(%1, 0)"},
    {6975, Bool, N, u"trimmable - constant-stepover - 5135 5142 5174 5216", Text, u"false"},
    {6975, Bool, N, u"5133 5135 5142 5216", Text, u"true"},
    {6975, Bool, N, u"5132", Text, u"DriveBoundaries() != ConstraintBoundaries()"},
    {6975, Bool, N, u"5189", Text, u"DriveBoundaries() != ConstraintBoundaries()"},
    {6975, Bool, N, u"5174", Text, u"PosContactOnly()"},
    {6978, Bool, N, u"boundary-trimmed - 5151", Text, u"false", u"true", u"EnableTrimToBoundaries()"},
    {6978, Bool, N, u"5151", Text, u"true"},
    {6981, Real, L, u"boundary-trimmed", Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {6984, Real, L, u"boundary-trimmed", Text, u"0.03", u"DDV_MinDistance(%1, 0)"},
    {6987, Real, L, u"boundary-trimmed", Text, u"0.01", u"DDV_MinDistanceEx(%1, 0)"},
    {6762, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {6762, Real, A, u"5142", Text, u"EvaluateA(TrimBoundaries(), 6833)"},
    {6765, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {6765, Real, A, u"5142", Text, u"EvaluateA(TrimBoundaries(), 6834)"},
    {7429, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {7429, Real, A, u"5142", Text, u"EvaluateA(TrimBoundaries(), 7427)"},
    {6770, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {6770, Real, A, u"5142", Text, u"EvaluateA(MachiningPassesIn(), 6833)"},
    {6771, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {6771, Real, A, u"5142", Text, u"EvaluateA(MachiningPassesIn(), 6834)"},
    {7428, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {7428, Real, A, u"5142", Text, u"EvaluateA(MachiningPassesIn(), 7427)"},
};

}  // namespace

std::span<const Row> TrimmingRows() { return kRows; }

}  // namespace catalogue
