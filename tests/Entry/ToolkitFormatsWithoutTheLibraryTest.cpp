// CATIA and Parasolid files through `entry` while the settings name a CAD data-exchange library that is not
// there: one macro loads a CATIA v5 part, a CATIA v4 model and a Parasolid file and boxes each; the run ends
// with a failed plan, streams nothing, and the kernel-run process ends normally.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

#ifdef MILLROOK_KERNEL_RUN
TEST(ToolkitFormatsWithoutTheLibrary, RunEndsWithAFailedPlanAndStreamsNothing) {
  TempFolder folder;
  const std::string library = (folder.path() / "absent" / "libGAXO.so").string();
  const auto settings = folder.Write("kernel-settings.ini", "[6.0\\Settings]\nCAD Toolkit Library=" + library + "\n");
  std::string macro = "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans) {\n";
  const std::vector<std::string> files = {"part.CATPart", "model.model", "body.x_t"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    macro += "  entity ekLoader" + n + " = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
             folder.Write(files[i], "opaque").string() + "\\\"\"], false);\n";
    macro += "  entity ekBox" + n + " = CreatePlan(5157, [s: \"Surfaces\"], [e: ekLoader" + n +
             "], [s: ], [s: ], false);\n";
  }
  macro += "  return ekBox0;\n}\n";
  const auto path = folder.Write("load.mco", macro);

  setenv("MILLROOK_KERNEL_SETTINGS", settings.string().c_str(), 1);
  const testing_support::ToolRun run = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {path.string()});
  unsetenv("MILLROOK_KERNEL_SETTINGS");
  // The run failed, and kernel-run says so by its status.
  ASSERT_EQ(run.exitCode, 1) << run.err;
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("200 ", 0) != 0) lines.push_back(line);
  // No toolpath or boundary record, and one of the two ends a failed run may report: a poll that sees the first
  // loader fail reports it and stops polling; when every plan has ended before the first poll (a loaded machine),
  // the run names the first loader, whose failure the returned box did not complete by.
  const std::vector<std::string> polled = {"100 5153 101", "100 0 104"};
  const std::vector<std::string> ended = {"100 5153 101"};
  EXPECT_TRUE(lines == polled || lines == ended) << run.out;
}
#endif

}  // namespace
