/*
 * Checks that a text counts as a single macro expression only when one complete expression fills
 * it and nothing else follows. One table of texts serves both the parameterised test and the test
 * that asks for all of them again in another order. That second test also changes the token buffer
 * size through the process-wide settings and has to restore them. The last test calls the parser's
 * entry point directly and checks its return codes.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "Macro/MacroParser.h"
#include "Macro/MacroSingleExpression.h"
#include "Runtime/KernelSettings.h"

namespace {

struct ExpressionCase {
  const char* text;
  bool accepted;
};

void PrintTo(const ExpressionCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class MacroSingleExpression : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(MacroSingleExpression, OnlyExactlyOneExpressionIsAccepted) {
  EXPECT_EQ(IsSingleMacroExpression(CString::FromUtf8(GetParam().text)), GetParam().accepted);
}

// The semicolon, brace and slashes inside a quoted string are plain text and do no harm, whereas
// the same characters outside one end the expression. The last number does not fit in 32 bits, so
// the scan itself fails.
const ExpressionCase kCases[] = {
    // One expression each.
    ExpressionCase{"1", true}, ExpressionCase{"EvaluateR(MachiningPassesIn(), 6845)", true},
    ExpressionCase{"a + b * 2 - -c", true}, ExpressionCase{"x > 0 ? \"yes\" : \"no\"", true},
    ExpressionCase{"[r: 1, 2.5]", true}, ExpressionCase{"\"a;b} // c\" + \"\\\"\"", true},
    ExpressionCase{"(1 /* a closed comment */)", true}, ExpressionCase{"  1\n+ 2  ", true},
    // Two expressions, statements, declarations, nothing.
    ExpressionCase{"", false}, ExpressionCase{"   ", false}, ExpressionCase{"1 2", false},
    ExpressionCase{"1, 2", false}, ExpressionCase{"f() g()", false}, ExpressionCase{"1;", false},
    ExpressionCase{"1; LogFile(3, \"x\")", false}, ExpressionCase{"x = 1", false},
    ExpressionCase{"return 1", false}, ExpressionCase{"int x", false}, ExpressionCase{"{ 1 }", false},
    // Attempts to close the generated function and open code of their own.
    ExpressionCase{"1); Foo(", false}, ExpressionCase{"1; } void Evil() { LogFile(3, \"x\"); } int Other() { return 1", false},
    ExpressionCase{"1 } void Evil() {", false}, ExpressionCase{"\"x\"; } void Evil() {", false},
    // Lexical traps: a comment swallowing the terminator, includes, stray or unclosed input.
    ExpressionCase{"1 // comment", false}, ExpressionCase{"1 /* open", false},
    ExpressionCase{"include \"x.mco\"", false}, ExpressionCase{"1 include \"x.mco\"", false},
    ExpressionCase{"\"open", false}, ExpressionCase{"1 @", false}, ExpressionCase{"(1", false},
    ExpressionCase{"1)", false}, ExpressionCase{"99999999999", false}};

INSTANTIATE_TEST_SUITE_P(Texts, MacroSingleExpression, ::testing::ValuesIn(kCases));

// Plans ask again and again of the same texts: a later answer is the first one's, also after other texts, and
// follows a token buffer changed in between.
TEST(MacroSingleExpressionAskedAgain, GivesTheFirstAnswerAndFollowsTheTokenBuffer) {
  for (int round = 0; round < 2; ++round)
    for (std::size_t k = 0; k < std::size(kCases); ++k) {
      // The second round runs backwards, so most texts are asked after a different neighbour than
      // before. An answer remembered for the wrong text would show up here.
      const ExpressionCase& c = round == 0 ? kCases[k] : kCases[std::size(kCases) - 1 - k];
      EXPECT_EQ(IsSingleMacroExpression(CString::FromUtf8(c.text)), c.accepted) << c.text << ", round " << round;
    }
  const CString longName = u"EvaluateR(MachiningPassesIn(), 6845)";
  // Asked first with the normal buffer, so that an accepting answer already exists when the buffer
  // shrinks.
  ASSERT_TRUE(IsSingleMacroExpression(longName));
  auto backend = std::make_shared<CMapSettingsBackend>();
  // A buffer of 4 cannot hold the nine letters of EvaluateR, so the same text now fails in the
  // scanner.
  ASSERT_TRUE(backend->Write(SettingsRoot::Host, u"6.0\\Settings", u"Token Buffer Size", u"4"));
  KernelSettings::InstallBackend(backend);
  const bool withShortBuffer = IsSingleMacroExpression(longName);
  // The backend is removed before the checks, so that even a failed check leaves no short buffer
  // behind for later tests.
  KernelSettings::InstallBackend(nullptr);
  EXPECT_FALSE(withShortBuffer);
  EXPECT_TRUE(IsSingleMacroExpression(longName));
}

TEST(MacroSingleExpressionParser, EntryPointReturnsTheTreeAndStopsAtTheTerminator) {
  CMacroStringScanner scanner(1024);
  scanner.SetText("Foo(1, 2) + 3");
  CMacroParser parser(1024);
  CMacroNodePtr tree;
  // With End as terminator the expression must reach to the end of the text. 0 means success, and
  // the tree is then handed out.
  EXPECT_EQ(parser.ParseSingleExpression(&scanner, MacroToken::End, &tree), 0);
  EXPECT_NE(tree, nullptr);
  CMacroStringScanner twice(1024);
  twice.SetText("1;;");
  // The first semicolon ends the expression and the second is one token too many, hence the syntax
  // error code 1. Without a scanner the result is -1.
  EXPECT_EQ(CMacroParser(1024).ParseSingleExpression(&twice, ';'), 1);
  EXPECT_EQ(CMacroParser(1024).ParseSingleExpression(nullptr), -1);
}

}  // namespace
