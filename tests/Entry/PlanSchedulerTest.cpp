/*
 * Checks the order, states and failure rules of the plan scheduler. The fixture plays the worker
 * on the test's own thread: it submits scripted plans, takes the ready ones, runs them and records
 * how they finished, which in turn frees or fails their dependants. Only the log test at the end
 * takes a plan on a second thread. Direct record lookups are made while holding the scheduler's
 * lock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Entry/PlanScheduler.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "ScriptedPlans.h"
#include "platform/ThreadId.h"

namespace {

using enum PlanState;  // the alias itself: clang 14 takes no alias here

// Reports failure by its return value, so RunAll needs no exception handling.
PlanRunOutcome Fails(CPlanRecord&) { return PlanRunOutcome::Failed; }

// Drives the scheduler as one worker would, without threads, so that every step is deterministic.
class SchedulerTest : public ::testing::Test {
protected:
  ScriptedPlans plans;
  // Built from the plans and therefore declared after them, so it is also destroyed first. The
  // null argument means that these tests run without a log.
  CPlanScheduler scheduler{plans, nullptr};

  // The script is added first because Submit reads the plan and throws for a key that has none.
  void Submit(CEntityKey key, ScriptedPlan plan) {
    plans.Add(key, std::move(plan));
    EXPECT_TRUE(scheduler.Submit(key));
  }
  PlanRecordState StateOf(CEntityKey key) {
    std::lock_guard guard(scheduler.GetLock());
    return scheduler.FindRecord(key)->GetState();
  }
  // Takes and finishes ready plans in the scheduler's order until none is left; returns the order.
  std::vector<CEntityKey> RunAll() {
    std::vector<CEntityKey> order;
    // A null result ends the loop when nothing is ready, so a plan that stays blocked cannot hang
    // the test.
    while (auto record = scheduler.GetPlanToProcess()) {
      order.push_back(record->GetPlanKey());
      const PlanRunOutcome outcome = plans.RunPlan(record->GetPlanKey(), *record);
      // Finishing each plan before taking the next lets its dependants become ready within the
      // same loop. An outcome other than Completed is recorded as Failed.
      scheduler.RecordFinished(*record, outcome == PlanRunOutcome::Completed ? Completed : Failed);
    }
    return order;
  }
};

TEST_F(SchedulerTest, FailedPlanFailsItsWholeChainWithoutRunningIt) {
  Submit(1, {.run = Fails});
  Submit(2, {.inputs = {1}});
  Submit(3, {.inputs = {2}});
  // Only plan 1 is handed out. Its failure passes to 2 and through 2 to 3, although neither of
  // them ran.
  EXPECT_EQ(RunAll(), std::vector<CEntityKey>{1});
  EXPECT_EQ(StateOf(1), Failed);
  EXPECT_EQ(StateOf(2), Failed);
  EXPECT_EQ(StateOf(3), Failed);
  EXPECT_TRUE(scheduler.AllPlansDone());
}

struct SuppressionCase {
  const char* name;
  bool suppressedFirst;
};

// Runs the same check with the suppressing plan before and after the plain one, so that the result
// cannot depend on the dependants' order.
class PerDependantSuppression : public SchedulerTest, public ::testing::WithParamInterface<SuppressionCase> {};

TEST_P(PerDependantSuppression, OnlyTheDependantThatSuppressesRuns) {
  Submit(1, {.run = Fails});
  // With suppressedFirst true, plan 2 suppresses and 3 is plain; with false it is the reverse. The
  // submission order stays 2, 3 either way.
  const CEntityKey suppressing = GetParam().suppressedFirst ? 2 : 3;
  const CEntityKey plain = GetParam().suppressedFirst ? 3 : 2;
  plans.Add(suppressing, {.inputs = {1}, .suppressFail = true});
  plans.Add(plain, {.inputs = {1}});
  EXPECT_TRUE(scheduler.Submit(2));
  EXPECT_TRUE(scheduler.Submit(3));
  // The suppressing plan runs and completes despite its failed input; the plain one fails without
  // being run.
  EXPECT_EQ(RunAll(), (std::vector<CEntityKey>{1, suppressing}));
  EXPECT_EQ(StateOf(suppressing), Completed);
  EXPECT_EQ(StateOf(plain), Failed);
  // One dependant was not let through, so the failure ends the run.
  std::lock_guard guard(scheduler.GetLock());
  EXPECT_FALSE(scheduler.FindRecord(1)->IsFailureSuppressed());
}

INSTANTIATE_TEST_SUITE_P(BothListOrders, PerDependantSuppression,
                         ::testing::Values(SuppressionCase{"SuppressingFirst", true},
                                           SuppressionCase{"SuppressingLast", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the flag sits on the failing plan and not on a dependant, so 2 and 3 both run without a
// flag of their own.
TEST_F(SchedulerTest, FailureSuppressedByThePlanItselfLetsEveryDependantThroughAndDoesNotEndTheRun) {
  Submit(1, {.suppressFail = true, .run = Fails});
  Submit(2, {.inputs = {1}});
  Submit(3, {.inputs = {1}});
  EXPECT_EQ(RunAll(), (std::vector<CEntityKey>{1, 2, 3}));
  std::lock_guard guard(scheduler.GetLock());
  EXPECT_TRUE(scheduler.FindRecord(1)->IsFailureSuppressed());
}

TEST_F(SchedulerTest, UnsuppressedFailureWithoutDependantsEndsTheRun) {
  Submit(1, {.run = Fails});
  RunAll();
  std::lock_guard guard(scheduler.GetLock());
  // With no dependant to let the failure through and no flag on the plan, the failure counts as
  // unsuppressed.
  EXPECT_FALSE(scheduler.FindRecord(1)->IsFailureSuppressed());
}

TEST_F(SchedulerTest, InputListedTwiceBlocksOnce) {
  Submit(1, {});
  Submit(2, {.inputs = {1, 1}});
  {
    std::lock_guard guard(scheduler.GetLock());
    // Input 1 finishes just once, so a count of 2 would wait for a second finish that never comes.
    EXPECT_EQ(scheduler.FindRecord(2)->GetPendingInputs(), 1);
  }
  EXPECT_EQ(RunAll(), (std::vector<CEntityKey>{1, 2}));
  EXPECT_EQ(StateOf(2), Completed);
}

TEST_F(SchedulerTest, DroppedRecordsGoAndTheRestStillRunAfterTheirInputs) {
  Submit(1, {});
  Submit(2, {});
  Submit(3, {.inputs = {1}});
  EXPECT_EQ(RunAll(), (std::vector<CEntityKey>{1, 2, 3}));
  Submit(4, {.inputs = {3}});
  {
    std::lock_guard guard(scheduler.GetLock());
    // The lock is taken by the caller here and covers the drop and the checks after it. Of the
    // four records, 3 and 4 remain.
    scheduler.DropRecords({1, 2});
    EXPECT_EQ(scheduler.GetRecords().size(), 2u);
    EXPECT_EQ(scheduler.FindRecord(1), nullptr);
  }
  // Plan 4 still runs although plan 1, an input of its own input 3, is gone.
  EXPECT_EQ(RunAll(), std::vector<CEntityKey>{4});
  EXPECT_EQ(StateOf(4), Completed);
}

struct FinalInputCase {
  const char* name;
  PlanRunOutcome inputOutcome;
};

// Takes the outcome of the input as its parameter, since a failed input has to behave like a
// completed one here.
class FinalInput : public SchedulerTest, public ::testing::WithParamInterface<FinalInputCase> {};

TEST_P(FinalInput, DoesNotBlockALaterSubmission) {
  const PlanRunOutcome outcome = GetParam().inputOutcome;
  Submit(1, {.run = [outcome](CPlanRecord&) { return outcome; }});
  RunAll();
  // The input is already final when plan 2 arrives, so even its failure is not passed on. A
  // dependant submitted before the failure would have failed with it.
  Submit(2, {.inputs = {1}});
  EXPECT_EQ(StateOf(2), Ready);
  EXPECT_EQ(RunAll(), std::vector<CEntityKey>{2});
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FinalInput,
                         ::testing::Values(FinalInputCase{"Completed", PlanRunOutcome::Completed},
                                           FinalInputCase{"Failed", PlanRunOutcome::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, InputNeverSubmittedDoesNotBlock) {
  // Key 99 has no record, so there is nothing to wait for and the plan is ready at once.
  Submit(2, {.inputs = {99}});
  EXPECT_EQ(StateOf(2), Ready);
}

TEST_F(SchedulerTest, PausedSchedulerHandsOutNothingAndResumesInSubmissionOrder) {
  scheduler.SetPaused(true);
  Submit(3, {});
  Submit(1, {});
  Submit(2, {});
  // Three plans are ready, yet the paused scheduler returns null at once and does not wait for a
  // resume.
  EXPECT_EQ(scheduler.GetPlanToProcess(), nullptr);
  scheduler.SetPaused(false);
  // The order is that of submission, 3, 1, 2, and not that of the keys.
  EXPECT_EQ(RunAll(), (std::vector<CEntityKey>{3, 1, 2}));
}

TEST_F(SchedulerTest, PausingMovesExecutingRecordsToPausedAndBack) {
  Submit(1, {});
  // Taking the plan marks it executing; a record still waiting to be taken would not show the
  // change to Paused.
  auto record = scheduler.GetPlanToProcess();
  scheduler.SetPaused(true);
  EXPECT_EQ(record->GetState(), Paused);
  scheduler.SetPaused(false);
  EXPECT_EQ(record->GetState(), Executing);
  // False tells the plan to carry on; after a cancel the same call gives true.
  EXPECT_FALSE(record->WaitWhilePaused());
}

TEST_F(SchedulerTest, AllDoneTogglesWithSubmissionsAndFinishes) {
  // A scheduler without records counts as done, so waiting on it ends at once.
  EXPECT_TRUE(scheduler.AllPlansDone());
  Submit(1, {});
  EXPECT_FALSE(scheduler.AllPlansDone());
  RunAll();
  EXPECT_TRUE(scheduler.AllPlansDone());
  Submit(2, {});
  EXPECT_FALSE(scheduler.AllPlansDone());
}

TEST_F(SchedulerTest, CancelWhileExecutingKeepsCancelledAndCancelsDependants) {
  Submit(1, {});
  Submit(2, {.inputs = {1}});
  auto record = scheduler.GetPlanToProcess();
  // Plan 1 is in the middle of its run and plan 2 is blocked behind it; the cancel must reach
  // both.
  scheduler.CancelAll();
  EXPECT_TRUE(record->WaitWhilePaused());
  // A plan stopped by its progress check counts as a success, and a success keeps a cancelled state.
  scheduler.RecordFinished(*record, record->GetState());
  EXPECT_EQ(StateOf(1), Cancelled);
  EXPECT_EQ(StateOf(2), Cancelled);
  EXPECT_TRUE(scheduler.AllPlansDone());
}

// A lock still held after the exception would stall later calls that need it.
TEST_F(SchedulerTest, ExceptionDuringSubmissionLeavesTheLockFree) {
  EXPECT_THROW(static_cast<void>(scheduler.Submit(42)), std::out_of_range);  // not scripted: the plan cannot be read
  std::unique_lock guard(scheduler.GetLock(), std::try_to_lock);
  EXPECT_TRUE(guard.owns_lock());
}

// Needs no mutex, because the test reads the lines only after the worker has been joined.
class LineCollector : public CLogLineReceiver {
public:
  void ReceiveLogLine(int, CString line) override { lines.push_back(line.ToUtf8()); }
  std::vector<std::string> lines;
};

// The worker that takes a plan names itself by the id the system gives its thread.
TEST(SchedulerLog, HandingOutNamesTheTakingThreadById) {
  ScriptedPlans plans;
  CThreadDatabaseBase log;
  log.SetLogSink(std::make_unique<CLogSink>());
  LineCollector collector;
  log.GetLogSink()->AttachReceiver(&collector);
  CPlanScheduler scheduler{plans, &log};
  plans.Add(7, {});
  EXPECT_TRUE(scheduler.Submit(7));
  // Written by the worker and read after the join, which orders the two accesses, so no atomic is
  // needed.
  std::int64_t workerId = 0;
  std::thread worker([&] {
    workerId = platform::CurrentThreadId();
    EXPECT_NE(scheduler.GetPlanToProcess(), nullptr);
  });
  worker.join();
  // Detached while the collector still exists, since it is destroyed before the log.
  log.GetLogSink()->DetachReceiver();
  // Still zero if the worker never stored its id.
  ASSERT_GT(workerId, 0);
  EXPECT_NE(workerId, platform::CurrentThreadId());
  // For a worker with id 4711 the text is "GetPlanToProcess: 4711: Executing: plan 7". It is
  // searched for within each line, so text around it does not matter.
  const std::string expected = "GetPlanToProcess: " + std::to_string(workerId) + ": Executing: plan 7";
  bool found = false;
  for (const std::string& line : collector.lines) found = found || line.find(expected) != std::string::npos;
  EXPECT_TRUE(found) << expected;
}

}  // namespace
