// Filling a large vector while the run may be stopped: a stopped run's fill ends with the plan's termination,
// a running one gives what assign gives. Each case runs on a thread of its own, whose first look at the stop
// reads the run at once.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"

#include "FixedRun.h"

namespace {

// Runs `work` on a fresh thread under the run; true when it ended by the plan's termination.
template <class Work>
bool TerminatedOnThread(CProgressStatus& run, Work work) {
  bool terminated = false;
  std::thread thread([&] {
    const CStopPollScope scope(&run);
    try {
      work();
    } catch (const CPlanTerminationException&) {
      terminated = true;
    }
  });
  thread.join();
  return terminated;
}

TEST(AssignPollingStop, AStoppedRunEndsTheFill) {
  CFixedRun stopped(true);
  std::vector<int> cells;
  EXPECT_TRUE(TerminatedOnThread(stopped, [&] { AssignPollingStop(cells, std::size_t(1) << 22, 7); }));
  EXPECT_LT(cells.size(), std::size_t(1) << 22);
}

TEST(AssignPollingStop, ARunningFillGivesWhatAssignGives) {
  CFixedRun running(false);
  for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(16384), std::size_t(16385), std::size_t(100000)}) {
    SCOPED_TRACE(n);
    std::vector<int> cells(5, 1), expected;
    expected.assign(n, 7);
    EXPECT_FALSE(TerminatedOnThread(running, [&] { AssignPollingStop(cells, n, 7); }));
    EXPECT_EQ(cells, expected);
  }
}

}  // namespace
