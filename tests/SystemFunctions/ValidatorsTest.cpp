/*
 * Checks the validators that accept or refuse a parameter value and give the reason for a refusal.
 * A validator answers with a bool and hands its message to DDV_Fail, a macro function supplied by
 * the text compiled with the case. The cases give the expression, the expected answer, the text
 * expected in the log and that extra macro text. The last test calls a validator directly with
 * lists that do not hold exactly one value.
 */
#include "SystemFunctionTestSupport.h"


namespace {

// Sends the validator's message to the log, which is where the cases look for it.
constexpr const char* kLoggingFail = "void DDV_Fail(const string& strError) { int msgError = 3; LogFile(msgError, strError); }";

class ValidatorCases : public SystemFunctionCases {};

TEST_P(ValidatorCases, Accept) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Numbers, ValidatorCases,
    ::testing::Values(
        SystemFunctionCase{"bool", "DDV_MinInt(3, 3)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinInt(2, 3)", "0", "Please enter a number greater than or equal to 3", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxInt(4, 3)", "0", "Please enter a number less than or equal to 3", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinIntEx(3, 3)", "0", "Please enter a number greater than 3", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxIntEx(3, 3)", "0", "Please enter a number less than 3", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxIntEx(2, 3)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinMaxInt(5, 1, 4)", "0", "Please enter a number between 1 and 4.", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinMaxInt(4, 1, 4)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinReal(0.99999999999, 1.0)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinReal(0.9999, 1.0)", "0", "greater than or equal to 1", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxReal(2.000000000001, 2.0)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinRealEx(1.0, 1.0)", "0", "Please enter a number greater than 1", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxRealEx(0.5, 0.25)", "0", "Please enter a number less than 0.25", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinMaxReal(-0.5, -1.0, 1.0)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinMaxReal(1.5, -1.0, 1.0)", "0", "between -1 and 1.", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinDistance(1.0, 2.0)", "0", "greater than or equal to 2", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MaxDistanceEx(3.0, 3.0)", "0", "less than 3", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_MinMaxDistance(0.0, 0.5, 1.5)", "0", "between 0.5 and 1.5.", kLoggingFail},
        // Without a DDV_Fail the answer is the same and nothing is reported.
        SystemFunctionCase{"bool", "DDV_MinIntEx(1, 1)", "0"}));

// A holder is a flat list of diameter and Z pairs, so three numbers are refused. The first Z must
// be 0 and later ones may not fall, as 5 to 4 does. A diameter of 0 is accepted in the first pair
// but refused in the second. For DDV_XYThickness, a thickness of -3 is refused with the flag true
// and accepted with it false, all other arguments being equal.
INSTANTIATE_TEST_SUITE_P(
    ToolHolders, ValidatorCases,
    ::testing::Values(
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 10.0, 0.0, 20.0, 5.0])", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 0.0, 0.0, 20.0, 5.0])", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 10.0, 0.0, 20.0])", "0",
                           "Please enter a series of d, z values to define the tool holder", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 10.0, 1.0])", "0",
                           "The first point on the tool holder must have a Z value of 0.", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 10.0, 0.0, 0.0, 5.0])", "0",
                           "Please make sure that all tool holder diameters are greater than 0", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_ToolHolderDefinition([r: 10.0, 0.0, 20.0, 5.0, 30.0, 4.0])", "0",
                           "Please ensure that the tool holder Z values never decrease", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_XYThickness(0.0, true, 10.0, 0.0, 6.0, 0.0)", "0",
                           "Radius of flat area of tool is negative", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_XYThickness(-3.0, true, 10.0, 0.0, 2.0, 0.0)", "0",
                           "Negative thickness larger than cutter radius", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_XYThickness(-3.0, false, 10.0, 0.0, 2.0, 0.0)", "1", "", kLoggingFail},
        SystemFunctionCase{"bool", "DDV_XYThickness(-1.0, true, 10.0, 0.5, 2.0, 0.0)", "1", "", kLoggingFail}));

TEST_F(SystemFunctionTest, ThreeDiametersAtOneHeightAreReportedOnce) {
  // Z 5 carries the diameters 20, 30 and 40, one more than the two allowed at a height.
  Check({"bool", "DDV_ToolHolderDefinition([r: 10.0, 0.0, 20.0, 5.0, 30.0, 5.0, 40.0, 5.0])", "0",
         "No more than two diameters are allowed for a single Z height.", kLoggingFail});
  // Check has already found the message, so a single line in the log shows that it was not
  // reported again.
  EXPECT_EQ(log_.lines().size(), 1u) << Log();
}

TEST_F(SystemFunctionTest, ValidatorArgumentsMustBeSinglets) {
  CMacroList empty(CMacroType::Int, false), one(CMacroType::Int, false), two(CMacroType::Int, false);
  one.AddInt(1);
  two.AddInt(1);
  two.AddInt(2);
  // Each call spoils one argument and keeps the other valid: first an empty value, then a limit
  // holding two numbers.
  ExpectCallRefused(u"DDV_MinInt", CMacroType::Bool, {&empty, &one});
  ExpectCallRefused(u"DDV_MinInt", CMacroType::Bool, {&one, &two});
}

}  // namespace
