// A host that decides to stop on another thread (the window's Stop, the batch run's signal) calls the wake the
// kernel handed it before the macro ran (code 1400): the kernel asks it at once, while plans run at the
// protocol's 2000 ms poll and while "main" runs at its 1000 ms interval, so `entry` returns well within a
// second of the host's decision. A wake that comes after the run has ended does nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Entry/ExampleMacros.h"
#include "tests/support/TempFolder.h"

namespace host_stop_wake {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The host: the stop it decides on another thread a while after the first progress message, and what it saw.
struct WakingHost {
  milliseconds decideAfter{300};
  StopWakePayload wake{0, nullptr};
  int wakesHanded = 0;
  std::atomic<bool> stop{false};
  Clock::time_point decided{};
  Clock::time_point firstAskAfterDecision{};
  std::thread decider;
  int lastStatus = -1;
};
WakingHost* host = nullptr;

void Answer(int code, void* payload) {
  if (code == CallbackCode::StopWake) {
    std::memcpy(&host->wake, payload, sizeof host->wake);
    ++host->wakesHanded;
  } else if (code == CallbackCode::Status) {
    StatusPayload status;
    std::memcpy(&status, payload, sizeof status);
    host->lastStatus = status.status;
  } else if (code == CallbackCode::Progress) {
    if (host->stop.load()) {
      if (host->firstAskAfterDecision == Clock::time_point{}) host->firstAskAfterDecision = Clock::now();
      static_cast<ProgressPayload*>(payload)->reply = 1;
    } else if (!host->decider.joinable()) {
      host->decider = std::thread([h = host] {
        std::this_thread::sleep_for(h->decideAfter);
        h->decided = Clock::now();
        h->stop.store(true);
        if (h->wake.wake) h->wake.wake(h->wake.run);
      });
    }
  }
}

// Runs `macro` at the protocol's intervals; the milliseconds from the host's decision to the return.
long long StopAndTime(const std::string& macro, WakingHost& waking) {
  TempFolder folder;
  const auto path = folder.Write("run.mco", macro);
  CEntryOptions options;
  options.database.pageFileFolder = folder.path().string() + "/";
  host = &waking;
  RunEntryCommand(CString::FromUtf8(path.string()), Answer, options);
  const auto returned = Clock::now();
  if (waking.decider.joinable()) waking.decider.join();
  host = nullptr;
  return std::chrono::duration_cast<milliseconds>(returned - waking.decided).count();
}

// Raster over a box of 4,800 x 4,800 mm: its drops outlast every stop the tests decide, and its layout stays
// within the points a raster may have.
std::string LongRaster() {
  return example_macros::Replaced(example_macros::BundledRaster(), R"("0.0000", "100.0000", "0.0000", "60.0000")",
                                  R"("0", "4800", "0", "4800")");
}

TEST(HostStopWake, AWokenPollAsksForTheStopAtOnceWhilePlansRun) {
  RegisterKernelClasses();
  // Decided at several moments between two polls.
  for (const milliseconds decideAfter : {milliseconds(100), milliseconds(700), milliseconds(1500)}) {
    SCOPED_TRACE(decideAfter.count());
    WakingHost waking;
    waking.decideAfter = decideAfter;
    const long long afterDecision = StopAndTime(LongRaster(), waking);
    EXPECT_EQ(waking.wakesHanded, 1);
    ASSERT_TRUE(waking.stop.load()) << "the run ended before the host decided, status " << waking.lastStatus;
    EXPECT_EQ(waking.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
    // The protocol's poll would ask up to two seconds later.
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(waking.firstAskAfterDecision - waking.decided).count(), 200);
    EXPECT_LT(afterDecision, 1000);
  }
}

TEST(HostStopWake, AWokenMainAsksForTheStopAtOnce) {
  RegisterKernelClasses();
  const std::string macro =
      "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans) {\n"
      "  entity ekBox = CreatePlan(5157, [s: ], [e: ], [s: \"XMin\", \"XMax\", \"YMin\", \"YMax\"], "
      "[s: \"0\", \"1\", \"0\", \"1\"], false);\n"
      "  while (true) { }\n  return ekBox;\n}\n";
  WakingHost waking;
  const long long afterDecision = StopAndTime(macro, waking);
  ASSERT_TRUE(waking.stop.load());
  EXPECT_EQ(waking.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
  // "main" reports every second on its own.
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(waking.firstAskAfterDecision - waking.decided).count(), 200);
  EXPECT_LT(afterDecision, 500);
}

TEST(HostStopWake, AWakeAfterTheRunHasEndedDoesNothing) {
  RegisterKernelClasses();
  WakingHost waking;
  waking.decideAfter = milliseconds(0);
  StopAndTime(LongRaster(), waking);
  ASSERT_NE(waking.wake.wake, nullptr);
  waking.wake.wake(waking.wake.run);
  // The next run has a number of its own and runs on to the stop its host decides.
  WakingHost next;
  next.decideAfter = milliseconds(500);
  StopAndTime(LongRaster(), next);
  EXPECT_NE(next.wake.run, waking.wake.run);
  EXPECT_EQ(next.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
}

}  // namespace
}  // namespace host_stop_wake
