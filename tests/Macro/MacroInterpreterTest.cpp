/*
 * Runs compiled macros and compares their results, from single expressions through loops,
 * assignments and calls to run-time errors and resource limits. The tables hold source text with
 * the expected value rendered as a string; the fixture compiles the source, calls a function in
 * its program and renders the list that comes back. Checks on the value stack and call depth show
 * that a run leaves nothing behind, even when it ends in an exception. Several limits and hooks
 * are process-wide, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <new>
#include <string>

#include "Macro/MacroList.h"
#include "Macro/SystemNativeRegistry.h"
#include "MacroTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/SystemQueries.h"
#include "support/ThreadSanitizerCases.h"

namespace {

using ValueCase = MacroCase;

// A case gives the result type, the expression and the rendered value; the optional fourth string
// is part of the warning expected in the log.
class MacroExpressionValues : public MacroCases {};

TEST_P(MacroExpressionValues, Evaluate) { Check(GetParam()); }

// Int arithmetic wraps at 32 bits: 2147483647 * 2 is 4294967294, which reads as -2. Division
// truncates toward zero and the remainder takes the sign of the left operand, so -7 / 2 is -3 and
// -7 % 2 is -1. The smallest int is written as -2147483647 - 1 because its positive digits do not
// fit an int, and negating it gives the same value back. A number combined with a point applies to
// each coordinate.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, MacroExpressionValues,
    ::testing::Values(ValueCase{"int", "7 / 2", "3"}, ValueCase{"int", "-7 / 2", "-3"}, ValueCase{"int", "-7 % 2", "-1"},
                      ValueCase{"int", "7 % -2", "1"}, ValueCase{"int", "2147483647 + 1", "-2147483648"},
                      ValueCase{"int", "-2147483647 - 2", "2147483647"}, ValueCase{"int", "2147483647 * 2", "-2"},
                      ValueCase{"int", "-(-2147483647 - 1)", "-2147483648"}, ValueCase{"real", "7.0 / 2", "3.5"},
                      ValueCase{"real", "1 / 4.0", "0.25"}, ValueCase{"real", "0.1 + 0.2", "0.30000000000000004"},
                      ValueCase{"realList", "[r: 3, 1, 3]", "3,1,3"}, ValueCase{"intList", "[i: ]", ""},
                      ValueCase{"point", "MakePoint(1, 2, 3) * 2.0", "(2 4 6)"}, ValueCase{"point", "MakePoint(1, 2, 3) + 1.0", "(2 3 4)"},
                      ValueCase{"point", "MakePoint(1, 2, 3) / 2", "(0.5 1 1.5)"}, ValueCase{"point", "MakePoint(1, 2, 3) - 1", "(0 1 2)"},
                      ValueCase{"pointList", "[p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)]", "(1 2 3),(4 5 6)"},
                      ValueCase{"string", "\"ab\" + \"c\"", "abc"}));

// Points have equality but no order: both < and >= give 0, even where each coordinate would
// satisfy the comparison. Strings compare by character code, so the capital B sorts before a.
// Negating a real tests it against zero without truncating.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, MacroExpressionValues,
    ::testing::Values(ValueCase{"bool", "MakePoint(1, 2, 3) < MakePoint(5, 5, 5)", "0"},
                      ValueCase{"bool", "MakePoint(1, 2, 3) >= MakePoint(0, 0, 0)", "0"},
                      ValueCase{"bool", "MakePoint(1, 2, 3) == MakePoint(1, 2, 3)", "1"},
                      ValueCase{"bool", "MakePoint(1, 2, 3) == MakePoint(1, 2, 4)", "0"},
                      ValueCase{"bool", "MakePoint(1, 2, 3) != MakePoint(1, 2, 4)", "1"},
                      ValueCase{"bool", "\"abc\" < \"abd\"", "1"}, ValueCase{"bool", "\"B\" < \"a\"", "1"},
                      ValueCase{"bool", "\"b\" >= \"b\"", "1"}, ValueCase{"bool", "1 == 1.0", "1"},
                      ValueCase{"bool", "3 > 2.5", "1"}, ValueCase{"bool", "2.5 <= 2", "0"},
                      ValueCase{"bool", "true == false", "0"}, ValueCase{"bool", "true > false", "1"},
                      ValueCase{"bool", "!0.0", "1"}, ValueCase{"bool", "!1.9", "0"}, ValueCase{"bool", "!0", "1"}));

// A real becomes an int by dropping the fraction, so -1.9 gives -1, but it becomes a bool by
// comparison with zero: 0.5 gives 1, which a detour through int would turn into 0. In the
// conditional rows a single 5 becomes a list of one element when the result is a list.
INSTANTIATE_TEST_SUITE_P(
    Conversions, MacroExpressionValues,
    ::testing::Values(ValueCase{"intList", "[r: 1.9, -1.9, 0.0]", "1,-1,0", "Conversion from real to int"}, ValueCase{"realList", "[i: 1, -2]", "1,-2"},
                      ValueCase{"int", "2.99", "2", "Conversion from real to int"}, ValueCase{"int", "true", "1"}, ValueCase{"real", "false", "0"},
                      ValueCase{"bool", "0.5", "1"}, ValueCase{"bool", "-3", "1"},
                      ValueCase{"realList", "true ? [i: 1, 2, 3] : 5", "1,2,3"},
                      ValueCase{"intList", "false ? [i: 1, 2, 3] : 5", "5"}, ValueCase{"real", "true ? 2.5 : 1", "2.5"}));

// The calls share one program, so the counter keeps running between them and the expected counts
// are cumulative: a and b leave it at 0, c raises it to 1 and d to 2. Reordering the cases would
// change these numbers.
TEST_F(MacroTest, ShortCircuitSkipsTheRightOperand) {
  ASSERT_TRUE(Compile("int calls = 0; bool t() { calls += 1; return true; }"
                      "bool a() { return false && t(); } bool b() { return true || t(); } bool c() { return true && t(); }"
                      "bool d() { return false || t(); } int count() { return calls; }")) << Log();
  const std::pair<const char*, int> cases[] = {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 2}};
  const int results[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Ints(Call(cases[i].first, CMacroType::Bool)), std::vector<int>{results[i]}) << cases[i].first;
    EXPECT_EQ(Ints(Call("count", CMacroType::Int)), std::vector<int>{cases[i].second}) << cases[i].first;
  }
}

// The source must define f without parameters. Lists are rendered with commas between the
// elements, and an empty list as an empty string.
struct ProgramCase {
  const char* source;
  const char* value;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.source; }

class MacroStatements : public MacroTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(MacroStatements, FunctionFReturns) {
  ASSERT_TRUE(Compile(GetParam().source)) << Log();
  const auto handle = environment_->FindFunctionByName(u"f");
  ASSERT_TRUE(handle && handle.function->IsChecked()) << Log();
  // The result list is created with the base type f declares, so one test body serves int, real,
  // string and point functions alike.
  EXPECT_EQ(Render(Call("f", handle.function->GetReturnType().GetBase())), GetParam().value);
  // A return out of the middle of a loop or a discarded call result must not leave values on the
  // stack, where they would pile up over later calls.
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
}

// A for loop reads the live list: starting from 1, 2 the body appends 3 and then 4, and both are
// visited, which gives 1,2,3,4. A variable declared in the body is empty again on each pass, hence
// the sizes 1,1,1 and not 1,2,3. The loop variable keeps the last element after the loop, and a do
// loop runs its body once before testing, so 10 becomes 11.
INSTANTIATE_TEST_SUITE_P(
    Loops, MacroStatements,
    ::testing::Values(
        ProgramCase{"int f() { int n; n = 0; for (int i in [i: ]) n = 99; return n; }", "0"},
        ProgramCase{"realList f() { realList seen; for (real r in [r: 1.5, 2.5]) seen += r; return seen; }", "1.5,2.5"},
        ProgramCase{"intList f() { intList l; l = [i: 1, 2]; intList seen; for (int i in l) { seen += i; if (i < 3) l += i + 2; } return seen; }",
                    "1,2,3,4"},
        ProgramCase{"pointList f() { pointList seen; for (point p in [p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)]) seen += p * 2; return seen; }",
                    "(2 4 6),(8 10 12)"},
        ProgramCase{"int f() { int i; for (i in [i: 4, 5, 6]) { } return i; }", "6"},
        ProgramCase{"stringList f() { stringList out; for (string s in [s: \"a\", \"b\"]) out += s + s; return out; }", "aa,bb"},
        ProgramCase{"int f() { int n; n = 0; while (true) { n += 1; if (n == 3) return n; } return -1; }", "3"},
        ProgramCase{"int f() { int n; n = 0; do n += 1; while (n < 5); return n; }", "5"},
        ProgramCase{"int f() { int n; n = 10; do n += 1; while (n < 5); return n; }", "11"},
        ProgramCase{"int f() { int n; n = 0; while (n < 4) n += 1; return n; }", "4"},
        ProgramCase{"intList f() { intList out; for (int i in [i: 1, 2, 3]) { intList tmp; tmp += i; out += size(tmp); } return out; }", "1,1,1"},
        // A point list's size counts points, not their coordinates.
        ProgramCase{"int f() { return size([p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)]); }", "2"},
        ProgramCase{"int f() { for (int i in [i: 1, 2, 3]) { if (i == 2) { return i * 10; } } return 0; }", "20"},
        ProgramCase{"int f() { int a; a = 1; { int b; b = 2; a = a + b; } return a; }", "3"},
        ProgramCase{"int f() { if (false) return 1; else if (true) return 2; return 3; }", "2"}));

// What += does depends on the left side. A singlet adds or joins, a list appends in order and
// keeps duplicates, and a set sorts and drops them: 3, 1, 3 and then 2 give 1,2,3. A list or set
// may start out unassigned, unlike an int, where reading the unset value is a run-time error.
INSTANTIATE_TEST_SUITE_P(
    AddAssign, MacroStatements,
    ::testing::Values(ProgramCase{"int f() { int x; x = 2; x += 3; return x; }", "5"},
                      ProgramCase{"real f() { real x; x = 1.5; x += 1; return x; }", "2.5"},
                      ProgramCase{"string f() { string s; s = \"ab\"; s += \"c\"; return s; }", "abc"},
                      ProgramCase{"point f() { point p; p = MakePoint(1, 2, 3); p += MakePoint(1, 2, 3); return p; }", "(2 4 6)"},
                      ProgramCase{"intList f() { intList l; l += [i: 3, 1, 3]; l += 2; return l; }", "3,1,3,2"},
                      ProgramCase{"intList f() { intSet s; s += [i: 3, 1, 3]; s += 2; return s; }", "1,2,3"},
                      ProgramCase{"stringList f() { stringSet s; s += [s: \"b\", \"a\", \"b\"]; return s; }", "a,b"},
                      ProgramCase{"realList f() { realList l; l += 1; l += [r: 2, 3]; return l; }", "1,2,3"},
                      ProgramCase{"int f() { int x; x = 2147483647; x += 1; return x; }", "-2147483648"}));

// Reference parameters write through to the caller and value parameters do not, so inc and incv
// together turn 1 into 2. Each level of recursion has its own locals: r(5) still returns 5 after
// the inner calls set theirs. A function that ends without a return yields an empty value, and
// assigning that empties x, so the size is 0.
INSTANTIATE_TEST_SUITE_P(
    Calls, MacroStatements,
    ::testing::Values(
        ProgramCase{"void inc(int& x) { x += 1; } void incv(int x) { x += 1; } int f() { int a; a = 1; inc(a); incv(a); return a; }", "2"},
        ProgramCase{"void fill(intList& l) { l = [i: 7, 8]; } intList f() { intList l; fill(l); return l; }", "7,8"},
        ProgramCase{"int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } int f() { return fib(15); }", "610"},
        ProgramCase{"int r(int n) { int local; local = n; if (n > 0) r(n - 1); return local; } int f() { return r(5); }", "5"},
        ProgramCase{"real half(real x) { return x / 2; } real f() { return half(3); }", "1.5"},
        ProgramCase{"int noReturn() { } int f() { int x; x = 3; x = noReturn(); return size([i: x]); }", "0"},
        ProgramCase{"int seven() { return 7; } int f() { seven(); return 1; }", "1"},
        ProgramCase{"const int limit = 5; int f() { return limit * 2; }", "10"}));

// Initialisers run in declaration order: calls becomes 0, then next raises it to 1 and g takes 1,
// so f gives 1 * 100 + 1 = 101. Calling f again must not run them again.
TEST_F(MacroTest, GlobalsAreInitialisedOnceAndSetsKeepTheirOrder) {
  ASSERT_TRUE(Compile("int calls = 0; int next() { calls += 1; return calls; } int g = next();"
                      "int f() { return g * 100 + calls; } intSet s; intList add() { s += [i: 3, 1]; s += 2; return s; }"))
      << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{101});
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{101});
  // Running them again starts the counter afresh and calls next once more.
  Program().FindGlobal(u"calls")->Words()[0] = 50;
  // Had calls kept the 50 written above, next would return 51 and f would give 5151.
  Program().RunGlobalInitialisers();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{101});
  EXPECT_EQ(Ints(Call("add", CMacroType::Int)), (std::vector<int>{1, 2, 3}));
  ASSERT_NE(Program().FindGlobal(u"s"), nullptr);
  EXPECT_TRUE(Program().FindGlobal(u"s")->IsSorted());
  EXPECT_EQ(Program().FindGlobal(u"nothing"), nullptr);
}

// The division by zero depends on a variable's value, so it compiles and fails only when the
// initialiser runs. That happens inside the constructor, so the exception leaves it and no program
// object exists.
TEST_F(MacroTest, FailingGlobalInitialiserLeavesTheConstructor) {
  ASSERT_TRUE(Compile("int zero = 0; intSet s; int bad = 1 / zero;"));
  EXPECT_THROW(CMacroProgram(*environment_, nullptr, 0), CMacroRuntimeException);
}

TEST_F(MacroTest, ProgramWithoutInitialisersLeavesGlobalsEmpty) {
  ASSERT_TRUE(Compile("int g = 5;"));
  // The last argument holds back the initialisers: g exists but is empty until they are run
  // explicitly.
  CMacroProgram program(*environment_, nullptr, 0, false);
  EXPECT_TRUE(program.FindGlobal(u"g")->IsEmpty());
  program.RunGlobalInitialisers();
  EXPECT_EQ(Ints(*program.FindGlobal(u"g")), std::vector<int>{5});
}

struct ErrorCase {
  const char* source;
  // Zero goes with an empty source name in the exception, as for reading an unset variable or
  // nesting calls too deeply.
  int line;  // 0: no position
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.source; }

class MacroRuntimeErrors : public MacroTest, public ::testing::WithParamInterface<ErrorCase> {};

// Beyond the exception's contents, this checks the recovery: the stack and the call depth are back
// at zero, and a function compiled afterwards runs normally.
TEST_P(MacroRuntimeErrors, RaiseWithTheirPosition) {
  ASSERT_TRUE(Compile(GetParam().source)) << Log();
  const auto handle = environment_->FindFunctionByName(u"f");
  ASSERT_TRUE(handle && handle.function->IsChecked()) << Log();
  try {
    Call("f", handle.function->GetReturnType().GetBase());
    ADD_FAILURE() << "no run-time error";
  } catch (const CMacroRuntimeException& error) {
    EXPECT_EQ(error.Line(), GetParam().line);
    EXPECT_EQ(error.Executing().ToUtf8(), GetParam().line ? "MacroStringScanner" : "");
    EXPECT_EQ(error.Text().ToUtf8(), std::string("A runtime error occured whilst executing ") +
                                         (GetParam().line ? "MacroStringScanner" : "") + ", line " + std::to_string(GetParam().line) + ".");
  }
  EXPECT_EQ(Program().GetValueStack().Count(), 0);
  EXPECT_EQ(Program().GetCallDepth(), 0);
  ASSERT_TRUE(Compile("int healthy() { return 4; }"));
  EXPECT_EQ(Ints(Call("healthy", CMacroType::Int)), std::vector<int>{4});
}

// The line is that of the failing operation, not of the statement's start: the remainder split
// over three lines reports 3, although its return stands on 2. Real division by zero is an error
// too, instead of giving infinity. The smallest int divided by -1 would be 2147483648, which does
// not fit, so it is refused where addition would wrap. Reals too large for an int, such as 1.0e40,
// fail on conversion.
INSTANTIATE_TEST_SUITE_P(
    Errors, MacroRuntimeErrors,
    ::testing::Values(ErrorCase{"int f() { return 7 / 0; }", 1}, ErrorCase{"int f() {\n return\n 7 % 0; }", 3},
                      ErrorCase{"real f() { return 7.0 / 0.0; }", 1},
                      ErrorCase{"int f() { int m; m = -2147483647 - 1; return m / -1; }", 1},
                      ErrorCase{"int f() { int m; m = -2147483647 - 1; return m % -1; }", 1},
                      ErrorCase{"int f() { int x; return x + 1; }", 0},
                      ErrorCase{"bool f() { bool b; return !b; }", 0},
                      ErrorCase{"void f() { for (int i in [i: 1]) { int t; t += 1; } }", 0},
                      ErrorCase{"int g(int n) { return 10 / n; } int h(int n) { return g(n) + 1; } int f() { return h(0); }", 1},
                      ErrorCase{"int f() { int x; x = 1.0e40 / 1; return x; }", 1},
                      ErrorCase{"int none() { } int f() { return none() + 1; }", 0},
                      ErrorCase{"int f() { real r; r = 1.0 / 0.0000000001; r = r * r * r * r * r; int x; x = r; return x; }", 1},
                      ErrorCase{"int deep(int n) { return deep(n + 1); } int f() { return deep(0); }", 0}));

// Strings that outgrow the language's int lengths, and memory that runs out, are run-time errors of the statement
// that met them; nothing aborts the program that runs the macro.
TEST_F(MacroTest, OverlongStringsAndExhaustedMemoryAreRunTimeErrors) {
  SetMaxMacroStringLength(1000);
  ASSERT_TRUE(Compile("string f() {\n string s = \"0123456789\";\n while (true) {\n  s = s + s;\n }\n return s; }"));
  try {
    Call("f", CMacroType::String);
    ADD_FAILURE() << "no run-time error";
  } catch (const CMacroRuntimeException& error) {
    EXPECT_EQ(error.Line(), 4);
  }
  // Zero brings back the default, the largest 32-bit int. The limit is process-wide and would
  // otherwise cut strings in later tests.
  SetMaxMacroStringLength(0);
  EXPECT_EQ(MaxMacroStringLength(), 2147483647u);
  EXPECT_EQ(Program().GetValueStack().Count(), 0);

  // Stands in for a machine out of memory: the native throws bad_alloc, which must come out as a
  // macro run-time error with the line of the call. It is registered before the environment that
  // compiles the call is built.
  RegisterSystemNative(u"GetProjectDirectory", [](CMacroProgram&, CMacroList*) { throw std::bad_alloc(); });
  {
    CMacroEnvironment environment;
    ASSERT_TRUE(environment.CompileText(u"string g() {\n return GetProjectDirectory(); }"));
    CMacroProgram program(environment, nullptr, 0);
    CMacroList result(CMacroType::String, false);
    try {
      static_cast<void>(program.CallFunction(u"g", &result));
      ADD_FAILURE() << "no run-time error";
    } catch (const CMacroRuntimeException& error) {
      EXPECT_EQ(error.Line(), 2);
    }
  }
  // The environment and program using the throwing native are already gone here, and later tests
  // must not meet it.
  RegisterSystemNative(u"GetProjectDirectory", nullptr);
}

// A doubling string stops at its share of the machine's memory, a sixteenth of the budget, long before the
// language's int lengths: a post doubling a string once reached 5.3 GB.
TEST_F(MacroTest, ADoublingStringEndsWithinItsShareOfTheMemory) {
  // A budget of 1 GB gives a share of 64 MB, or 2^25 characters of two bytes. The string starts at
  // 2^4 characters, so it gets there after about 21 doublings.
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return std::uint64_t(1) << 30; });
  ASSERT_TRUE(Compile("int f() {\n string s = \"0123456789abcdef\";\n int n = 0;\n while (true) {\n  s = s + s;\n"
                      "  n = n + 1;\n }\n return n; }"));
  int line = 0;
  try {
    Call("f", CMacroType::Int);
  } catch (const CMacroRuntimeException& error) {
    line = error.Line();
  }
  EXPECT_EQ(line, 5);
  rusage usage{};
  // This is the peak of the whole process in kilobytes, so earlier tests in the same run count as
  // well. Three strings of 64 MB make 192 MB, which leaves room below the 512 MB bound.
  getrusage(RUSAGE_SELF, &usage);
  // 64 MB strings (32 million units), of which a join holds three. The thread sanitizer's shadow of every byte
  // the strings touch counts in the resident size too, so there the bound says nothing.
  if (!testing_support::kUnderThreadSanitizer) {
    EXPECT_LT(usage.ru_maxrss, 512L << 10) << "kilobytes at the most";
  }
  SetMemoryBudgetFunction(previous);
}

// Joining long strings looks at the run's stop as it goes, not only before: a join of a gigabyte took seconds.
TEST_F(MacroTest, ALongJoinLooksAtTheStopAsItGoes) {
  // The parameter is a const reference, so the join is the one long string operation in the macro
  // itself.
  ASSERT_TRUE(Compile("string f(const string& a) { return a + a; }"));
  int looks = 0;
  // The callback captures a local by reference, so it has to be removed before this test returns.
  Program().SetInterruptCheck([&] { ++looks; });
  CMacroList text(CMacroType::String, false), result(CMacroType::String, false);
  CString sixteenMillion;
  // 2^24 characters, so the join makes 2^25, which is the length expected below.
  sixteenMillion.str().assign(std::size_t(1) << 24, u'x');
  text.AddString(sixteenMillion);
  ASSERT_TRUE(Program().CallFunction(u"f", &result, {&text}));
  ASSERT_EQ(result.GetCount(), 1);
  EXPECT_EQ(result.GetString(0).GetLength(), 1 << 25);
  // 32 million units: looked at every few million of them.
  EXPECT_GE(looks, 4);
  Program().SetInterruptCheck(nullptr);
}

// The argument is an unsorted list, but the parameter is declared as a set, so its copy is sorted
// and the added 0 lands in front. The caller's list keeps 3,1, which shows that the parameter was
// a copy.
TEST_F(MacroTest, ValueParameterSetKeepsItsDeclaredOrder) {
  ASSERT_TRUE(Compile("intList ordered(intSet s) { s += 0; return s; }"));
  CMacroList unsorted(CMacroType::Int, false), result(CMacroType::Int, false);
  unsorted.AddInt(3);
  unsorted.AddInt(1);
  ASSERT_TRUE(Program().CallFunction(u"ordered", &result, {&unsorted}));
  EXPECT_EQ(Render(result), "0,1,3");
  EXPECT_EQ(Render(unsorted), "3,1");
}

TEST_F(MacroTest, RecursionDepthIsBoundedWithALogLine) {
  ASSERT_TRUE(Compile("int down(int n) { if (n == 0) return 0; return down(n - 1) + 1; }"));
  CMacroList n(CMacroType::Int, false), result(CMacroType::Int, false);
  // Counting down from n to 0 takes n + 1 nested calls, so 399 uses exactly the 400 levels allowed
  // and 400 needs one more.
  n.AddInt(CMacroProgram::kMaxCallDepth - 1);
  EXPECT_TRUE(Program().CallFunction(u"down", &result, {&n}));
  EXPECT_EQ(Ints(result), std::vector<int>{CMacroProgram::kMaxCallDepth - 1});
  // AddInt appends, so without clearing the parameter would arrive with two values.
  n.Clear();
  n.AddInt(CMacroProgram::kMaxCallDepth);
  EXPECT_THROW(static_cast<void>(Program().CallFunction(u"down", &result, {&n})), CMacroRuntimeException);
  // The exception carries no reason, so the log line is what tells the user that the depth limit
  // was hit.
  EXPECT_TRUE(Logged("Macro calls nested deeper than 400 levels.")) << Log();
}

}  // namespace
