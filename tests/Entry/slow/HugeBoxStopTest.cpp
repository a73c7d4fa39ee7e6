// A host that stops a long run: raster and area clearance plans over a box of 10^6 x 10^6 mm, told to stop
// at several moments of their run (from the box set's build to the stepping of the passes), at the default poll
// and at a short one. `entry` returns within a second of
// the host's reply every time, wherever the plan is (laying out, trimming, dropping, linking).

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bundled raster macro with its bounding box grown to 10^6 x 10^6 mm, and the same preparation for an area
// clearance plan.
std::string HugeBoxMacro(bool areaClearance) {
  std::string macro = ReadText(kSource / "examples" / "raster_linking.mco.in");
  macro.replace(macro.find("@MODEL@"), 7, (kSource / "examples" / "stepped_block.stl").string());
  const std::string box = R"("0.0000", "100.0000", "0.0000", "60.0000")";
  macro.replace(macro.find(box), box.size(), R"("0", "1000000", "0", "1000000")");
  if (!areaClearance) return macro;
  const std::size_t from = macro.find("// Raster Passes Plan");
  macro.replace(from, macro.find("return [e:") - from,
                "entity ekPlan4 = CreatePlan(5173, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                " [s: \"ToolCornerRadius\", \"PosZLo\", \"Stepdown\", \"ToolCutterDiameter\", \"ToolShankDiameter\"],"
                " [s: \"0\", \"-55\", \"5\", \"6\", \"6\"], bDisplayDialogs);\n"
                "entity ekPlan5 = CreatePlan(5149, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\","
                " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
  return macro;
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
         std::string m = HugeBoxMacro(false);
         const std::string stepover = R"("0", "2.0000", "false")";
         return m.replace(m.find(stepover), stepover.size(), R"("0", "0.0001", "false")");
       }()},
      {"area clearance on a 0.0001 mm weave",
       [] {
         std::string m = HugeBoxMacro(true);
         const std::string names = R"("ToolShankDiameter"])";
         const std::string values = R"("6", "6"])";
         m.replace(m.find(names), names.size(), R"("ToolShankDiameter", "MachWeaveResolution"])");
         return m.replace(m.find(values), values.size(), R"("6", "6", "0.0001"])");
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
