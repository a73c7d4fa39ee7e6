/*
 * Drives the axis-angle conversion and string-packing functions from compiled macro text and
 * compares what they answer with expected text. The parameterised cases each go through the shared
 * Check, with small macro wrappers turning three out-parameters into one list that can be
 * compared. The closing test calls a conversion directly, on a variable that already holds a
 * value.
 */
#include "SystemFunctionTestSupport.h"

namespace {

class AxisPairCases : public SystemFunctionCases {};

TEST_P(AxisPairCases, Compute) { Check(GetParam()); }

// Calls a conversion and gives its three out-parameters, rounded to 9 decimals, as a list.
const std::string kConvertText = std::string(kRound9) +
    "realList aba(real a, real b, real c, bool g) { real p; real q; real r; ppABCtoABA(a, b, c, g, p, q, r); return [r: round9(p), round9(q), round9(r)]; } "
    "realList cac(real a, real b, real c, bool g) { real p; real q; real r; ppABCtoCAC(a, b, c, g, p, q, r); return [r: round9(p), round9(q), round9(r)]; } "
    "realList bcb(real a, real b, real c, bool g) { real p; real q; real r; ppABCtoBCB(a, b, c, g, p, q, r); return [r: round9(p), round9(q), round9(r)]; } ";

// Each case turns about one axis at most, so the expected place of the angle can be read off: 45
// given as C comes first in CAC, while 20 given as A comes in the middle. A middle angle of 180 is
// answered as -180.
INSTANTIATE_TEST_SUITE_P(
    Conversions, AxisPairCases,
    ::testing::Values(
        SystemFunctionCase{"realList", "aba(0.0, 0.0, 0.0, true)", "0,0,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "aba(0.0, 0.0, 0.0, false)", "0,0,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "aba(90.0, 0.0, 0.0, true)", "90,0,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "aba(0.0, 180.0, 0.0, true)", "0,-180,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "aba(0.0, 30.0, 0.0, true)", "0,30,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "cac(0.0, 0.0, 45.0, false)", "45,0,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "cac(20.0, 0.0, 0.0, true)", "0,20,0", "", kConvertText.c_str()},
        SystemFunctionCase{"realList", "bcb(0.0, 0.0, 30.0, true)", "0,30,0", "", kConvertText.c_str()}));

// Four characters fill one word, lowest byte first: "abc" is 97 + 98 * 256 + 99 * 65536 = 6513249,
// and the fifth character of "abcde" starts a second word, 101.
INSTANTIATE_TEST_SUITE_P(
    Packing, AxisPairCases,
    ::testing::Values(SystemFunctionCase{"string", "ppPackCLDString(\"abc\")", "6513249"},
                      SystemFunctionCase{"string", "ppPackCLDString(\"\")", ""},
                      SystemFunctionCase{"string", "ppPackCLDString(\"abcde\")", "1684234849 101"},
                      // High bytes stay positive words.
                      SystemFunctionCase{"string", "ppPackCLDString(\"\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\")", "4294967295"}));

// Presetting p to 5.0 shows that the call replaces the value: had it been appended to, the list
// would hold more than three numbers.
TEST_F(SystemFunctionTest, AxisPairOutParametersHoldOneValue) {
  ASSERT_TRUE(Compile("realList f() { real p; real q; real r; p = 5.0; ppABCtoBAB(0.0, 0.0, 0.0, true, p, q, r); return [r: p, q, r]; }"));
  EXPECT_EQ(Render(Call("f", CMacroType::Real)), "0,0,0");
}

}  // namespace
