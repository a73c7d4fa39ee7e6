/*
 * Drives nested progress scopes against one CPlanRunState and checks the percent they show and
 * commit. A scope maps its own 0..1 onto a slice of its parent, and SetProgress writes the
 * position to the shared state, then blocks while the run is paused or throws once it has ended.
 * Closing a scope shows its end without committing it, so the state can return to the last
 * committed percent after an exception. The pause tests report from a worker thread while the main
 * thread changes the state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/Exceptions.h"
#include "Runtime/PlanRunState.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/TimerCategory.h"

namespace {

constexpr auto kStage = static_cast<MessageId>(1234);  // any id: the scope only names its timer after it

class ProgressScopeTest : public ::testing::Test {
protected:
  CPlanRunState state;
  CTimerCategory primary{CTimerCategory::kPrimaryNameId};
};

TEST_F(ProgressScopeTest, StagesMapIntoTheRunAndCommitWhatTheyReport) {
  CProgressScope root(&state, primary);
  {
    // The last argument is where the stage ends within its parent, not how long it is: 0.5 here
    // and 1.0 for the second stage give 0..0.5 and 0.5..1.
    CProgressScope first = CProgressScope::ConstructStage(root, kStage, 0.5f);
    EXPECT_EQ(first.From(), 0.0f);
    EXPECT_EQ(first.To(), 0.5f);
    first.SetProgress(0.5f);
    EXPECT_EQ(state.GetShownPercent(), 25);
    EXPECT_EQ(state.GetCommittedPercent(), 25);
  }
  // Closed without Finish: the end is shown but not committed.
  EXPECT_EQ(state.GetShownPercent(), 50);
  EXPECT_EQ(state.GetCommittedPercent(), 25);
  CProgressScope second = CProgressScope::ConstructStage(root, kStage, 1.0f);
  EXPECT_EQ(second.From(), 0.5f);
  EXPECT_EQ(second.To(), 1.0f);
  // Starting the next stage commits its start, which takes in the end that the first stage had
  // merely shown.
  EXPECT_EQ(state.GetCommittedPercent(), 50);
  second.SetProgress(0.25f);
  // 0.5 + 0.25 * 0.5 is 0.625, shown as 62.
  EXPECT_EQ(state.GetShownPercent(), 62);
  second.Finish();
  EXPECT_EQ(state.GetShownPercent(), 100);
  EXPECT_EQ(state.GetCommittedPercent(), 100);
}

TEST_F(ProgressScopeTest, NestedStagesNarrowTheRange) {
  CProgressScope root(&state, primary);
  CProgressScope outer = CProgressScope::ConstructStage(root, kStage, 0.8f);  // 0 .. 0.8
  outer.SetProgress(0.5f);                                                  // at 0.4
  CProgressScope inner = CProgressScope::ConstructStage(outer, kStage, 1.0f);  // 0.4 .. 0.8
  EXPECT_FLOAT_EQ(inner.From(), 0.4f);
  EXPECT_FLOAT_EQ(inner.To(), 0.8f);
  EXPECT_EQ(state.GetCommittedPercent(), 40);
  CProgressScope innermost = CProgressScope::ConstructStage(inner, kStage, 0.5f);  // 0.4 .. 0.6
  innermost.SetProgress(0.5f);
  EXPECT_EQ(state.GetShownPercent(), 50);
  // Opening a stage moves its parent's position to the stage's end at once, although innermost
  // itself is just half way.
  EXPECT_FLOAT_EQ(inner.Current(), innermost.To());
}

TEST_F(ProgressScopeTest, EmptyRangesReportTheirOnePosition) {
  CProgressScope root(&state, primary);
  root.SetProgress(0.3f);
  // An end before the current position, -1 against 0.3, gives an empty range at 0.3 rather than
  // one running backwards.
  CProgressScope empty = CProgressScope::ConstructStage(root, kStage, -1.0f);
  EXPECT_EQ(empty.From(), empty.To());
  EXPECT_FLOAT_EQ(empty.From(), 0.3f);
  for (float fraction : {0.0f, 0.5f, 1.0f}) {
    empty.SetProgress(fraction);
    EXPECT_EQ(state.GetShownPercent(), 30) << fraction;
  }
  // A stage of an empty range is empty too, at the same position.
  CProgressScope inside = CProgressScope::ConstructStage(empty, kStage, 0.9f);
  EXPECT_EQ(inside.To(), empty.From());
  inside.SetProgress(0.7f);
  EXPECT_EQ(state.GetShownPercent(), 30);
}

TEST_F(ProgressScopeTest, CancellationThrowsTerminationWithoutChangingThePercent) {
  CProgressScope root(&state, primary);
  root.SetProgress(0.4f);
  state.SetState(PlanState::Cancelled);
  // A negative fraction leaves the percent alone but still looks at the run state, so work can ask
  // whether it was cancelled without moving the display.
  EXPECT_THROW(root.SetProgress(-1.0f), CPlanTerminationException);
  EXPECT_EQ(state.GetShownPercent(), 40);
  // Every state but executing ends the run.
  for (PlanState over : {PlanState::Completed, PlanState::Failed, PlanState{0}}) {
    state.SetState(over);
    EXPECT_THROW(root.SetProgress(0.5f), CPlanTerminationException) << static_cast<int>(over);
  }
}

TEST_F(ProgressScopeTest, UnwindingShowsStageEndsThatTheExecutionerCanTakeBack) {
  CProgressScope root(&state, primary);
  try {
    CProgressScope stage = CProgressScope::ConstructStage(root, kStage, 0.6f);
    stage.SetProgress(0.5f);
    state.SetState(PlanState::Cancelled);
    // The position is stored before the state is checked, so 0.75 of 0.6 commits 45 although the
    // call throws. Unwinding then closes the stage and shows its end, 60, which must stay
    // uncommitted.
    stage.SetProgress(0.75f);
    ADD_FAILURE() << "the cancelled run went on";
  } catch (const CPlanTerminationException&) {
  }
  EXPECT_EQ(state.GetShownPercent(), 60);
  EXPECT_EQ(state.GetCommittedPercent(), 45);
  state.RestoreCommittedPercent();
  EXPECT_EQ(state.GetShownPercent(), 45);
}

TEST_F(ProgressScopeTest, SilentScopesNeverReportNorStop) {
  state.SetState(PlanState::Cancelled);
  CProgressScope silent = CProgressScope::ConstructSilent();
  EXPECT_TRUE(silent.IsSilent());
  EXPECT_NO_THROW(silent.SetProgress(0.5f));
  CProgressScope stage = CProgressScope::ConstructStage(silent, kStage, 0.5f);
  EXPECT_TRUE(stage.IsSilent());
  EXPECT_NO_THROW(stage.SetProgress(-1.0f));
  // The root category switches reporting off even with a status to report to.
  CProgressScope onRoot(&state, GetRootTimerCategory());
  // The run is still cancelled, so a scope that reported to this state would throw here.
  EXPECT_NO_THROW(onRoot.SetProgress(0.9f));
  onRoot.Finish();
  EXPECT_EQ(state.GetShownPercent(), 0);
  EXPECT_TRUE(GetRootTimerCategory().Samples().empty());
}

TEST_F(ProgressScopeTest, ScopesTimeThemselvesIntoTheirCategory) {
  {
    CProgressScope root(&state, primary);
    CProgressScope stage = CProgressScope::ConstructStage(root, kStage, 0.5f);
    stage.Finish();
    // The destructor follows this explicit stop and must not add a second sample.
    stage.StopTimer();
  }
  std::int64_t samples = 0;
  for (const auto& bin : primary.Samples()) samples += bin.second;
  // The stage and the root, each once: stage timings collapse onto the parent's category.
  EXPECT_EQ(samples, 2);
}

TEST_F(ProgressScopeTest, PausedRunBlocksUntilResumed) {
  // The short poll is set before the worker starts. The 30 ms sleep below then spans about six
  // polls, enough to show that waking with the state still Paused does not end the wait.
  state.SetPausePoll(std::chrono::milliseconds(5));
  state.SetState(PlanState::Paused);
  std::atomic<bool> returned{false};
  std::atomic<bool> terminated{false};
  std::thread worker([&] {
    CProgressScope root(&state, primary);
    try {
      root.SetProgress(0.5f);
    } catch (const CPlanTerminationException&) {
      terminated = true;
    }
    returned = true;
  });
  while (state.GetShownPercent() != 50) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned.load());
  state.SetState(PlanState::Executing);
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(terminated.load());
}

TEST_F(ProgressScopeTest, PausedRunThatIsCancelledStops) {
  EXPECT_EQ(CPlanRunState::kPausePoll, std::chrono::milliseconds(1000));
  state.SetState(PlanState::Paused);
  std::atomic<bool> terminated{false};
  std::thread worker([&] {
    CProgressScope root(&state, primary);
    // The exception is caught inside the thread because one leaving it would end the whole test
    // program.
    try {
      root.SetProgress(0.2f);
    } catch (const CPlanTerminationException&) {
      terminated = true;
    }
  });
  while (state.GetShownPercent() != 20) std::this_thread::yield();
  // A state change wakes the paused run at once, without waiting for the poll.
  state.SetState(PlanState::Cancelled);
  worker.join();
  EXPECT_TRUE(terminated.load());
}

}  // namespace
