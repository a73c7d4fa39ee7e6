#pragma once
// Runs a command-line tool of the build with an argument vector, its standard output and error caught in files
// of a temporary folder.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace testing_support {

// exitCode: the tool's exit status; 128 + the signal that ended it; -1 when it could not be started; kStillRunning
// when it was still running at the time limit it was given, and was killed then.
constexpr int kStillRunning = -3;

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `environment` entries ("NAME=value") are added to the tool's environment, replacing the process's own of that
// name; the process's environment is left as it is, as other threads may be reading it. A tool that may hang is
// given `limit`: it is killed once that has passed.
inline ToolRun RunTool(const std::string& tool, const TempFolder& folder, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {},
                       std::chrono::seconds limit = std::chrono::seconds::zero()) {
  std::vector<std::string> variables = environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('=') + 1);
    bool replaced = false;
    for (const std::string& given : environment) replaced = replaced || given.rfind(name, 0) == 0;
    if (!replaced) variables.push_back(variable);
  }
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{tool};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string outPath = (folder / "out.txt").string(), errPath = (folder / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  ToolRun run;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  int status = 0;
  bool killed = false;
  if (spawned == 0 && limit > std::chrono::seconds::zero()) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (pid_t ended = 0; ended != child;) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == -1 && errno != EINTR) break;
      if (ended == child) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        killed = true;
        ::kill(child, SIGKILL);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (spawned == 0 && (killed || limit == std::chrono::seconds::zero()))
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  if (spawned != 0) {
    run.err += "[could not be started: " + std::string(std::strerror(spawned)) + "]";
  } else if (killed) {
    run.exitCode = kStillRunning;
    run.err += "[still running after " + std::to_string(limit.count()) + " s: killed]";
  } else if (WIFSIGNALED(status)) {
    run.exitCode = 128 + WTERMSIG(status);
    run.err += "[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  } else {
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

}  // namespace testing_support
