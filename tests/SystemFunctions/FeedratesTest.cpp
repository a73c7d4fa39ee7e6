/*
 * Checks the factors by which macros scale the feed rate at corners and on arcs, as a table of
 * expressions and their rendered results. The helper macros corner and arc fix the cutter radius
 * and clearance, so that the cases vary just the type, the geometry and the side. Results that are
 * not exact decimals are compared inside the macro, which then returns a bool.
 */
#include "SystemFunctionTestSupport.h"

namespace {

class FeedrateCases : public SystemFunctionCases {};

TEST_P(FeedrateCases, Compute) { Check(GetParam()); }

// Corners at (10, 0) of moves from the origin; the cutter radius is 2 and the clearance scale 0.5.
constexpr const char* kCorner =
    "real corner(int t, real x, real y, bool toggle) { return GetVarFeedrateLinear(t, 2.0, MakePoint(0.0, 0.0, 0.0), "
    "MakePoint(10.0, 0.0, 0.0), MakePoint(x, y, 0.0), toggle, 0.5); } "
    "real arc(int t, real r, bool cw, bool toggle) { return GetVarFeedrateArc(t, 2.0, MakePoint(0.0, 0.0, 0.0), "
    "MakePoint(5.0, 0.0, 0.0), MakePoint(10.0, 0.0, 0.0), r, cw, toggle, 0.5); } ";

// On the inside the factor is r / (r + 1), where 1 is the cutter radius 2 times the scale 0.5: an
// arc of radius 8 gives 8 / 9. The arc counts as inside when cw and toggle are equal. On the
// outside type 5173 stays at 1, while type 5148 gives r / (r - 2), so 8 / 6, and the limit 1000
// once the radius is smaller than the cutter's. Moves whose start and end coincide in XY give -1,
// whatever their Z.
INSTANTIATE_TEST_SUITE_P(
    Factors, FeedrateCases,
    ::testing::Values(
        SystemFunctionCase{"real", "GetVarFeedrateLinear(1, 2.0, MakePoint(1.0, 1.0, 0.0), MakePoint(1.0, 1.0, 5.0), MakePoint(3.0, 1.0, 0.0), false, 1.0)",
                           "-1"},
        SystemFunctionCase{"real", "corner(5173, 20.0, 0.0, false)", "1", "", kCorner},
        // A left turn of 45 degrees onto (20, 10): the bend's radius is |sqrt(300 / 4 + 100 / 2) / sin 45| = sqrt(250).
        SystemFunctionCase{"bool", "fabs(corner(5173, 20.0, 10.0, false) - sqrt(250.0) / (sqrt(250.0) + 1.0)) < 1.0e-12", "1", "", kCorner},
        SystemFunctionCase{"real", "corner(5173, 20.0, 10.0, true)", "1", "", kCorner},
        SystemFunctionCase{"bool", "fabs(corner(5148, 20.0, 10.0, true) - sqrt(250.0) / (sqrt(250.0) - 2.0)) < 1.0e-12", "1", "", kCorner},
        // Right-angled and sharper corners: a stop inside, no limit outside.
        SystemFunctionCase{"real", "corner(5173, 10.0, 10.0, false)", "0", "", kCorner},
        SystemFunctionCase{"real", "corner(5173, 10.0, 10.0, true)", "1000", "", kCorner},
        SystemFunctionCase{"real", "corner(5173, 0.0, 1.0, false)", "0", "", kCorner},
        SystemFunctionCase{"real", "arc(5173, 8.0, true, true)", "0.88888888888888884", "", kCorner},
        SystemFunctionCase{"real", "arc(5173, 8.0, false, false)", "0.88888888888888884", "", kCorner},
        SystemFunctionCase{"real", "arc(5173, 8.0, true, false)", "1", "", kCorner},
        SystemFunctionCase{"real", "arc(5148, 8.0, true, false)", "1.3333333333333333", "", kCorner},
        SystemFunctionCase{"real", "arc(5148, 1.0, true, false)", "1000", "", kCorner},
        SystemFunctionCase{"real", "GetVarFeedrateArc(1, 2.0, MakePoint(1.0, 1.0, 0.0), MakePoint(9.0, 9.0, 9.0), MakePoint(1.0, 1.0, 3.0), 5.0, true, true, 1.0)",
                           "-1"}));

}  // namespace
