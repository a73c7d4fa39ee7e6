/*
 * Feeds one-line macro sources to the compiler and compares the type checker's verdict and log
 * text with a table. Parsing and checking give separate results: Compile has to return true even
 * for sources that fail their check, and the verdict is then read from the compiled function f
 * through IsChecked. The fixture gathers the log, so a row states both whether the source is
 * accepted and the exact words that go with it. Two further tests cover a second check of the same
 * function and the check of global declarations within one Compile call.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"

namespace {

// The source must define a function named f, since that is the one looked up; helpers such as set
// or read may stand before it. The verdict and the log are independent: a lossy conversion passes
// with a warning, and a bare return in an int function fails with an empty log.
struct CheckCase {
  const char* source;
  bool passes;
  const char* log;
};

// GoogleTest finds this by argument-dependent lookup and prints the macro source for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.source; }

class MacroTypeCheck : public MacroTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(MacroTypeCheck, MessagesAndVerdict) {
  const auto& c = GetParam();
  // A false result here means the text did not parse; a type error leaves it true and shows up in
  // IsChecked below.
  ASSERT_TRUE(Compile(c.source)) << Log();
  const auto handle = environment_->FindFunctionByName(u"f");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle.function->IsChecked(), c.passes);
  // The whole log is compared, so the number of messages, their order and the closing newlines
  // count too. The undeclared y, for instance, has to be reported exactly twice.
  EXPECT_EQ(Log(), c.log);
}

#define AT "MacroStringScanner(1): "
// Operand order matters: p * 2 passes, but 2.0 * p tries to turn the point into a real and fails,
// and 1 + true passes while true + 1 is no valid addition. Int and real mix freely in arithmetic;
// the warning comes when a real has to become an int, and it does not fail the check. A list
// literal never fits a singlet, even with one element, and cannot be assigned to a set, although
// += merges it into one. Literals and const variables are refused for a non-const reference
// parameter.
INSTANTIATE_TEST_SUITE_P(
    Rules, MacroTypeCheck,
    ::testing::Values(
        CheckCase{"real f() { return 1 + 2.5; }", true, ""},
        CheckCase{"real f() { return 2.5 + 1; }", true, ""},
        CheckCase{"string f() { return \"a\" + 1; }", false, AT "error: cannot convert from constant singlet int to constant singlet string\n"},
        CheckCase{"bool f() { return true + 1; }", false, AT "error: invalid type for binary operation\n"},
        CheckCase{"int f() { return 1 + true; }", true, ""},
        CheckCase{"int f() { return 5 % 2.0; }", false, AT "error: invalid type for binary operation\n"},
        CheckCase{"int f() { return 5 % 2; }", true, ""},
        CheckCase{"string f() { return \"a\" - \"b\"; }", false, AT "error: invalid type for binary operation\n"},
        CheckCase{"point f(point p) { return p * 2; }", true, ""},
        CheckCase{"point f(point p) { return 2.0 * p; }", false, AT "error: cannot convert from singlet point to constant singlet real\n"},
        CheckCase{"point f(point p) { return p + p; }", false, AT "error: cannot convert from singlet point to singlet real\n"},
        CheckCase{"void f() { int x; x = 2.7; }", true, AT "warning: Conversion from real to int. Possible loss of data.\n"},
        CheckCase{"void f() { int x; x = [i: 1]; }", false, AT "error: cannot convert from constant int to singlet int\n"},
        CheckCase{"void f() { intSet s; s = [i: 1]; }", false, AT "error: cannot convert from constant int to sorted int\n"},
        CheckCase{"void f() { intSet s; s += [i: 3, 1, 3]; }", true, ""},
        CheckCase{"realList f() { return [r: 1, 2.5]; }", true, ""},
        CheckCase{"realList f() { return [r: [r: 1]]; }", false, AT "error: cannot convert from constant real to constant singlet real\n"},
        CheckCase{"int f() { return; }", false, ""},
        CheckCase{"void f() { return; }", true, ""},
        CheckCase{"void f() { int x; x = f; }", false, AT "error: f - Redefinition of identifier.\n"},
        CheckCase{"void f(const int c) { c = 2; }", false, AT "error: l-value is const.\n"},
        CheckCase{"void f(const intList c) { c += 2; }", false, AT "error: l-value is const.\n"},
        CheckCase{"int f() { const int c = 2; return c; }", true, ""},
        CheckCase{"int f() { const int c = 2; c = 3; return c; }", false, AT "error: l-value is const.\n"},
        CheckCase{"void set(int& x) { x = 5; } void f() { set(1); }", false, AT "error: l-value is const.\n"},
        CheckCase{"void set(int& x) { x = 5; } void f(const int c) { set(c); }", false, AT "error: l-value is const.\n"},
        CheckCase{"void read(const int& x) { } void f() { read(1); }", true, ""},
        CheckCase{"void set(real& x) { x = 5; } void f() { int i; set(i); }", true, ""},
        CheckCase{"void f() { string s; string t; t = -s; }", false, AT "error: invalid type for expression.\n"},
        CheckCase{"void f() { intList l; int x; x = -l; }", false, AT "error: LHS in expression must be singlet.\n"},
        CheckCase{"void f() { intList l; bool b; b = !l; }", false, AT "error: LHS in expression must be singlet.\n"},
        CheckCase{"void f() { bool b; intList l; b = b && l; }", false, AT "error: RHS in condition operation must be singlet.\n"},
        CheckCase{"void f() { bool b; intList l; b = l || b; }", false, AT "error: LHS in expression must be singlet.\n"},
        CheckCase{"void f() { bool b; intList l; b = 1 < l; }", false, AT "error: RHS in condition operation must be singlet.\n"},
        CheckCase{"void f() { int x; intList l; x = l + 1; }", false, AT "error: LHS in expression must be singlet.\n"},
        CheckCase{"void f() { bool b; b = 1 < \"a\"; }", false, AT "error: cannot convert from constant singlet string to constant singlet int\n"},
        CheckCase{"void f() { bool b; b = 1 < 2.5; }", true, ""},
        CheckCase{"void f() { bool b; b = MakePoint(1, 2, 3) == MakePoint(1, 2, 3); }", true, ""},
        CheckCase{"void f() { int x; x += [i: 1]; }", false, AT "error: r-value is list.\n"},
        CheckCase{"void f() { bool b; b += true; }", false, AT "error: invalid type for binary operation\n"},
        CheckCase{"void f() { real r; r += 1; }", true, ""},
        CheckCase{"void f() { bool b; b = !2.5; }", true, ""},
        CheckCase{"void f() { bool b; b = 1 && 0.0; }", true, ""},
        CheckCase{"void f() { if (\"x\") return; }", false, AT "error: cannot convert from constant singlet string to singlet bool\n"},
        CheckCase{"void f() { while (2) return; }", true, ""},
        CheckCase{"int f() { return true ? 1 : 2.5; }", true, AT "warning: Conversion from real to int. Possible loss of data.\n"},
        CheckCase{"intList f() { return true ? 1 : [i: 2, 3]; }", true, ""},
        CheckCase{"int f() { return true ? \"a\" : 1; }", false, AT "error: cannot convert from constant singlet int to constant singlet string\n"},
        CheckCase{"void f() { int i; for (i in [r: 1.0]) { } }", false, AT "error: cannot convert from constant real to singlet int\n"},
        CheckCase{"void f() { for (real r in [r: 1.0]) { } }", true, ""},
        // A name never declared is shown where it was first written.
        CheckCase{"void f() { { y = 1; } }", false, AT "error: y - identifier not defined\n" AT "error: y - identifier not defined\n"},
        CheckCase{"int f() { return abs(2.5); }", true, AT "warning: Conversion from real to int. Possible loss of data.\n"},
        CheckCase{"int f() { return abs(1, 2); }", false, AT "error: abs takes 1 argument, but the call gives it 2 arguments.\n"},
        CheckCase{"int f(int abs) { return abs(abs); }", false, AT "error: abs - Redefinition of identifier.\n"},
        CheckCase{"int f() { return abs(\"x\"); }", false, AT "error: cannot convert from constant singlet string to constant singlet int\n"}));
#undef AT

// Compile has already checked f once and logged the real to int warning, so the log is cleared
// first. The second check walks a tree that already holds the conversion and must accept it
// without warning again.
TEST_F(MacroTest, CheckingTwiceReachesTheConversionNode) {
  ASSERT_TRUE(Compile("void f() { int x; x = 2.7; }"));
  log_.clear();
  EXPECT_TRUE(environment_->FindFunctionByName(u"f").function->Check(*environment_));
  EXPECT_TRUE(log_.empty()) << Log();
}

// A global with a bad initialiser logs its error, yet Compile still returns true and goes on to
// declare h. Code that relies on Compile alone would therefore miss the failed check.
TEST_F(MacroTest, GlobalDeclarationsAreCheckedAtOnceAndFailuresDoNotStopTheParse) {
  EXPECT_TRUE(Compile("int g = \"text\"; int h = 2;"));
  EXPECT_EQ(Log(), "MacroStringScanner(1): error: cannot convert from constant singlet string to singlet int\n");
  EXPECT_NE(environment_->FindGlobal(u"h"), nullptr);
  // The initialiser that failed its check does not run; the others do.
  EXPECT_TRUE(Program().FindGlobal(u"g")->IsEmpty());
  EXPECT_EQ(Render(*Program().FindGlobal(u"h")), "2");
}

}  // namespace
