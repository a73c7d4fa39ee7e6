// The host's standard output and error belong to the host: a run that fails, however it fails (a macro that does
// not compile or fails at run time, a model that is not there, hostile parameters, a plan that runs out of
// room), writes nothing to file descriptors 1 and 2. Its failure reaches the host through the callback.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "KernelDatabaseTest.h"
#include "tests/Entry/ExampleMacros.h"
#include "tests/support/HostStreamCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using example_macros::Replaced;

std::vector<std::string> statuses;

void Record(int code, void* payload) {
  if (code == CallbackCode::Status) statuses.push_back(StatusFields(payload));
}

TEST(HostStreamsTest, FailingRunsWriteNothingToTheHostsStreams) {
  RegisterKernelClasses();
  const std::string raster = example_macros::BundledRaster();
  const std::string tool = R"("6.0000", "6.0000", "0.0000"], bDisplayDialogs);)";
  const std::string stepover = R"("0", "2.0000", "false")";
  const std::string box = R"("0.0000", "100.0000", "0.0000", "60.0000")";
  const struct {
    const char* name;
    std::string macro;
  } cases[] = {
      {"a macro that does not compile", "entityList main(const entity& e, const entityList& l) { return [e: ; }\n"},
      {"a run-time error in main",
       "entityList main(const entity& e, const entityList& l) {\n  int n = 0;\n  n = 7 / n;\n  return [e: e];\n}\n"},
      {"main returns no plan", "entityList main(const entity& e, const entityList& l) { return [e: ]; }\n"},
      {"a model that is not there", Replaced(raster, "stepped_block.stl", "no_such_model.stl")},
      {"a stepover of NaN", Replaced(raster, stepover, R"("0", "nan", "false")")},
      {"a zero stepover", Replaced(raster, stepover, R"("0", "0", "false")")},
      {"a negative cutter diameter", Replaced(raster, tool, R"("-6.0000", "-6.0000", "0.0000"], bDisplayDialogs);)")},
      {"an infinite box", Replaced(raster, box, R"("-1e300", "1e300", "-1e300", "1e300")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto macro = folder.Write("run.mco", c.macro);
    CEntryOptions options;
    options.pollInterval = std::chrono::milliseconds(1);
    options.mainProgressInterval = std::chrono::milliseconds(1);
    options.database.pageFileFolder = folder.path().string() + "/";
    statuses.clear();
    HostStreamCapture capture;
    RunEntryCommand(CString::FromUtf8(macro.string()), Record, options);
    capture.Stop();
    EXPECT_EQ(capture.Text(), "");
    // Each case is a failure the host hears of: a status, and never a streamed success.
    ASSERT_FALSE(statuses.empty());
  }
}

}  // namespace
