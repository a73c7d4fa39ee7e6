/*
 * Compiles small macro texts and files and checks what the parser accepts, how it groups
 * operators, which diagnostics it logs and where its nesting limits lie. Results are observed from
 * outside: through the return value of the compile step, the collected log, the symbols in the
 * environment, or the value of a compiled function that is then called. A successful compile does
 * not mean that each function is usable, since an error inside a body can be logged while parsing
 * goes on; the IsChecked flag of the function tells the difference. Log comparisons see everything
 * since the last clear, so tests with several steps empty the log between them.
 */
#include <gtest/gtest.h>

#include "Macro/MacroParser.h"
#include "MacroTestSupport.h"
#include "support/TempFolder.h"

namespace {

using MacroParserTest = MacroTest;

// Precedence is observed through values: each expression is compiled into a function and evaluated.
struct PrecedenceCase {
  const char* expression;
  const char* type;
  // Holds the expected result for each type; a bool is written as 1 or 0.
  double value;
};

// GoogleTest finds this overload by argument lookup and shows the expression, not the raw bytes,
// when a case fails.
void PrintTo(const PrecedenceCase& c, std::ostream* out) { *out << c.expression; }

class MacroPrecedence : public MacroTest, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(MacroPrecedence, GroupsAsTheGrammarSays) {
  const auto& c = GetParam();
  ASSERT_TRUE(Compile(std::string(c.type) + " f() { return " + c.expression + "; }")) << Log();
  // Compile can return true for a body that failed its check, so the flag is tested before the
  // call.
  ASSERT_TRUE(environment_->FindFunctionByName(u"f").function->IsChecked()) << Log();
  const int base = std::string(c.type) == "int" ? CMacroType::Int : std::string(c.type) == "bool" ? CMacroType::Bool : CMacroType::Real;
  const CMacroList result = Call("f", base);
  ASSERT_EQ(result.GetCount(), 1);
  // Exact comparison is sound here because the one real result, 3.5, has an exact binary form.
  if (base == CMacroType::Real) EXPECT_EQ(result.GetReal(0), c.value);
  else EXPECT_EQ(result.GetInt(0), static_cast<int>(c.value));
}

// The operands are chosen so that many a wrong grouping gives another value. 2 * 7 % 4 is 14 % 4 =
// 2, while 2 * (7 % 4) would be 6. 3 > 2 > 1 becomes true > 1, which is false. true || false &&
// false is true only if && binds tighter, and true ? 1 : 2 + 10 is 1 where (true ? 1 : 2) + 10
// would be 11.
INSTANTIATE_TEST_SUITE_P(
    Grammar, MacroPrecedence,
    ::testing::Values(PrecedenceCase{"10 + 2 * 3 - 4", "int", 12}, PrecedenceCase{"10 - 4 - 3", "int", 3},
                      PrecedenceCase{"-2 * 3", "int", -6}, PrecedenceCase{"7 - -2", "int", 9},
                      PrecedenceCase{"100 / 10 / 5", "int", 2}, PrecedenceCase{"2 * 7 % 4", "int", 2},
                      // All comparisons share one level and group to the left: (1 < 2) == true.
                      PrecedenceCase{"1 < 2 == true", "bool", 1}, PrecedenceCase{"3 > 2 > 1", "bool", 0},
                      PrecedenceCase{"1 + 1 == 2", "bool", 1}, PrecedenceCase{"true || false && false", "bool", 1},
                      PrecedenceCase{"!false && false", "bool", 0}, PrecedenceCase{"1 < 2 && 2 < 1 || 3 == 3", "bool", 1},
                      PrecedenceCase{"false ? 1 : true ? 2 : 3", "int", 2}, PrecedenceCase{"true ? 1 : 2 + 10", "int", 1},
                      PrecedenceCase{"false ? 1 : 2 + 10", "int", 12}, PrecedenceCase{"1 == 1 ? 5 : 6", "int", 5},
                      PrecedenceCase{"(1 + 2) * 3", "int", 9}, PrecedenceCase{"1 + 2.5", "real", 3.5}));

struct SyntaxCase {
  const char* text;
  // The whole expected log, not a part of it.
  const char* log;
};

void PrintTo(const SyntaxCase& c, std::ostream* out) { *out << c.text; }

class MacroSyntaxErrors : public MacroTest, public ::testing::WithParamInterface<SyntaxCase> {};

// Comparing the complete log proves that a single error is reported: the text with both x += ; and
// 1 +; must still yield one line. Standard output is captured and dropped to keep the test's own
// output readable.
TEST_P(MacroSyntaxErrors, FirstErrorEndsTheParse) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Compile(GetParam().text));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Log(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, MacroSyntaxErrors,
    ::testing::Values(SyntaxCase{"int f() { int x; x = x ^ 2; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"int f() { intList a; a = [b: 1]; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f() { int x; int y; x = y = 1; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f() { int x; if (x = 1) x = 2; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f() { 1 + 2; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"int a = 1, b;", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f() { } }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f() { x += ; } int g() { return 1 +; }", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f()", "(0): error: Syntax error.\n"},
                      SyntaxCase{"void f(int& ) {}", "(0): error: Syntax error.\n"}));

TEST_F(MacroParserTest, EmptyInputIsAProgram) { EXPECT_TRUE(Compile("")); }

TEST_F(MacroParserTest, DeclarationListsInitialiseOnlyTheLastName) {
  // Both the global and the local list are covered: y + b is 3 + 2 = 5, and leaving a and x
  // without a value logs nothing.
  ASSERT_TRUE(Compile("int a, b = 2; int f() { int x, y = 3; return y + b; }")) << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{5});
  EXPECT_TRUE(log_.empty()) << Log();
}

// A definition replaces the prototype under the same name, but a second definition makes the
// compile fail and leaves the first in force, so the call still gives 1.
TEST_F(MacroParserTest, PrototypeThenDefinitionThenRedefinition) {
  ASSERT_TRUE(Compile("int f();"));
  EXPECT_EQ(environment_->FindGlobal(u"f")->GetKind(), CMacroSymbol::FunctionPrototype);
  ASSERT_TRUE(Compile("int f() { return 1; }"));
  EXPECT_EQ(environment_->FindGlobal(u"f")->GetKind(), CMacroSymbol::Function);
  EXPECT_FALSE(Compile("int f() { return 2; }"));
  EXPECT_TRUE(Logged("error: f - Redefinition of identifier.")) << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{1});
}

// A system function's name is reserved, said once with its place.
TEST_F(MacroParserTest, DefiningASystemFunctionIsRefusedAsItsNameIsReserved) {
  EXPECT_FALSE(Compile("int abs(const int& i) { return i; }"));
  EXPECT_EQ(Log(), "(0): error: abs - the name is reserved: the macro language has a system function of that name. "
                   "Choose another name (the macro guide lists the reserved names).\n");
}

// The mismatch is logged, yet the compile succeeds, and the parameter type is real as in the
// definition, not int as in the prototype.
TEST_F(MacroParserTest, PrototypeMismatchTakesTheDefinitionsParameters) {
  ASSERT_TRUE(Compile("int f(int a); int f(real a) { return 1; }")) << Log();
  EXPECT_EQ(Log(), "(0): error: f - function prototype mismatch.\n");
  const auto& parameters = environment_->FindFunctionByName(u"f").function->GetParameters();
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters[0]->GetType().GetBase(), CMacroType::Real);
}

// Parameters and the outermost locals of a body share one scope, so int x clashes with the
// parameter x. A parameter may hide a global of the same name without a message, as h shows. The
// log is cleared between steps, or an earlier message could satisfy a later check.
TEST_F(MacroParserTest, RedeclaredNamesAreReportedAndParsingGoesOn) {
  EXPECT_TRUE(Compile("void f(int x) { int x; }"));
  EXPECT_TRUE(Logged("(0): error: x - Redefinition of identifier.")) << Log();
  log_.clear();
  EXPECT_TRUE(Compile("void g(int a, real a) { }"));
  EXPECT_TRUE(Logged("a - Redefinition of identifier.")) << Log();
  log_.clear();
  EXPECT_TRUE(Compile("int glob; int h(int glob) { return glob; }"));
  EXPECT_TRUE(log_.empty()) << Log();
  EXPECT_TRUE(environment_->FindFunctionByName(u"h").function->IsChecked());
}

// The body of f is judged with the names known at that point, and the later definition of g does
// not repair it. A prototype ahead of the call is enough, as k shows.
TEST_F(MacroParserTest, UseBeforeDeclarationIsNotDefined) {
  EXPECT_TRUE(Compile("void f() { g(); } void g() { }"));
  EXPECT_EQ(Log(), "(0): error: g - identifier not defined\n(0): error: g - identifier not defined\n");
  EXPECT_FALSE(environment_->FindFunctionByName(u"f").function->IsChecked());
  log_.clear();
  EXPECT_TRUE(Compile("void h(); void k() { h(); } void h() { }"));
  EXPECT_TRUE(environment_->FindFunctionByName(u"k").function->IsChecked()) << Log();
}

// A prototype takes a number as well: if later gets n, first gets n + 1 and second n + 2.
TEST_F(MacroParserTest, GlobalsAreNumberedInOrderOfFirstUse) {
  ASSERT_TRUE(Compile("int later(); int first; int second;"));
  const int first = environment_->FindGlobal(u"first")->GetNumber();
  EXPECT_EQ(environment_->FindGlobal(u"second")->GetNumber(), first + 1);
  EXPECT_EQ(environment_->FindGlobal(u"later")->GetNumber(), first - 1);
  EXPECT_GT(environment_->FindGlobal(u"later")->GetNumber(), 187);
}

TEST_F(MacroParserTest, RemovedFunctionCanBeDefinedAgain) {
  ASSERT_TRUE(Compile("int f() { return 1; }"));
  EXPECT_TRUE(environment_->RemoveFunction(u"f"));
  EXPECT_FALSE(environment_->RemoveFunction(u"f"));
  // Removal frees the name for a prototype and a definition alike; without it this text would be a
  // redefinition of f.
  ASSERT_TRUE(Compile("int f(); int f() { return 2; }")) << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{2});
}

// Each level of (1 + ( holds three grammar symbols on the parser stack.
std::string Nested(int depth) {
  // Nested(2) gives int f() { return (1 + (1 + 1)); }, so the value of f is always depth + 1.
  std::string text = "int f() { return ";
  for (int i = 0; i < depth; ++i) text += "(1 + ";
  text += "1";
  for (int i = 0; i < depth; ++i) text += ")";
  return text + "; }";
}

// The same text of 80 levels needs 8 + 3 * 80 + 1 = 249 steps, too many for a file with 150 but
// well within the 1024 of a text. At 400 levels it needs 1209 and fails there too. The reported
// bracket count includes the brace of the body: for the file, 48 parentheses and one brace make
// 49.
TEST_F(MacroParserTest, StackDepthOfFilesAndTexts) {
  TempFolder folder;
  const auto file = folder.Write("deep.mco", Nested(80));
  EXPECT_FALSE(environment_->CompileFile(CString::FromUtf8(file.string())));
  EXPECT_EQ(Log(), file.string() + "(1): error: The macro is nested too deeply: 49 brackets and blocks are open "
                                    "here, and a macro file holds at most 150 steps of the compiler's stack. Move the "
                                    "inner part into a variable or a function of its own.\n");
  log_.clear();
  EXPECT_TRUE(Compile(Nested(80))) << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{81});
  EXPECT_FALSE(Compile(Nested(400)));
  EXPECT_TRUE(Logged("(0): error: The macro is nested too deeply: 340 brackets and blocks are open here, and a "
                     "formula or macro text holds at most 1024 steps of the compiler's stack.")) << Log();
}

TEST_F(MacroParserTest, StackLimitIsExactForFiles) {
  // At the return statement of the first statement of a body the stack holds program, type, name, (,
  // parameters, ), {, return; each level adds (, 1, + and the innermost 1 one more.
  TempFolder folder;
  int deepestPassing = 0;
  for (int depth = 40; depth < 60; ++depth) {
    // Each round needs a fresh environment, since a second definition of f would be refused for
    // its name and not for its depth.
    CMacroEnvironment environment;
    const auto file = folder.Write("d.mco", Nested(depth));
    if (environment.CompileFile(CString::FromUtf8(file.string()))) deepestPassing = depth;
  }
  // At most 150 symbols: 8 + 3 * 47 + 1.
  EXPECT_EQ(deepestPassing, 47);
}

// Additions grouped to the left pass far beyond 1024 operands, so the stack limit does not bound
// them and the height of the expression has a limit of its own. The first 1 counts as one level
// and the loop adds the rest, which makes the sum equal to the limit itself.
TEST_F(MacroParserTest, LongLeftChainsAreBoundedLikeDeepNesting) {
  std::string chain = "int f() { return 1";
  for (int i = 1; i < CMacroParser::kMaxExpressionHeight; ++i) chain += " + 1";
  ASSERT_TRUE(Compile(chain + "; }")) << Log();
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{CMacroParser::kMaxExpressionHeight});
  // One level more, and a chain long enough to exhaust the thread's stack if it were accepted.
  EXPECT_FALSE(Compile(chain + " + 1; }"));
  std::string huge = "int g() { return 1";
  for (int i = 0; i < 200000; ++i) huge += "+1";
  EXPECT_FALSE(Compile(huge + "; }"));
  EXPECT_TRUE(Logged("The macro is nested too deeply: an expression may hold at most 2000 operations inside one "
                     "another.")) << Log();
}

TEST_F(MacroParserTest, SyntaxErrorLineIsWhereTheTokenIs) {
  TempFolder folder;
  const auto file = folder.Write("e.mco", "int f()\n{\n\n  return 1 ^ 2;\n}\n");
  EXPECT_FALSE(environment_->CompileFile(CString::FromUtf8(file.string())));
  EXPECT_EQ(Log(), file.string() + "(4): error: Syntax error.\n");
}

}  // namespace
