#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

// The build's lists travel with commas (a semicolon would split the definition); the checker takes semicolons.
std::string FromCommas(std::string list) {
  for (char& c : list)
    if (c == ',') c = ';';
  return list;
}

// The kernel's areas and the desktop program's folders as the build lists them, lowest first, so that the cases
// below check the order the build enforces.
std::string KernelAreas() { return FromCommas(MILLROOK_KERNEL_AREA_LIST); }
std::string MainFolders() { return FromCommas(MILLROOK_MAIN_FOLDERS); }
// What the build forbids the program's folders: the kernel's tree and every one of its areas.
std::string KernelSide() { return "kernel;" + KernelAreas(); }

struct CheckOutcome {
  int exitCode = -1;
  std::string output;
  bool stampWritten = false;
};

// Writes the files of one area into a private folder and runs the checker script on them.
CheckOutcome RunCheck(const TempFolder& folder, const std::string& areas, const std::string& layer,
                      const std::string& area, const std::string& depends,
                      const std::map<std::string, std::string>& files, const std::string& foreign) {
  std::string listed;
  for (const auto& [name, text] : files) listed += folder.Write(name, text).string() + "\n";
  const std::filesystem::path list = folder.Write("files.txt", listed);
  const std::filesystem::path stamp = folder / "layering.stamp";
  const std::string command = std::string("'") + MILLROOK_CMAKE_COMMAND + "' '-DAREA=" + area + "' '-DDEPENDS=" +
                              depends + "' '-DAREAS=" + areas + "' '-DLAYER=" + layer + "' '-DFOREIGN=" + foreign +
                              "' '-DFILES=" + list.string() +
                              "' '-DSTAMP=" + stamp.string() + "' -P '" + MILLROOK_AREA_CHECK_SCRIPT + "' 2>&1";
  CheckOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.stampWritten = std::filesystem::exists(stamp);
  return outcome;
}

struct LayeringCase {
  const char* name;
  const char* area;
  const char* depends;
  std::map<std::string, std::string> files;
  bool passes;
  // Each must appear in the report of a failing check.
  std::vector<std::string> reported;
  // The kernel's areas unless a case names the desktop program's folders.
  std::string areas = KernelAreas();
  const char* layer = "Kernel";
  // The other side's areas, which no file may include.
  std::string foreign = "";
};

class AreaIncludeCheck : public ::testing::TestWithParam<LayeringCase> {};

TEST_P(AreaIncludeCheck, PassesOnlyWhenEveryIncludedAreaIsDeclaredAndBelow) {
  const LayeringCase& c = GetParam();
  TempFolder folder;
  const CheckOutcome outcome = RunCheck(folder, c.areas, c.layer, c.area, c.depends, c.files, c.foreign);
  if (c.passes) {
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(outcome.stampWritten);
  } else {
    EXPECT_NE(outcome.exitCode, 0) << outcome.output;
    EXPECT_FALSE(outcome.stampWritten);
    for (const std::string& text : c.reported) EXPECT_NE(outcome.output.find(text), std::string::npos) << outcome.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, AreaIncludeCheck,
    ::testing::Values(
        LayeringCase{"DeclaredLowerAreas",
                     "Plans",
                     "Runtime;Database;pthread",
                     {{"Plan.h", "#pragma once\n#include <vector>\n#include \"Runtime/KString.h\"\n"
                                 "#include \"Database/EntityBase.h\"\n#include \"platform/Event.h\"\n"},
                      {"Plan.cpp", "#include \"Plans/Plan.h\"\n#include \"Plan.h\"\n"}},
                     true,
                     {}},
        LayeringCase{"UpwardInclude",
                     "Database",
                     "Runtime",
                     {{"Store.cpp", "#include \"Runtime/KString.h\"\n#include \"Plans/PlanBase.h\"\n"}},
                     false,
                     {"Store.cpp", "\"Plans/PlanBase.h\"", "does not declare Plans"}},
        // Reaching Runtime through Database is not enough: the area must say it uses Runtime.
        LayeringCase{"LowerAreaOnlyReachedThroughAnother",
                     "Plans",
                     "Database",
                     {{"Plan.cpp", "#include \"Database/EntityBase.h\"\n  #  include \"Runtime/KString.h\"\n"}},
                     false,
                     {"does not declare Runtime"}},
        LayeringCase{"IncludeInACommentIsNotAnInclude",
                     "Database",
                     "",
                     {{"Store.cpp", "// #include \"Plans/PlanBase.h\"\n/* #include \"Entry/Entry.h\" */\n"}},
                     true,
                     {}},
        LayeringCase{"DeclaringAnAreaAbove",
                     "Database",
                     "Runtime;Plans",
                     {{"Store.cpp", "#include \"Runtime/KString.h\"\n"}},
                     false,
                     {"declares Plans, which sits above it"}},
        // A nested area is an area of its own: the outer one reaches into it only by declaring it.
        LayeringCase{"OuterAreaIncludingAnUndeclaredNestedArea",
                     "Machining",
                     "Machining/Toolpaths",
                     {{"Classes.cpp", "#include \"Machining/Toolpaths/ToolpathFrag.h\"\n"
                                      "#include \"Machining/Weave/Weave.h\"\n"}},
                     false,
                     {"\"Machining/Weave/Weave.h\"", "does not declare Machining/Weave"}},
        LayeringCase{"NestedAreaIncludingALowerSibling",
                     "Machining/Weave",
                     "Machining/BoxSets",
                     {{"Weave.cpp", "#include \"Machining/Weave/Weave.h\"\n#include \"Machining/BoxSets/EvaBoxSet.h\"\n"}},
                     true,
                     {}},
        // The folder that ties its sub-areas together sits above them.
        LayeringCase{"NestedAreaDeclaringItsOuterArea",
                     "Machining/Weave",
                     "Machining",
                     {{"Weave.cpp", "#include \"Machining/ToolpathClasses.h\"\n"}},
                     false,
                     {"declares Machining, which sits above it"}},
        LayeringCase{"NestedAreaIncludingAHigherSibling",
                     "Machining/Toolpaths",
                     "Machining/Linking",
                     {{"Frag.cpp", "#include \"Machining/Linking/FragLinker.h\"\n"}},
                     false,
                     {"declares Machining/Linking, which sits above it"}},
        LayeringCase{"DeclaredAreaNeverIncluded",
                     "Plans",
                     "Runtime;Database",
                     {{"Plan.cpp", "#include \"Runtime/KString.h\"\n"}},
                     false,
                     {"declares Database, but none of its files includes it"}},
        LayeringCase{"AreaNotInTheList",
                     "Tooling",
                     "Runtime",
                     {{"Tool.cpp", "#include \"Runtime/KString.h\"\n"}},
                     false,
                     {"area Tooling is not in the list"}},
        // The desktop program's folders, in the order the build checks them.
        LayeringCase{"MainFolderIncludingDeclaredLowerFolders",
                     "compute",
                     "base;nc",
                     {{"PlanComputation.cpp", "#include \"compute/PlanComputation.h\"\n#include \"base/IniFile.h\"\n"
                                              "#include \"nc/NcOutput.h\"\n#include <QDir>\n"}},
                     true,
                     {},
                     MainFolders(),
                     "Main"},
        LayeringCase{"MainFolderIncludingAWidgetFolder",
                     "compute",
                     "base;model",
                     {{"PlanComputation.cpp",
                       "#include \"base/IniFile.h\"\n#include \"controls/CalculatingPanel.h\"\n"}},
                     false,
                     {"Main layering broken", "PlanComputation.cpp", "\"controls/CalculatingPanel.h\"",
                      "does not declare controls"},
                     MainFolders(),
                     "Main"},
        LayeringCase{"MainFolderDeclaringAFolderAbove",
                     "model",
                     "base;compute",
                     {{"PlanCommands.cpp", "#include \"compute/PlanComputation.h\"\n"}},
                     false,
                     {"declares compute, which sits above it"},
                     MainFolders(),
                     "Main"},
        // A kernel include in a main file names no main folder, so the main check leaves it to the kernel's.
        LayeringCase{"MainFolderNamesNoKernelArea",
                     "base",
                     "",
                     {{"IniFile.cpp", "#include \"base/IniFile.h\"\n#include \"Runtime/KString.h\"\n"}},
                     true,
                     {},
                     MainFolders(),
                     "Main"},
        // Given the kernel's side, as the build gives it, the program reaches the kernel only through abi/.
        LayeringCase{"MainFolderIncludingAbiOnly",
                     "compute",
                     "base",
                     {{"MacroWriter.cpp", "#include \"abi/KernelParameters.h\"\n#include \"abi/EntryAbi.h\"\n"
                                          "#include \"base/GeneralUtils.h\"\n"}},
                     true,
                     {},
                     MainFolders(),
                     "Main",
                     KernelSide()},
        LayeringCase{"MainFolderIncludingAKernelHeader",
                     "compute",
                     "base",
                     {{"MacroWriter.cpp", "#include \"base/GeneralUtils.h\"\n#include \"Runtime/ParameterNames.h\"\n"}},
                     false,
                     {"MacroWriter.cpp", "\"Runtime/ParameterNames.h\"", "Runtime's, across abi/"},
                     MainFolders(),
                     "Main",
                     KernelSide()},
        // A nested area is the kernel's too, and so is a path into the kernel's tree from the source root.
        LayeringCase{"MainFolderIncludingKernelPaths",
                     "model",
                     "",
                     {{"EntityTypeNames.cpp", "#include \"Machining/Weave/Weave.h\"\n"
                                              "#include \"kernel/Database/EntityTypeTable.h\"\n"}},
                     false,
                     {"Machining/Weave's, across abi/", "\"kernel/Database/EntityTypeTable.h\", which is kernel's"},
                     MainFolders(),
                     "Main",
                     KernelSide()}),
    [](const ::testing::TestParamInfo<LayeringCase>& info) { return std::string(info.param.name); });

}  // namespace
