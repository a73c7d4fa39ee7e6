// The macro-run tool end to end: arguments, printed results and exit codes.

#include <gtest/gtest.h>

#ifdef MACRO_RUN_PATH

#include <string>
#include <vector>

#include "support/ToolRun.h"

namespace {

using testing_support::ToolRun;

// Binds the helper to the tool path in MACRO_RUN_PATH. Where that macro is not defined, nothing
// between the #ifdef and the #endif is compiled and these tests do not exist.
ToolRun RunTool(const TempFolder& folder, const std::vector<std::string>& arguments) {
  return testing_support::RunTool(MACRO_RUN_PATH, folder, arguments);
}

// The arguments are those after the macro file path: the function's name, then one text per
// argument. The out text must equal the standard output exactly, line ends included.
struct ToolCase {
  std::vector<std::string> arguments;
  int exitCode;
  const char* out;
};

void PrintTo(const ToolCase& c, std::ostream* out) {
  for (const auto& a : c.arguments) *out << a << ' ';
}

class MacroRunTool : public ::testing::TestWithParam<ToolCase> {
protected:
  TempFolder folder_;
};

TEST_P(MacroRunTool, PrintsTheResultAndExitsWithTheOutcome) {
  folder_.Write("lib.mco", "int twice(int n) { return 2 * n; }\n");
  // One function here, unchecked, returns a string as an int. The file must still load, because
  // the other cases call its neighbours and expect exit code 0.
  folder_.Write("m.mco",
                "include \"lib.mco\"\n"
                "int base = 40;\n"
                "int plus(int n) { return base + twice(n) / 2; }\n"
                "realList halves(realList l) { realList r; for (real x in l) r += x / 2; return r; }\n"
                "stringList words(string s) { return SplitString(s, \" \"); }\n"
                "pointList pts(point p) { return [p: p, p * 2]; }\n"
                "entityList keys(entityList e) { return e; }\n"
                "bool flag(bool b) { return !b; }\n"
                "bool no() { return false; }\n"
                "int unchecked() { return \"x\"; }\n"
                "void quiet() { }\n"
                "int boom(int d) { return 1 / d; }\n");
  std::vector<std::string> arguments{(folder_ / "m.mco").string()};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const ToolRun run = RunTool(folder_, arguments);
  // The error output is not compared, only shown when the exit code differs.
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
}

// Exit code 0 is a finished call, 1 a function that cannot be called (unknown, not checked, wrong
// number of arguments), 2 an argument that does not parse or has the wrong type, and 3 a run-time
// error such as 1 / 0. For plus with 2 the result is 40 + 4 / 2 = 42. The lone 3 given to halves
// serves as a list of one real. Lists print one element per line, so an empty list prints nothing,
// as does a void function.
INSTANTIATE_TEST_SUITE_P(
    Tool, MacroRunTool,
    ::testing::Values(ToolCase{{"plus", "2"}, 0, "42\n"}, ToolCase{{"halves", "[r: 1, 3]"}, 0, "0.5\n1.5\n"},
                      ToolCase{{"halves", "3"}, 0, "1.5\n"}, ToolCase{{"words", "\"a b\""}, 0, "a\nb\n"},
                      ToolCase{{"pts", "MakePoint(1, 0.5, -2)"}, 0, "1 0.5 -2\n2 1 -4\n"},
                      ToolCase{{"keys", "[e: ]"}, 0, ""}, ToolCase{{"flag", "true"}, 0, "false\n"},
                      ToolCase{{"no"}, 0, "false\n"}, ToolCase{{"quiet"}, 0, ""},
                      ToolCase{{"unchecked"}, 1, ""}, ToolCase{{"missing"}, 1, ""}, ToolCase{{"plus"}, 1, ""},
                      ToolCase{{"plus", "1", "2"}, 1, ""}, ToolCase{{"plus", "\"text\""}, 2, ""},
                      ToolCase{{"plus", "1 +"}, 2, ""}, ToolCase{{"boom", "0"}, 3, ""}));

TEST(MacroRunToolFailures, CompileFailureAndMissingFile) {
  TempFolder folder;
  folder.Write("bad.mco", "int f() { return 1 ^ 2; }\n");
  // The ^ is a token of the scanner, so it is the grammar that refuses 1 ^ 2.
  const ToolRun bad = RunTool(folder, {(folder / "bad.mco").string(), "f"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("bad.mco(1): error: Syntax error."), std::string::npos) << bad.err;
  const ToolRun missing = RunTool(folder, {(folder / "none.mco").string(), "f"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("Failed to open macro file"), std::string::npos) << missing.err;
  // Without even a macro file the code is again 2, so only the error text tells these failures
  // apart.
  const ToolRun error = RunTool(folder, {});
  EXPECT_EQ(error.exitCode, 2);
}

}  // namespace

#endif
