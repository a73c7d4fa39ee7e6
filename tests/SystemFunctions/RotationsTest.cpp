/*
 * Checks the macro functions that convert between rotation angles, tool axes and work planes, and
 * those that put rotations and drilling cycles into words. Most checks are an expression with its
 * expected text, run through Check. Computed angles go through r9 or r9p first, because
 * floating-point noise would otherwise show in the text. The last two tests pass lists of the
 * wrong length and expect the run-time error.
 */
#include "SystemFunctionTestSupport.h"

namespace {

class RotationCases : public SystemFunctionCases {};

TEST_P(RotationCases, Compute) { Check(GetParam()); }

// Results are rounded to 9 decimals (then "-0" shown as "0") so that the cases read as the angles they mean.
const std::string kRoundingText = std::string(kRound9) +
    "realList r9(realList v) { realList out; for (real x in v) out += round9(x); return out; } "
    "realList r9p(point p) { return r9([r: GetXPosition(p), GetYPosition(p), GetZPosition(p)]); } ";

// The last two cases show the angles at work. A turn of 30 in A goes to a tool axis and back
// unchanged, and axes whose X points along Y and whose Y points along -X read as 90 in C.
// kRoundingText has static storage, so the pointers from c_str() stay good for the whole run.
INSTANTIATE_TEST_SUITE_P(
    ToolAxes, RotationCases,
    ::testing::Values(
        SystemFunctionCase{"point", "ABCToToolAxis(0.0, 0.0, 0.0)", "(0 0 1)"},
        SystemFunctionCase{"pointList", "ABCToAxes(0.0, 0.0, 0.0)", "(1 0 0),(0 1 0),(0 0 1)"},
        SystemFunctionCase{"realList", "r9(ToolAxisToABC(MakePoint(0.0, 0.0, 1.0)))", "0,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(AxesToABC(MakePoint(1.0, 0.0, 0.0), MakePoint(0.0, 1.0, 0.0), MakePoint(0.0, 0.0, 1.0)))",
                           "0,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(ToolAxisToABC(ABCToToolAxis(30.0, 0.0, 0.0)))", "30,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(AxesToABC(MakePoint(0.0, 1.0, 0.0), MakePoint(-1.0, 0.0, 0.0), MakePoint(0.0, 0.0, 1.0)))",
                           "0,0,90", "", kRoundingText.c_str()}));

// A work plane takes five reals, the fifth being the angle in degrees; an empty list means no
// turn. The result has unit length: (0, 0, 5) gives (0 0 1). The last argument of rTransformVecEx
// acts as a repeat count: with a 90 degree plane, 0 leaves (1, 0, 0) alone and 2 turns it to (-1,
// 0, 0). In the last case the plane's 90 adds to the given 10 in C, making 100.
INSTANTIATE_TEST_SUITE_P(
    WorkPlanes, RotationCases,
    ::testing::Values(
        SystemFunctionCase{"point", "rTransformVec(MakePoint(0.0, 0.0, 5.0), [r: ])", "(0 0 1)"},
        SystemFunctionCase{"point", "rTransformVec(MakePoint(0.6, 0.8, 0.0), [r: ])", "(0.59999999999999998 0.80000000000000004 0)"},
        SystemFunctionCase{"realList", "r9p(rTransformVec(MakePoint(1.0, 0.0, 0.0), [r: 0.0, 0.0, 0.0, 1.0, 90.0]))", "0,1,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"point", "rTransformVecEx(MakePoint(1.0, 0.0, 0.0), [r: 0.0, 0.0, 0.0, 1.0, 90.0], 0)", "(1 0 0)"},
        SystemFunctionCase{"realList", "r9p(rTransformVecEx(MakePoint(1.0, 0.0, 0.0), [r: 0.0, 0.0, 0.0, 1.0, 90.0], 2))", "-1,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(rTransformABC(0.0, 0.0, 0.0, [r: ], 1))", "0,0,0", "", kRoundingText.c_str()},
        // No rotation in, no rotation out: the turn of the work plane alone is not reported.
        SystemFunctionCase{"realList", "r9(rTransformABC(0.0, 0.0, 0.0, [r: 0.0, 0.0, 0.0, 1.0, 90.0], 1))", "0,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(rTransformABC(0.0, 0.0, 10.0, [r: 0.0, 0.0, 0.0, 1.0, 90.0], 1))", "0,0,100", "", kRoundingText.c_str()}));

// With the flag false the angles pass through unchanged. In the labels, the last argument adds a
// leading space and square brackets, the decimal symbol is the one passed in (15.5 becomes
// "A15,5"), and whole numbers carry no decimals. Three zero angles give an empty label, even when
// brackets are asked for.
INSTANTIATE_TEST_SUITE_P(
    DisplayAngles, RotationCases,
    ::testing::Values(
        SystemFunctionCase{"realList", "GetABCRotation(10.0, 20.0, 30.0, false)", "10,20,30"},
        SystemFunctionCase{"realList", "GetDisplayRotation(10.0, 20.0, 30.0, false, \"BA\")", "10,20,30"},
        SystemFunctionCase{"realList", "r9(GetABCRotation(90.0, 0.0, 0.0, true))", "90,0,0", "", kRoundingText.c_str()},
        SystemFunctionCase{"realList", "r9(GetDisplayRotation(0.0, 0.0, 90.0, true, \"ab\"))", "0,0,90", "", kRoundingText.c_str()},
        SystemFunctionCase{"string", "ABCRotationLabel(15.0, 0.0, 90.0, false, \"\", 2, \".\", true)", " [A15 B0 C90]"},
        SystemFunctionCase{"string", "ABCRotationLabel(15.5, 0.0, 90.0, false, \"\", 2, \",\", false)", "A15,5 B0 C90"},
        SystemFunctionCase{"string", "ABCRotationLabel(0.0, 0.0, 0.0, true, \"BA\", 2, \".\", true)", ""},
        SystemFunctionCase{"string", "ABCRotationLabel(0.0, 0.0, 90.0, true, \"\", 3, \".\", true)", " [C90 B0 A0]"}));

// Numbers outside the table, such as 8 and -1, fall back to the name for 0. The trailing space is
// part of each name.
INSTANTIATE_TEST_SUITE_P(
    DrillingCycles, RotationCases,
    ::testing::Values(SystemFunctionCase{"string", "DrillingCycleName(0)", "Spot Drilling Cycle "},
                      SystemFunctionCase{"string", "DrillingCycleName(2)", "Deep Drilling Cycle (chip breaker) "},
                      SystemFunctionCase{"string", "DrillingCycleName(7)", "Boring Cycle (spindle orientate) "},
                      SystemFunctionCase{"string", "DrillingCycleName(8)", "Spot Drilling Cycle "},
                      SystemFunctionCase{"string", "DrillingCycleName(-1)", "Spot Drilling Cycle "}));

TEST_F(SystemFunctionTest, WorkPlaneListsComeInGroupsOfFive) {
  // Seven reals make one whole group and two left over. The macro passes its compile check, so the
  // refusal comes at run time.
  ExpectRuntimeError("point f() { return rTransformVec(MakePoint(1.0, 0.0, 0.0), [r: 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0]); }");
}

TEST_F(SystemFunctionTest, RotationPointsMustHoldOnePoint) {
  CMacroList none(CMacroType::Point, false), two(CMacroType::Point, false);
  two.AddPoint(0, 0, 1);
  two.AddPoint(0, 1, 0);
  ExpectCallRefused(u"ToolAxisToABC", CMacroType::Real, {&none});
  ExpectCallRefused(u"ToolAxisToABC", CMacroType::Real, {&two});
}

}  // namespace
