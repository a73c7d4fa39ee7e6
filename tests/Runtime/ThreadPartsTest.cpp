// Parts of a loop run at once on threads kept for the run: every part once, the caller's database and stop run
// on every part, the lowest failure rethrown after all have ended, calls inside parts ending, and no new threads
// for each call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Exceptions.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/ThreadParts.h"

#include "FixedRun.h"

namespace {

// Sets MILLROOK_THREADS for a scope.
class CThreadsSetting {
public:
  explicit CThreadsSetting(int threads) {
    if (const char* old = std::getenv("MILLROOK_THREADS")) old_ = old, had_ = true;
    ::setenv("MILLROOK_THREADS", std::to_string(threads).c_str(), 1);
  }
  ~CThreadsSetting() {
    if (had_) ::setenv("MILLROOK_THREADS", old_.c_str(), 1);
    else ::unsetenv("MILLROOK_THREADS");
  }

private:
  std::string old_;
  bool had_ = false;
};

class ThreadParts : public testing::TestWithParam<int> {};

TEST_P(ThreadParts, EveryPartRunsOnceWithTheCallersDatabaseAndRun) {
  const CThreadsSetting threads(GetParam());
  CThreadDatabaseBase database;
  const CThreadDatabaseScope databaseScope(&database);
  CFixedRun running(false);
  const CStopPollScope stopScope(&running);
  for (const int parts : {2, 3, 8, 33}) {
    SCOPED_TRACE(parts);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
    std::atomic<int> strangers{0};
    RunInParts(parts, [&](int part) {
      runs[static_cast<std::size_t>(part)].fetch_add(1);
      if (GetThreadDatabase() != &database || StopPollStatus() != &running) strangers.fetch_add(1);
    });
    for (const std::atomic<int>& n : runs) EXPECT_EQ(n.load(), 1);
    EXPECT_EQ(strangers.load(), 0);
  }
}

TEST_P(ThreadParts, TheLowestFailureIsRethrownAfterEveryPartHasEnded) {
  const CThreadsSetting threads(GetParam());
  std::atomic<int> ended{0};
  try {
    RunInParts(8, [&](int part) {
      std::this_thread::sleep_for(std::chrono::milliseconds(part == 6 ? 20 : 1));
      ended.fetch_add(1);
      if (part == 3 || part == 6) throw std::runtime_error("part " + std::to_string(part));
    });
    ADD_FAILURE() << "no failure rethrown";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "part 3");
  }
  EXPECT_EQ(ended.load(), 8);
}

TEST_P(ThreadParts, AStoppedRunEndsEveryPart) {
  const CThreadsSetting threads(GetParam());
  CFixedRun stopped(true);
  const CStopPollScope stopScope(&stopped);
  std::atomic<int> stoppedParts{0};
  EXPECT_THROW(RunInParts(8,
                          [&](int) {
                            try {
                              for (;;) PollStop();
                            } catch (const CPlanTerminationException&) {
                              stoppedParts.fetch_add(1);
                              throw;
                            }
                          }),
               CPlanTerminationException);
  EXPECT_EQ(stoppedParts.load(), 8);
}

TEST_P(ThreadParts, PartsThatRunPartsEnd) {
  const CThreadsSetting threads(GetParam());
  std::atomic<int> inner{0};
  for (int round = 0; round < 20; ++round)
    RunInParts(8, [&](int) {
      RunInParts(8, [&](int) {
        RunInParts(3, [&](int) { inner.fetch_add(1); });
      });
    });
  EXPECT_EQ(inner.load(), 20 * 8 * 8 * 3);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadParts, testing::Values(1, 2, 8));

// Counts the threads that ever ran a part.
std::atomic<int> g_partThreads{0};
struct CPartThread {
  CPartThread() { g_partThreads.fetch_add(1); }
};
thread_local CPartThread t_partThread;

TEST(ThreadPartsPool, CallsReuseTheThreadsOfEarlierCalls) {
  const CThreadsSetting threads(8);
  for (int call = 0; call < 30; ++call)
    RunInParts(8, [&](int) {
      (void)&t_partThread;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  // Every thread any earlier test started is counted too when it ran here; a thread for each part would be 211.
  EXPECT_LE(g_partThreads.load(), static_cast<int>(std::max(16u, std::thread::hardware_concurrency())));
  EXPECT_GE(g_partThreads.load(), 1);
}

}  // namespace
