// The command-line driver runs macros against the whole set of system functions.

#include <gtest/gtest.h>

#ifdef MACRO_RUN_PATH

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace {

TEST(MacroRunSystemFunctions, ValidatorsAndLabelsRunFromTheTool) {
  TempFolder folder;
  const std::string macro = (folder / "label.mac").string(), out = (folder / "out.txt").string(),
                    err = (folder / "err.txt").string();
  std::ofstream(macro) << "void DDV_Fail(const string& s) { LogFile(3, s); }\n"
                          "string f() { DDV_MinIntEx(1, 1); return ABCRotationLabel(15.0, 0.0, 90.0, false, \"\", 2, \".\", true); }\n";
  std::vector<std::string> all{MACRO_RUN_PATH, macro, "f"};
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(child, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(out).find("[A15 B0 C90]") != std::string::npos, true) << ReadFileBytes(out);
  EXPECT_NE(ReadFileBytes(err).find("error: Please enter a number greater than 1"), std::string::npos) << ReadFileBytes(err);
}

}  // namespace

#endif
