// Trimming of the passes to the Z range, to the protected surfaces and to boundaries.

#include "PlanFramework/ByName.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

// Limits the rotation defaults to one full turn either way. The 5142 rows leave it out and so keep
// the validation "true", as they take their angles from the boundaries or the incoming passes.
constexpr const char16_t* kRotationRange = u"DDV_MinMaxReal(%1, -360, 360)";

// The columns are positional: id, type, quantity kind, plans, form, default, validation, enabled.
// A row that needs an enabling condition must therefore spell out the validation before it, as
// KeepExteriorOfPasses does with "true". Where the plan sets of one id overlap, the upper row
// wins, so a special case belongs above the general one or must be subtracted from it. For a plan
// without protected surfaces "surface-trimmed" is empty, and most surface trimming entries are
// then not declared at all, though numbers and other groups in the same column still count.
constexpr Row kRows[] = {
    {ParameterId::EnableTrimToZRange, Bool, N, u"trimmable - 5135 5142", Text, u"false"},
    {ParameterId::EnableTrimToZRange, Bool, N, u"5135 5142", Text, u"true"},
    {ParameterId::EnableTrimToSurfaces, Bool, N, u"surface-trimmed + 5179", Text, u"!IsNullKey(ProtectedSurfaces())"},
    {ParameterId::EnableTrimToSurfaces, Bool, N, u"linking", Text, u"false"},
    {ParameterId::EnableTrimToSurfaces, Bool, N, u"5134", Text, u"false", u"%1 == false"},
    // The name of this entry is spelled so.
    {ParameterId::TrimToSurfaceSimultanious, Bool, N, u"surface-trimmed - 5151 5209", Text, u"true"},
    {ParameterId::TrimToSurfaceSimultanious, Bool, N, u"linking + 5151 5209", Text, u"false"},
    {ParameterId::TrimToSurfacePerZLevel, Bool, N, u"surface-trimmed - z-level - 5151 5209", Text, u"false"},
    {ParameterId::TrimToSurfacePerZLevel, Bool, N, u"z-level", Text, u"true"},
    {ParameterId::TrimToSurfacePerZLevel, Bool, N, u"5151 5209", Text, u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn()))",
     u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn())) || !%1"},
    {ParameterId::SurfaceTrimKeepExterior, Bool, N, u"surface-trimmed", Text, u"false"},
    {ParameterId::OverThickness, Real, L, u"surface-trimmed", Text,
     u"TrimToSurfOverThickness(ProtectedSurfaces(),7088,7456,7457,ToolThicknessZ(),ToolThicknessXY(),0.05,-0.3)"},
    {ParameterId::DefragmentThickness, Real, L, u"surface-trimmed", Text,
     u"OverThickness() < 0 ? max((OverThickness() + min(1.5, 0.075 * ToolCutterDiameterAdjusted())),min(1.5, 0.075 * "
     u"ToolCutterDiameterAdjusted())) : 1.0",
     u"DDV_MinDistance(%1, 0)"},
    {ParameterId::TrimToSurfaceResolution, Real, L, u"surface-trimmed", Text, u"0.5", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::TrimToSurfaceTolerance, Real, L, u"surface-trimmed", Text, u"0.1", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::TrimToSurfJoinGaps, Real, L, u"surface-trimmed", Text, u"0.5", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::TrimToSurfExtension, Real, L, u"surface-trimmed", Text, u"max(1.0, (-3.0 * OverThickness()))", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::TrimToSurfFragmentAllowance, Real, L, u"surface-trimmed", Text, u"25", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::EnableTrimToBoundaries, Bool, N, u"trimmable - constant-stepover - 5135 5142 5174 5216", Text, u"false"},
    {ParameterId::EnableTrimToBoundaries, Bool, N, u"5133 5135 5142 5216", Text, u"true"},
    {ParameterId::EnableTrimToBoundaries, Bool, N, u"5132", Text, u"DriveBoundaries() != ConstraintBoundaries()"},
    {ParameterId::EnableTrimToBoundaries, Bool, N, u"5189", Text, u"DriveBoundaries() != ConstraintBoundaries()"},
    {ParameterId::EnableTrimToBoundaries, Bool, N, u"5174", Text, u"PosContactOnly()"},
    {ParameterId::KeepExteriorOfPasses, Bool, N, u"boundary-trimmed - 5151", Text, u"false", u"true", u"EnableTrimToBoundaries()"},
    {ParameterId::KeepExteriorOfPasses, Bool, N, u"5151", Text, u"true"},
    {ParameterId::TrimBoundaryThickness, Real, L, u"boundary-trimmed", Text, u"0.01", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::JoinGaps, Real, L, u"boundary-trimmed", Text, u"0.03", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ArcLinearisationTolerance, Real, L, u"boundary-trimmed", Text, u"0.01", u"DDV_MinDistanceEx(%1, 0)"},
    {ParameterId::TrimBoundaryARotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimBoundaryARotation, Real, A, u"5142", Text, ByName<u"EvaluateA(TrimBoundaries(), ToolARotation)">},
    {ParameterId::TrimBoundaryBRotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimBoundaryBRotation, Real, A, u"5142", Text, ByName<u"EvaluateA(TrimBoundaries(), ToolBRotation)">},
    {ParameterId::TrimBoundaryCRotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimBoundaryCRotation, Real, A, u"5142", Text, ByName<u"EvaluateA(TrimBoundaries(), ToolCRotation)">},
    {ParameterId::TrimPassARotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimPassARotation, Real, A, u"5142", Text, ByName<u"EvaluateA(MachiningPassesIn(), ToolARotation)">},
    {ParameterId::TrimPassBRotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimPassBRotation, Real, A, u"5142", Text, ByName<u"EvaluateA(MachiningPassesIn(), ToolBRotation)">},
    {ParameterId::TrimPassCRotation, Real, A, u"boundary-trimmed - 5142", Text, u"0.0", kRotationRange},
    {ParameterId::TrimPassCRotation, Real, A, u"5142", Text, ByName<u"EvaluateA(MachiningPassesIn(), ToolCRotation)">},
};

}  // namespace

// The span views an array with static storage, and its texts are literals, so both outlive every
// plan. The cache of plan sets relies on this, as it is keyed by the address of the text. Defaults
// refer to other entries by call: TrimToSurfExtension gives 1.5 for an OverThickness of -0.5 but
// stays at 1.0 for -0.3, where three times the thickness is only 0.9. Renaming or dropping an
// entry means searching these texts too.
std::span<const Row> TrimmingRows() { return kRows; }

}  // namespace catalogue
