// The macro guide as a user follows it: every macro docs/macros.md shows is the file it names, and each runs
// through kernel-run from the top of a tree (examples/ beside build/) without a failure, writing the files it
// names under build/; the NC programs it writes run in LinuxCNC's rs274. The plan reference is the one the
// kernel's tables give today.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/FifoReader.h"
#include "support/LinuxCncInterpreter.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
const fs::path kSource = MILLROOK_SOURCE_DIR;

struct GuideMacro {
  std::string path;  // relative to the top of the tree
  std::string text;  // as the guide shows it
};

// The blocks fenced as "```mco <path>".
std::vector<GuideMacro> GuideMacros() {
  const std::string guide = ReadFileBytes(kSource / "docs" / "macros.md");
  std::vector<GuideMacro> macros;
  const std::regex block("```mco ([^\\n]+)\\n([\\s\\S]*?)```");
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), block); it != std::sregex_iterator(); ++it)
    macros.push_back({(*it)[1].str(), (*it)[2].str()});
  return macros;
}

// kernel-run in `top` as its working folder, as the guide's command lines run it.
testing_support::ToolRun RunFrom(const fs::path& top, const std::vector<std::string>& arguments) {
  std::vector<std::string> all{KERNEL_RUN_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string outPath = (top / "out.txt").string(), errPath = (top / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, top.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  testing_support::ToolRun run;
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

// The files a macro writes: the "build/..." names in its string literals.
std::vector<std::string> WrittenFiles(const std::string& macro) {
  std::vector<std::string> files;
  const std::regex name("\\\\\"(build/[^\\\\\"]+)\\\\\"");
  for (auto it = std::sregex_iterator(macro.begin(), macro.end(), name); it != std::sregex_iterator(); ++it)
    files.push_back((*it)[1].str());
  return files;
}

TEST(MacroGuide, ShowsEachExampleAsItsFileIs) {
  const std::vector<GuideMacro> macros = GuideMacros();
  ASSERT_GE(macros.size(), 5u);
  for (const GuideMacro& macro : macros) {
    ASSERT_TRUE(fs::exists(kSource / macro.path)) << macro.path;
    EXPECT_EQ(macro.text, ReadFileBytes(kSource / macro.path)) << macro.path;
  }
}

class MacroGuideExample : public ::testing::TestWithParam<std::string> {};

TEST_P(MacroGuideExample, RunsAndWritesWhatItNames) {
  const std::string path = GetParam();
  const std::string macro = ReadFileBytes(kSource / path);
  ASSERT_FALSE(macro.empty()) << path;
  TempFolder top;
  fs::create_symlink(kSource / "examples", top / "examples");
  fs::create_directories(top / "build");
  setenv("MILLROOK_KERNEL_SETTINGS", MILLROOK_KERNEL_SETTINGS_FILE, 1);
  const testing_support::ToolRun run = RunFrom(top.path(), {"--summary", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("error: "), std::string::npos) << run.err;
  // The returned plan's result is streamed to its end: a toolpath's, or each boundary of a collection.
  EXPECT_TRUE(run.out.find("code 700: 1") != std::string::npos ||
              std::regex_search(run.out, std::regex("code 1100: [1-9][0-9]*\n")))
      << run.out;
  for (const std::string& file : WrittenFiles(macro)) {
    EXPECT_TRUE(fs::exists(top / file)) << path << " did not write " << file;
    if (file.ends_with(".ngc")) {
      const linuxcnc::Interpretation interpreted = linuxcnc::Interpret(top, top / file);
      if (interpreted.exitCode == -1) continue;  // rs274 is not installed here
      EXPECT_EQ(interpreted.exitCode, 0) << file << interpreted.err;
      EXPECT_FALSE(interpreted.feedEnds.empty()) << file;
    }
  }
}

std::vector<std::string> GuideMacroPaths() {
  std::vector<std::string> paths;
  for (const GuideMacro& macro : GuideMacros()) paths.push_back(macro.path);
  return paths;
}

INSTANTIATE_TEST_SUITE_P(Guide, MacroGuideExample, ::testing::ValuesIn(GuideMacroPaths()),
                         [](const auto& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The guide's IGES road run by kernel-run in `top`, its programs written into top/build.
void RunIgesRoad(const TempFolder& top) {
  fs::create_symlink(kSource / "examples", top / "examples");
  fs::create_directories(top / "build");
  setenv("MILLROOK_KERNEL_SETTINGS", MILLROOK_KERNEL_SETTINGS_FILE, 1);
  const testing_support::ToolRun run = RunFrom(top.path(), {"--summary", "examples/guide/iges-rest.mco"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

// The IGES road's two programs cut with two cutters: each program changes to its own tool, the end mill's 1 and
// the ball's 2, so a control with both in its table takes neither for the other.
TEST(MacroGuide, TheRestFinishIsPostedWithItsOwnTool) {
  TempFolder top;
  ASSERT_NO_FATAL_FAILURE(RunIgesRoad(top));
  const std::regex change("T([0-9]+) M6");
  for (const auto& [file, tools] : std::vector<std::pair<std::string, std::string>>{{"guide-rough.ngc", "1"},
                                                                                    {"guide-rest.ngc", "2"}}) {
    const std::string program = ReadFileBytes(top / "build" / file);
    std::string changed;
    for (auto it = std::sregex_iterator(program.begin(), program.end(), change); it != std::sregex_iterator(); ++it)
      changed += (changed.empty() ? "" : " ") + (*it)[1].str();
    EXPECT_EQ(changed, tools) << file;
  }
}

// The IGES road's programs feed no faster than their cuts: the way down into the stock and the way up out of it
// at the cutting feed or below it, where the kernel's defaults of 2000 and 6000 went into the stock faster than
// the end mill's 1200 cut and came up at five times it.
TEST(MacroGuide, TheIgesRoadsFeedsKeepToTheirCuts) {
  TempFolder top;
  ASSERT_NO_FATAL_FAILURE(RunIgesRoad(top));
  const std::regex feed("F([0-9.]+)");
  for (const auto& [file, cut] : std::vector<std::pair<std::string, double>>{{"guide-rough.ngc", 1200},
                                                                             {"guide-rest.ngc", 1500}}) {
    const std::string program = ReadFileBytes(top / "build" / file);
    std::vector<double> feeds;
    for (auto it = std::sregex_iterator(program.begin(), program.end(), feed); it != std::sregex_iterator(); ++it)
      feeds.push_back(std::stod((*it)[1].str()));
    ASSERT_FALSE(feeds.empty()) << file;
    EXPECT_EQ(*std::max_element(feeds.begin(), feeds.end()), cut) << file;
  }
}

// The rest areas are where the plan's own tool finds what the tool of the toolpaths it is given left: the guide's
// 2 mm ball after a 6 mm ball finds more of them than after a 2 mm ball, or than its own tool left at its
// 20 mm default.
TEST(MacroGuide, RestAreasAreThoseOfThePlansOwnToolAfterTheEarlierTool) {
  TempFolder top;
  fs::create_symlink(kSource / "examples", top / "examples");
  const std::string guide = ReadFileBytes(kSource / "examples" / "guide" / "rest-areas.mco");
  const auto areas = [&](const std::string& from, const std::string& to) {
    std::string macro = guide;
    const std::size_t at = macro.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) macro.replace(at, from.size(), to);
    top.Write("rest.mco", macro);
    const testing_support::ToolRun run = RunFrom(top.path(), {"--summary", "rest.mco"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::smatch count;
    return std::regex_search(run.out, count, std::regex("code 1100: ([0-9]+)")) ? std::stoi(count[1].str()) : 0;
  };
  const int guided = areas("", "");
  EXPECT_GT(guided, areas("[s: \"6\", \"3\", \"1\"]", "[s: \"2\", \"1\", \"1\"]"));
  EXPECT_GT(guided, areas("[s: \"ToolCutterDiameter\", \"ToolCornerRadius\"], [s: \"2\", \"1\"]", "[s: ], [s: ]"));
}

// The holes the detection finds are printed with --verbose and drilled as found: from above, the through hole
// at x 8, the blind hole at x 23, the counterbore at x 38 and the split bore at x 53, all on y 20.
TEST(MacroGuide, DetectedHolesArePrintedAndDrilledAsFound) {
  TempFolder top;
  fs::create_symlink(kSource / "examples", top / "examples");
  fs::create_directories(top / "build");
  setenv("MILLROOK_KERNEL_SETTINGS", MILLROOK_KERNEL_SETTINGS_FILE, 1);
  const testing_support::ToolRun run = RunFrom(top.path(), {"--verbose", "--summary", "examples/guide/detected-holes.mco"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* found : {"Through Hole Data (2 holes)", "Composite Hole Data", "dia = 8.000, dep = 20.000",
                            "dia = 10.000, dep = 20.000"})
    EXPECT_NE(run.err.find(found), std::string::npos) << found << "\n" << run.err;
  const std::string tape = ReadFileBytes(top / "build" / "guide-detected.ngc");
  std::vector<double> drilled;
  const std::regex cycle("X([-0-9.]+) Y20 Z17 R21");
  for (auto it = std::sregex_iterator(tape.begin(), tape.end(), cycle); it != std::sregex_iterator(); ++it)
    drilled.push_back(std::stod((*it)[1].str()));
  std::sort(drilled.begin(), drilled.end());
  EXPECT_EQ(drilled, (std::vector<double>{8, 23, 38, 53})) << tape;
}

// The rows of a point table: number, point name, start, surface point, task label.
std::vector<std::vector<std::string>> TableRows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    if (tokens.size() >= 8 && std::isdigit(static_cast<unsigned char>(tokens[0][0])) && tokens[0] != "0")
      rows.push_back(tokens);
  }
  return rows;
}

// The vectors the guide's macro places reach the point table, each started 9 mm off the part (the probe's
// radius and one diameter) and labelled; the archive it writes is what the README's inspection example reads,
// and kernel-run as built finds the probe definitions and the table header beside it.
TEST(MacroGuide, InspectionVectorsPlacedByAMacroReachTheTableAndTheArchive) {
  TempFolder top;
  fs::create_symlink(kSource / "examples", top / "examples");
  fs::create_directories(top / "build");
  const testing_support::ToolRun placing = RunFrom(top.path(), {"--summary", "examples/guide/inspection.mco"});
  ASSERT_EQ(placing.exitCode, 0) << placing.err;
  const std::vector<std::vector<std::string>> expected = {
      {"1", "MP1", "30", "30", "64", "30", "30", "55", "DOME"},
      {"2", "MP2", "10", "10", "49", "10", "10", "40", "UPPER"},
      {"3", "MP3", "80", "30", "29", "80", "30", "20", "LOWER"},
      {"4", "MP4", "69", "30", "30", "60", "30", "30", "WALL"}};
  const std::string table = ReadFileBytes(top / "build" / "guide-probing.tab");
  EXPECT_EQ(TableRows(table), expected) << table;
  EXPECT_NE(table.find(ReadFileBytes(kSource / "kernel" / "Plans" / "Inspection" / "probes" / "KSTMInspect.chk")),
            std::string::npos)
      << table;

  std::string macro = ReadFileBytes(kSource / "examples" / "inspection.mco.in");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"@MODEL@", "examples/stepped_block.stl"}, {"@VECTORS@", "build/guide-vectors.kra"},
           {"@TABLE@", "build/part.tab"}, {"@RESULTS@", "build/results.kra"}})
    macro.replace(macro.find(name), name.size(), value);
  top.Write("build/inspection.mco", macro);
  const testing_support::ToolRun reading = RunFrom(top.path(), {"--summary", "build/inspection.mco"});
  ASSERT_EQ(reading.exitCode, 0) << reading.err;
  EXPECT_EQ(reading.err.find("error: "), std::string::npos) << reading.err;
  EXPECT_EQ(TableRows(ReadFileBytes(top / "build" / "part.tab")), expected);
  EXPECT_TRUE(fs::exists(top / "build" / "results.kra"));
}

TEST(PlanReference, IsWhatTheKernelsTablesGive) {
  TempFolder folder;
  const fs::path written = folder / "plans.md";
  const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {written.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string expected = ReadFileBytes(written);
  ASSERT_GT(expected.size(), 1000u);
  // Not EXPECT_EQ on the texts: the file is large, and the first difference is what helps.
  const std::string shipped = ReadFileBytes(kSource / "docs" / "plans.md");
  const auto [a, b] = std::mismatch(expected.begin(), expected.end(), shipped.begin(), shipped.end());
  EXPECT_TRUE(a == expected.end() && b == shipped.end())
      << "docs/plans.md is out of date: run build/tools/plan-reference docs/plans.md\nfirst difference near: "
      << std::string(a, std::min(a + 200, expected.end()));
}

// A reference that cannot be written whole (a full disk, here a file-size limit) says so by its file and leaves
// the old one; a TMPDIR that is gone is not needed.
TEST(PlanReference, AFailedWriteKeepsTheOldFileAndAMissingTmpdirIsNoFailure) {
  TempFolder folder;
  const fs::path written = folder / "plans.md";
  folder.Write("plans.md", "old reference\n");
  const testing_support::ToolRun limited = testing_support::RunTool(
      "/bin/sh", folder, {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", PLAN_REFERENCE_PATH, written.string()});
  EXPECT_EQ(limited.exitCode, 1) << limited.err;
  EXPECT_NE(limited.err.find("plan-reference: " + written.string() + " was not written: File too large"),
            std::string::npos)
      << limited.err;
  EXPECT_EQ(ReadFileBytes(written), "old reference\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);  // and out, err

  const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {written.string()},
                                                                {"TMPDIR=" + (folder / "gone").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GT(ReadFileBytes(written).size(), 1000u);
}

// Into a FIFO the reference goes to its reader and the FIFO stays; a device is written into, never replaced
// (/dev/full once became a text file), and one that cannot take it fails by its reason.
TEST(PlanReference, AFifoOrADeviceIsWrittenIntoAndStays) {
  TempFolder folder;
  const std::string shipped = ReadFileBytes(kSource / "docs" / "plans.md");
  const auto typeOf = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
  };
  {
    FifoReader reader((folder / "fifo").string());
    ASSERT_TRUE(reader.IsOpen());
    const testing_support::ToolRun run =
        testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {(folder / "fifo").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(reader.Finish() == shipped);
    EXPECT_EQ(typeOf(folder / "fifo"), S_IFIFO);
  }
  // The machine's /dev/full stands here as a node of the test's own.
  const fs::path full = folder / "full";
  if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "no right to make a device node";
  const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {full.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("plan-reference: " + full.string() + " was not written: " + std::strerror(ENOSPC)),
            std::string::npos)
      << run.err;
  EXPECT_EQ(typeOf(full), S_IFCHR);
}

// An option is never a file name: --help says how to run it, and what it does not know is refused; neither
// writes a file.
TEST(PlanReference, OptionsAreNoFileNames) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* said;  // on standard output for help, else on standard error
  } cases[] = {
      {{"--help"}, 0, "usage: plan-reference [OUTPUT]"},
      {{"-h"}, 0, "usage: plan-reference [OUTPUT]"},
      {{"--output"}, 2, "plan-reference: unknown option or second output: --output"},
      {{"a.md", "b.md"}, 2, "plan-reference: unknown option or second output: b.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempFolder folder;
    const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
    for (const std::string& argument : c.arguments) EXPECT_FALSE(fs::exists(folder / argument));
  }
}

// The kernel's pages go to a folder of the run's own, removed when it ends: nothing is left in TMPDIR.
TEST(PlanReference, LeavesNothingInTheTemporaryFolder) {
  TempFolder folder;
  fs::create_directory(folder / "tmp");
  const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {(folder / "plans.md").string()},
                                                                {"TMPDIR=" + (folder / "tmp").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_empty(folder / "tmp"));
}

// A run that was killed leaves its folder behind; the next run removes it, and leaves a running one's and the
// folders no run of it made.
TEST(PlanReference, RemovesTheFoldersOfRunsThatWereKilled) {
  TempFolder folder;
  const auto made = [&](const std::string& name, bool lockFile) {
    fs::create_directories(folder / ("tmp/" + name));
    folder.Write("tmp/" + name + "/pages.0001", "page");
    if (lockFile) folder.Write("tmp/" + name + "/.owner", "");
    return folder / ("tmp/" + name);
  };
  const fs::path killed = made("plan-reference-kill01", true), running = made("plan-reference-live01", true),
                 unknown = made("plan-reference-made01", false), other = made("Other-kill01", true);
  const int held = ::open((running / ".owner").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const testing_support::ToolRun run = testing_support::RunTool(PLAN_REFERENCE_PATH, folder, {(folder / "plans.md").string()},
                                                                {"TMPDIR=" + (folder / "tmp").string()});
  ::close(held);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running / "pages.0001"));
  EXPECT_TRUE(fs::exists(unknown));
  EXPECT_TRUE(fs::exists(other));
  // The run's own folder went with it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "tmp"), fs::directory_iterator()), 3);
}

}  // namespace
