/*
 * Runs the macro language's system functions and compares what they return. Most tests are table
 * rows of a result type, an expression and the expected text, passed to the shared Check(). The
 * remaining tests compile whole functions: some write to a variable of the caller, some are
 * refused when the function is checked, and some pass the check and fail only when run. Compiling,
 * checking and running are separate stages, and a test has to look at the right one to see a
 * failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MacroTestSupport.h"
#include "Runtime/Exceptions.h"

namespace {

using NativeCase = MacroCase;

// One test body serves all the tables below, so a new case needs only a new row.
class MacroNatives : public MacroCases {};

TEST_P(MacroNatives, Compute) { Check(GetParam()); }

// No function guards its domain: the root of a negative number is no number, as the logarithm's is; beyond the
// doubles real arithmetic gives infinities, and the formatters give no digits for what is not a finite number.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheDoubles, MacroNatives,
    ::testing::Values(NativeCase{"string", "RealToString(sqrt(-1.0), 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToString(sqrt(0.0 * 1.0e999), 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToString(log(-1.0), 2, false, \".\", false, false)", ""},
                      NativeCase{"real", "1.0e308 * 10.0", "inf"}, NativeCase{"real", "pow(10.0, 400.0)", "inf"},
                      NativeCase{"real", "log(0.0)", "-inf"}, NativeCase{"int", "integer(1.0e20)", "2147483647"},
                      NativeCase{"int", "integer(-1.0e20)", "-2147483648"}, NativeCase{"int", "integer(0.0 * 1.0e999)", "0"},
                      NativeCase{"real", "round(2.5, 400)", "2.5"}, NativeCase{"real", "round(2.5, -400)", "0"},
                      NativeCase{"real", "round(1.0e308, 2)", "1e+308"},
                      NativeCase{"string", "RealToString(1.0e999, 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToStringE(1.0e999, 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToStringE(-1.0e999, 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToStringE(0.0 * 1.0e999, 2, false, \".\", false, false)", ""},
                      NativeCase{"string", "RealToStringE(2.5e-320, 2, false, \".\", false, false)", "2.50E-320"},
                      NativeCase{"string", "RealToStringE(-1.5e-310, 1, false, \".\", false, false)", "-1.5E-310"}));

// Angles are in degrees, and arg gives them from 0 up to below 360, so (1, -1) is 315. round sends
// halves to the even neighbour: 0.5 gives 0 and 2.5 gives 2. 2.675 becomes 2.67 because its double
// lies just below the half, and -2 digits round to hundreds. integer cuts towards zero, while
// RoundUp goes up, also for -1.5. The smallest int has no positive counterpart and abs returns it
// unchanged. The sine, cosine and tangent are compared with a tolerance, as the conversion from
// degrees is not exact.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, MacroNatives,
    ::testing::Values(NativeCase{"int", "abs(-5)", "5"}, NativeCase{"int", "abs(-2147483647 - 1)", "-2147483648"},
                      NativeCase{"real", "fabs(-2.5)", "2.5"}, NativeCase{"real", "square(-3.0)", "9"},
                      NativeCase{"real", "cube(3.0)", "27"}, NativeCase{"real", "sqrt(0.0)", "0"},
                      NativeCase{"real", "sqrt(2.25)", "1.5"}, NativeCase{"real", "log(1.0)", "0"}, NativeCase{"real", "log10(1000.0)", "3"},
                      NativeCase{"real", "floor(-1.5)", "-2"}, NativeCase{"real", "ceil(-1.5)", "-1"}, NativeCase{"real", "RoundUp(-1.5)", "-1"},
                      NativeCase{"real", "RoundUp(1.2)", "2"}, NativeCase{"real", "pow(2.0, 10.0)", "1024"},
                      NativeCase{"real", "round(2.675, 2)", "2.6699999999999999"}, NativeCase{"real", "round(-0.6, 0)", "-1"},
                      NativeCase{"real", "round(0.5, 0)", "0"}, NativeCase{"real", "round(2.5, 0)", "2"}, NativeCase{"real", "round(-2.5, 0)", "-2"},
                      NativeCase{"real", "round(0.7, 0)", "1"}, NativeCase{"real", "round(0.0007, 3)", "0.001"},
                      NativeCase{"real", "round(0.4, 0)", "0"}, NativeCase{"real", "round(1234.5, -2)", "1200"},
                      NativeCase{"real", "radians(3.141592653589793)", "180"}, NativeCase{"real", "arg(0.0, 0.0)", "0"},
                      NativeCase{"real", "arg(0.0, 1.0)", "90"}, NativeCase{"real", "arg(1.0, -1.0)", "315"},
                      NativeCase{"real", "arg(-1.0, 0.0)", "180"}, NativeCase{"real", "arg(0.0, -1.0)", "270"},
                      NativeCase{"int", "integer(-2.7)", "-2"}, NativeCase{"int", "integer(2.999)", "2"},
                      NativeCase{"real", "atan(1.0)", "45"}, NativeCase{"real", "acos(-1.0)", "180"},
                      NativeCase{"real", "asin(1.0)", "90"}, NativeCase{"bool", "fabs(sin(30.0) - 0.5) < 1.0e-15", "1"},
                      NativeCase{"bool", "fabs(cos(60.0) - 0.5) < 1.0e-15", "1"}, NativeCase{"bool", "fabs(tan(45.0) - 1.0) < 1.0e-15", "1"}));

// Splitting keeps empty pieces except one after a final separator, but an empty string still gives
// one piece. In IntToStringEx the sign counts towards the width, and a negative width pads with
// blanks on the right. RealToString takes 2.5 to 3, unlike round. Its flags add a plus sign, drop
// trailing zeros and keep the separator. RealToStringE rounds after choosing the exponent, hence
// 10.00E+000. Left, Right and Mid clamp their ranges instead of failing. Replace works from the
// left, so "aaa" gives "ba". Each backslash of a tested path is written four times, once escaped
// for C++ and once for the macro.
INSTANTIATE_TEST_SUITE_P(
    Strings, MacroNatives,
    ::testing::Values(NativeCase{"stringList", "SplitString(\"a;b;;c;\", \";\")", "a,b,,c"},
                      NativeCase{"int", "size(SplitString(\"\", \",\"))", "1"}, NativeCase{"stringList", "SplitString(\",a\", \",\")", ",a"},
                      NativeCase{"stringList", "SplitString(\"abc\", \",\")", "abc"}, NativeCase{"stringList", "SplitString(\"a--b\", \"--\")", "a,b"},
                      NativeCase{"int", "StringLength(\"\")", "0"}, NativeCase{"int", "StringLength(\"h\xC3\xA9\")", "2"},
                      NativeCase{"string", "IntToString(-42)", "-42"}, NativeCase{"string", "IntToStringEx(7, 3)", "007"},
                      NativeCase{"string", "IntToStringEx(1234, 2)", "1234"}, NativeCase{"string", "IntToStringEx(-5, 3)", "-05"},
                      NativeCase{"string", "IntToStringEx(5, -3)", "5  "},
                      NativeCase{"string", "RealToString(2.5, 0, false, \".\", false, false)", "3"},
                      NativeCase{"string", "RealToString(2.5, 2, false, \",\", false, false)", "2,50"},
                      NativeCase{"string", "RealToString(12.3456, 2, false, \".\", false, false)", "12.35"},
                      NativeCase{"string", "RealToString(5.0, 2, false, \".\", true, false)", "5"},
                      NativeCase{"string", "RealToString(5.0, 2, false, \".\", true, true)", "5."},
                      NativeCase{"string", "RealToString(5.0, 0, false, \".\", false, false)", "5"},
                      NativeCase{"string", "RealToString(5.0, 0, false, \".\", false, true)", "5."},
                      NativeCase{"string", "RealToString(100.0, 0, false, \".\", true, false)", "100"},
                      NativeCase{"string", "RealToString(-0.001, 2, false, \".\", false, false)", "-0.00"},
                      NativeCase{"string", "RealToString(-0.001, 2, false, \".\", true, false)", "0"},
                      NativeCase{"string", "RealToString(0.006, 2, false, \".\", false, false)", "0.01"},
                      NativeCase{"string", "RealToString(0.0004, 2, false, \".\", false, false)", "0.00"},
                      NativeCase{"string", "RealToString(3.0, 1, true, \".\", false, false)", "+3.0"},
                      NativeCase{"string", "RealToString(-12.5, 1, true, \".\", false, false)", "-12.5"},
                      NativeCase{"string", "RealToString(9.999, 2, false, \".\", false, false)", "10.00"},
                      NativeCase{"string", "RealToStringE(1234.5, 2, false, \".\", false, false)", "1.23E+003"},
                      NativeCase{"string", "RealToStringE(0.00125, 3, false, \".\", false, false)", "1.250E-003"},
                      NativeCase{"string", "RealToStringE(9.999, 2, false, \".\", false, false)", "10.00E+000"},
                      NativeCase{"string", "RealToStringE(0.0, 2, false, \".\", false, false)", "0.00E+000"},
                      NativeCase{"string", "DistanceToString(25.4, 4, false, \".\", false, false)", "25.4000"},
                      NativeCase{"string", "ToUpper(\"\xC3\xA9" "1a\")", "\xC3\xA9" "1A"}, NativeCase{"string", "ToLower(\"AbC\")", "abc"},
                      NativeCase{"string", "Left(\"abc\", 5)", "abc"}, NativeCase{"string", "Left(\"abc\", -1)", ""},
                      NativeCase{"string", "Left(\"abc\", 2)", "ab"}, NativeCase{"string", "Right(\"abc\", -1)", ""},
                      NativeCase{"string", "Right(\"abc\", 2)", "bc"}, NativeCase{"string", "Mid(\"abcdef\", 4, 10)", "ef"},
                      NativeCase{"string", "Mid(\"abc\", 7, 1)", ""}, NativeCase{"string", "Mid(\"abcdef\", -1, 2)", "ab"},
                      NativeCase{"int", "Find(\"abcabc\", \"c\", 3)", "5"}, NativeCase{"int", "Find(\"abc\", \"\", 1)", "1"},
                      NativeCase{"int", "Find(\"abc\", \"x\", 0)", "-1"}, NativeCase{"int", "Find(\"abc\", \"a\", 4)", "-1"},
                      NativeCase{"string", "Replace(\"aaa\", \"aa\", \"b\")", "ba"}, NativeCase{"string", "Replace(\"abc\", \"\", \"x\")", "abc"},
                      NativeCase{"string", "Replace(\"a.b.c\", \".\", \"\")", "abc"},
                      NativeCase{"string", "StripTrailingSlash(\"C:\\\\dir\\\\\\\\\")", "C:\\dir"},
                      NativeCase{"string", "StripTrailingSlash(\"a/\")", "a/"}, NativeCase{"string", "StripTrailingSlash(\"\\\\\\\\\")", ""}));

// union keeps duplicates in unsorted lists, and a single value serves as a list of one, with an
// int turned into a real where the other side is real. size counts a point as one element, not
// three. min and max give a real as soon as one argument is real. inch multiplies by 25.4, for
// lists element by element; the long digits are that double written out in full. Positions count
// from 0, so position 1 is the second element.
INSTANTIATE_TEST_SUITE_P(
    Lists, MacroNatives,
    ::testing::Values(NativeCase{"intList", "union([i: 1, 2], [i: 2, 3])", "1,2,2,3"},
                      NativeCase{"intList", "intersection([i: 1, 2], [i: 2, 3])", "2"},
                      NativeCase{"intList", "minus([i: 1, 2], [i: 2, 3])", "1"},
                      NativeCase{"stringList", "union([s: \"a\"], [s: \"b\"])", "a,b"},
                      NativeCase{"realList", "union([r: 1.5], 2)", "1.5,2"},
                      NativeCase{"int", "size([i: ])", "0"}, NativeCase{"int", "size(MakePoint(1, 2, 3))", "1"},
                      NativeCase{"bool", "empty(5)", "0"}, NativeCase{"bool", "empty([s: ])", "1"},
                      NativeCase{"int", "min(2, 3)", "2"}, NativeCase{"real", "max(2.5, 1.5)", "2.5"}, NativeCase{"real", "min(2.5, 1)", "1"},
                      NativeCase{"realList", "inch([i: 1, 2])", "25.399999999999999,50.799999999999997"},
                      NativeCase{"real", "inch(1.0)", "25.399999999999999"},
                      NativeCase{"string", "GetSinglet([s: \"x\", \"y\"], 1)", "y"},
                      NativeCase{"point", "GetSinglet([p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)], 1)", "(4 5 6)"},
                      NativeCase{"point", "MakePoint(1, 2.5, -3)", "(1 2.5 -3)"}));

TEST_F(MacroTest, ListFunctionsWriteTheCallersVariable) {
  // SetSinglet and clear return nothing of use here; their effect is seen in the local variable
  // passed to them. In g the list is also printed while empty.
  ASSERT_TRUE(Compile("intList f() { intList l; l = [i: 1, 2, 3]; SetSinglet(l, 1, 9); return l; }"
                      "int g() { stringList l; l = [s: \"a\"]; clear(l); print(l); return size(l); }"
                      "pointList h() { pointList l; l = [p: MakePoint(0, 0, 0), MakePoint(1, 1, 1)]; SetSinglet(l, 1, MakePoint(7, 8, 9)); return l; }"))
      << Log();
  EXPECT_EQ(Render(Call("f", CMacroType::Int)), "1,9,3");
  EXPECT_EQ(Render(Call("g", CMacroType::Int)), "0");
  // The position counts whole points: 1 replaces the second point with all three of its
  // coordinates.
  EXPECT_EQ(Render(Call("h", CMacroType::Point)), "(0 0 0),(7 8 9)");
}

// A complete macro source whose function must be called f, as the test looks it up by that name.
struct RefusedCall {
  const char* source;
};

void PrintTo(const RefusedCall& c, std::ostream* out) { *out << c.source; }

class MacroListMatchers : public MacroTest, public ::testing::WithParamInterface<RefusedCall> {};

// A call that no form of the function accepts does not fail the compilation. It only leaves the
// function unchecked, so that flag is what must be tested.
TEST_P(MacroListMatchers, RefuseCallsTheOperationDoesNotServe) {
  ASSERT_TRUE(Compile(GetParam().source)) << Log();
  EXPECT_FALSE(environment_->FindFunctionByName(u"f").function->IsChecked());
}

// The reasons differ from row to row: a constant list cannot be cleared, and an int variable is no
// list to clear. min does not serve strings, SetSinglet has no value to assign, and a string does
// not fit into an int list. GetSinglet wants a real list, although size and union accept a single
// value. print takes one argument here, and union needs lists of matching kinds.
INSTANTIATE_TEST_SUITE_P(
    Lists, MacroListMatchers,
    ::testing::Values(RefusedCall{"void f(const intList l) { clear(l); }"}, RefusedCall{"void f() { int x; clear(x); }"},
                      RefusedCall{"void f() { string a; a = min(\"a\", \"b\"); }"},
                      RefusedCall{"void f() { intList l; int x; x = SetSinglet(l, 0, 1); }"},
                      RefusedCall{"void f() { intList l; SetSinglet(l, 0, \"s\"); }"},
                      RefusedCall{"void f() { int x; x = GetSinglet(5, 0); }"}, RefusedCall{"void f() { print(1, 2); }"},
                      RefusedCall{"void f() { intList l; l = union([i: 1], [s: \"a\"]); }"}));

// A single statement without its semicolon, which the test adds. It can use the variables l, p and
// x of the surrounding function.
struct FailingCall {
  const char* expression;
};

void PrintTo(const FailingCall& c, std::ostream* out) { *out << c.expression; }

class MacroNativeErrors : public MacroTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(MacroNativeErrors, RaiseWithoutPosition) {
  // The list l has three elements, p has one point, and x is declared but never given a value. The
  // rows below depend on just these contents.
  ASSERT_TRUE(Compile(std::string("void f() { intList l; l = [i: 1, 2, 3]; pointList p; p = [p: MakePoint(1, 2, 3)]; int x; ") +
                      GetParam().expression + "; }"))
      << Log();
  // The call must pass the check first. Otherwise an error below might come from an unchecked
  // function and not from running the system function.
  ASSERT_TRUE(environment_->FindFunctionByName(u"f").function->IsChecked()) << Log();
  try {
    Call("f", CMacroType::Void);
    ADD_FAILURE() << "no run-time error";
  } catch (const CMacroRuntimeException& error) {
    EXPECT_EQ(error.Line(), 0);
  }
  // The arguments were on the value stack when the error was thrown. They must be gone afterwards,
  // or the next call would start on top of leftovers.
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
}

// The valid positions in l are 0 to 2, so 3 and -1 both miss. p holds one point, so position 1 is
// already outside, although there are three coordinates. The other rows read x, which is an error
// whether it is a direct argument or sits inside a nested call.
INSTANTIATE_TEST_SUITE_P(
    Lists, MacroNativeErrors,
    ::testing::Values(FailingCall{"x = GetSinglet(l, 3)"}, FailingCall{"x = GetSinglet(l, -1)"},
                      FailingCall{"x = GetSinglet(l, x)"}, FailingCall{"SetSinglet(l, 3, 1)"},
                      FailingCall{"p = [p: GetSinglet(p, 1)]"}, FailingCall{"SetSinglet(p, 1, MakePoint(0, 0, 0))"},
                      FailingCall{"x = abs(x)"}, FailingCall{"x = StringLength(Left(\"a\", x))"}));

TEST_F(MacroTest, DistanceToStringWritesTheProgramsUnit) {
  // With this unit the length is divided by 25.4, so 25.4 is written as 1.0000. The Strings table
  // has the same call under the default unit, where it stays 25.4000.
  units_ = 1;
  EXPECT_EQ(Render(Eval("string", "DistanceToString(25.4, 4, false, \".\", false, false)")), "1.0000");
}

}  // namespace
