// A host that stops a long run: raster and area clearance plans over a box of 10^6 x 10^6 mm, told to stop at
// several moments of their run (from the box set's build to the stepping of the passes), at the default poll and
// at a short one: `entry` returns within a second of the host's reply every time. The same box with a stepover
// or weave too fine for any machine is refused at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Entry/ExampleMacros.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bundled raster macro with its bounding box grown to 10^6 x 10^6 mm, or the same for an area clearance plan.
std::string HugeBoxMacro(bool areaClearance) {
  const std::string raster = example_macros::Replaced(example_macros::BundledRaster(),
                                                      R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                                      R"("0", "1000000", "0", "1000000")");
  return areaClearance ? example_macros::AreaClearanceOf(raster) : raster;
}

struct StopHost {
  Clock::time_point start = Clock::now();
  std::chrono::milliseconds stopAt{0};
  Clock::time_point replied{};
  bool stopped = false;
  int lastStatus = -1;
};
StopHost host;

void Answer(int code, void* payload) {
  if (code == CallbackCode::Status) {
    StatusPayload status;
    std::memcpy(&status, payload, sizeof status);
    host.lastStatus = status.status;
  } else if (code == CallbackCode::Progress && !host.stopped && Clock::now() - host.start >= host.stopAt) {
    static_cast<ProgressPayload*>(payload)->reply = 1;
    host.stopped = true;
    host.replied = Clock::now();
  }
}

// The same box with a stepover or a weave resolution that would make more passes or fibres than any machine
// holds: the plan is refused at once, before its box set or weave is built.
TEST(HugeBoxStopTest, AJobTooLargeForTheMachineIsRefusedAtOnce) {
  RegisterKernelClasses();
  TempFolder folder;
  const struct {
    const char* name;
    std::string macro;
  } cases[] = {
      {"raster 0.0001 mm apart",
       [] {
         return example_macros::Replaced(HugeBoxMacro(false), R"("0", "2.0000", "false")", R"("0", "0.0001", "false")");
       }()},
      {"area clearance on a 0.0001 mm weave",
       [] {
         const std::string m = example_macros::Replaced(HugeBoxMacro(true), R"("ToolShankDiameter"])",
                                                        R"("ToolShankDiameter", "MachWeaveResolution"])");
         return example_macros::Replaced(m, R"("6", "6"])", R"("6", "6", "0.0001"])");
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto macro = folder.Write("refused.mco", c.macro);
    CEntryOptions options;
    options.database.pageFileFolder = folder.path().string() + "/";
    host = StopHost{};
    host.stopAt = std::chrono::hours(1);
    RunEntryCommand(CString::FromUtf8(macro.string()), Answer, options);
    EXPECT_EQ(host.lastStatus, static_cast<int>(EntryStatus::PlanFailed));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - host.start).count(), 1000);
  }
}

TEST(HugeBoxStopTest, EntryReturnsWithinASecondOfTheHostsStop) {
  RegisterKernelClasses();
  TempFolder folder;
  const struct {
    const char* name;
    bool areaClearance;
  } plans[] = {{"raster", false}, {"area clearance", true}};
  using std::chrono::milliseconds;
  const milliseconds stops[] = {milliseconds(500), milliseconds(1000), milliseconds(3000), milliseconds(5000),
                                milliseconds(20000)};
  const milliseconds polls[] = {CEntryOptions{}.pollInterval, milliseconds(50)};
  for (const auto& plan : plans) {
    const auto macro =
        folder.Write(std::string(plan.areaClearance ? "area" : "raster") + ".mco", HugeBoxMacro(plan.areaClearance));
    for (const auto poll : polls)
      for (const auto stopAt : stops) {
        SCOPED_TRACE(std::string(plan.name) + ", poll " + std::to_string(poll.count()) + " ms, stop at " +
                     std::to_string(stopAt.count()) + " ms");
        CEntryOptions options;
        options.pollInterval = poll;
        options.database.pageFileFolder = folder.path().string() + "/";
        host = StopHost{};
        host.stopAt = stopAt;
        RunEntryCommand(CString::FromUtf8(macro.string()), Answer, options);
        const auto returned = Clock::now();
        ASSERT_TRUE(host.stopped) << "the run ended before the host's stop, status " << host.lastStatus;
        EXPECT_EQ(host.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned - host.replied).count(), 1000);
      }
  }
}

}  // namespace
