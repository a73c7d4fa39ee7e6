// A host that stops a long run: raster, area clearance and constant stepover over large boxes they take, told
// to stop at several moments of their run (from the box set's build to the stepping of the passes), and a
// linking plan over a large pass set told to stop while it links, at the default poll and at a short one, and
// the same plans over a model of a million triangles: `entry` returns within a second of the host's reply
// every time. A box of 10^6 x 10^6 mm, or the same box with a stepover or weave too fine for any machine,
// for raster's drops, area clearance's weave fill or constant stepover's weave, is refused at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "StrategyModels.h"
#include "tests/Entry/ExampleMacros.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Strategy { Raster, AreaClearance, ConstantStepover };

// The bundled raster macro with its bounding box grown to 10^6 x 10^6 mm, or the same for another plan.
std::string HugeBoxMacro(Strategy strategy) {
  const std::string raster = example_macros::Replaced(example_macros::BundledRaster(),
                                                      R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                                      R"("0", "1000000", "0", "1000000")");
  switch (strategy) {
    case Strategy::AreaClearance: return example_macros::AreaClearanceOf(raster);
    case Strategy::ConstantStepover: return example_macros::ConstantStepoverOf(raster);
    default: return raster;
  }
}

// Raster over a box of 20,000 x 20,000 mm: its drops are counted and allowed, and they take hours.
std::string LargeBoxRaster() {
  return example_macros::Replaced(example_macros::BundledRaster(), R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                  R"("0", "20000", "0", "20000")");
}

// Area clearance over a box of 400,000 x 400,000 mm: its weave fill is allowed, and lasts beyond the latest stop.
std::string LargeBoxAreaClearance() {
  return example_macros::AreaClearanceOf(example_macros::Replaced(example_macros::BundledRaster(),
                                                                  R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                                                  R"("0", "400000", "0", "400000")"));
}

// Constant stepover over a box of 20,000 x 20,000 mm: its weave fits, and its offsets take minutes.
std::string LargeBoxConstantStepover() {
  return example_macros::ConstantStepoverOf(example_macros::Replaced(example_macros::BundledRaster(),
                                                                     R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                                                     R"("0", "20000", "0", "20000")"));
}

constexpr int kRasterLinkingPlan = 5163;

struct StopHost {
  Clock::time_point start = Clock::now();
  std::chrono::milliseconds stopAt{0};
  // When set, the time to the stop counts from the first progress of this plan.
  int fromPlanType = 0;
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
  } else if (code == CallbackCode::Progress && !host.stopped) {
    auto* progress = static_cast<ProgressPayload*>(payload);
    if (host.fromPlanType != 0) {
      if (progress->planType != host.fromPlanType) return;
      host.fromPlanType = 0;
      host.start = Clock::now();
    }
    if (Clock::now() - host.start < host.stopAt) return;
    progress->reply = 1;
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
         return example_macros::Replaced(HugeBoxMacro(Strategy::Raster), R"("0", "2.0000", "false")",
                                         R"("0", "0.0001", "false")");
       }()},
      {"raster, its drops over the box", HugeBoxMacro(Strategy::Raster)},
      {"area clearance, its weave fill over the box", HugeBoxMacro(Strategy::AreaClearance)},
      {"constant stepover, its weave over the box", HugeBoxMacro(Strategy::ConstantStepover)},
      {"constant stepover 0.0001 mm apart",
       [] {
         return example_macros::Replaced(LargeBoxConstantStepover(), R"("60", "2", "6")", R"("60", "0.0001", "6")");
       }()},
      {"area clearance on a 0.0001 mm weave",
       [] {
         const std::string m =
             example_macros::Replaced(HugeBoxMacro(Strategy::AreaClearance), R"("ToolShankDiameter"])",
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

// The bundled raster passes 0.0005 mm apart: a hundred and twenty thousand passes. The host hears of the
// linking plan up to a poll after it starts and replies to the latest stop at the second poll after that, so
// the linking must last three polls and more: forty thousand passes were once linked before the latest stop,
// and eighty thousand once the orderer's walks were made linear.
std::string ManyPassesMacro() {
  return example_macros::Replaced(example_macros::BundledRaster(), R"("0", "2.0000", "false")",
                                  R"("0", "0.0005", "false")");
}

using std::chrono::milliseconds;

struct StopRun {
  const char* name;
  std::string macro;
  int fromPlanType;
  std::vector<milliseconds> stops;
};

// Each run stopped at each moment, at the default poll and at a short one: `entry` returns within a second.
void ExpectStopsObeyedWithinASecond(const TempFolder& folder, const std::vector<StopRun>& runs) {
  const milliseconds polls[] = {CEntryOptions{}.pollInterval, milliseconds(50)};
  for (const StopRun& run : runs) {
    const auto macro = folder.Write("run.mco", run.macro);
    for (const auto poll : polls)
      for (const auto stopAt : run.stops) {
        const std::string name = std::string(run.name) + ", poll " + std::to_string(poll.count()) + " ms, stop at " +
                                 std::to_string(stopAt.count()) + " ms";
        SCOPED_TRACE(name);
        CEntryOptions options;
        options.pollInterval = poll;
        options.database.pageFileFolder = folder.path().string() + "/";
        host = StopHost{};
        host.stopAt = stopAt;
        host.fromPlanType = run.fromPlanType;
        RunEntryCommand(CString::FromUtf8(macro.string()), Answer, options);
        const auto returned = Clock::now();
        ASSERT_TRUE(host.stopped) << "the run ended before the host's stop, status " << host.lastStatus;
        EXPECT_EQ(host.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
        const auto afterReply = std::chrono::duration_cast<milliseconds>(returned - host.replied).count();
        // The figures of every stop, for the reader comparing runs on machines under different loads.
        std::printf("stop: %s: returned %lld ms after the reply\n", name.c_str(), static_cast<long long>(afterReply));
        EXPECT_LT(afterReply, 1000);
      }
  }
}

const std::vector<milliseconds> kEarlyStops = {milliseconds(500), milliseconds(1000), milliseconds(3000),
                                               milliseconds(5000)};

TEST(HugeBoxStopTest, EntryReturnsWithinASecondOfTheHostsStop) {
  RegisterKernelClasses();
  TempFolder folder;
  std::vector<milliseconds> late = kEarlyStops;
  late.push_back(milliseconds(20000));
  ExpectStopsObeyedWithinASecond(
      folder, {
                  {"raster", LargeBoxRaster(), 0, late},
                  {"area clearance", LargeBoxAreaClearance(), 0, late},
                  {"constant stepover", LargeBoxConstantStepover(), 0, late},
              });
}

// The stop counts from the linking plan's first progress, once the passes are made.
TEST(HugeBoxStopTest, EntryReturnsWithinASecondOfTheHostsStopWhileLinking) {
  RegisterKernelClasses();
  TempFolder folder;
  ExpectStopsObeyedWithinASecond(folder,
                                 {{"linking many passes", ManyPassesMacro(), kRasterLinkingPlan, kEarlyStops}});
}

// A terrain of 999,698 triangles over 100 x 100 mm, machined finely enough that no plan ends within 5 s.
TEST(HugeBoxStopTest, EntryReturnsWithinASecondOfTheHostsStopOnAMillionTriangles) {
  RegisterKernelClasses();
  TempFolder folder;
  const std::filesystem::path model = folder.path() / "terrain.stl";
  strategy_models::WriteBinaryStl(model, drop_oracle::Terrain(707, 100, 7, false, false));
  const std::filesystem::path bundled = std::filesystem::path(MILLROOK_SOURCE_DIR) / "examples" / "stepped_block.stl";
  const std::string raster = example_macros::Replaced(
      example_macros::Replaced(example_macros::BundledRaster(), bundled.string(), model.string()),
      R"("0.0000", "100.0000", "0.0000", "60.0000")", R"("0", "100", "0", "100")");
  const auto finer = [](std::string macro, const char* from, const char* to) {
    return example_macros::Replaced(std::move(macro), from, to);
  };
  ExpectStopsObeyedWithinASecond(
      folder, {
                  {"raster", finer(raster, R"("0", "2.0000", "false")", R"("0", "0.0500", "false")"), 0, kEarlyStops},
                  {"area clearance",
                   finer(example_macros::AreaClearanceOf(raster), R"("0", "-55", "5", "6", "6"])",
                         R"("0", "-55", "0.2", "6", "6"])"),
                   0, kEarlyStops},
                  {"constant stepover",
                   finer(example_macros::ConstantStepoverOf(raster), R"("60", "2", "6")", R"("60", "0.3", "6")"), 0,
                   kEarlyStops},
              });
}

}  // namespace
