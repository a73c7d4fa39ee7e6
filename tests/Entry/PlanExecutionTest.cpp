/*
 * Runs scripted plans on real worker threads through a database with an attached plan execution,
 * and checks the states, log lines, threads and files that result. Each test calls Build, scripts
 * its plans, submits them through the database and, where a worker has to act, polls until the
 * awaited state is reached. The database owns the execution, so destroying it is also how the
 * shutdown tests end a run. Pausing comes first where a test needs a plan to stay unstarted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityDatabase.h"
#include "Entry/PlanExecution.h"
#include "Entry/PlanPauseGuard.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "ScriptedPlans.h"
#include "tests/support/TempFolder.h"

namespace {

using enum PlanState;  // the alias itself: clang 14 takes no alias here

// Waits without a time limit of its own: a hang is the fault, and the test harness reports it.
template <class Condition>
void WaitUntil(Condition condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs until its progress check says stop, as a long computation does.
PlanRunOutcome RunsUntilStopped(CPlanRecord& record) {
  while (!record.IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The stop leaves the plan by exception, so objects the plan holds are released by unwinding.
  throw CPlanTerminationException();
}

// Fixture whose database owns the execution, which in turn takes over the scripted plans. The
// plans and execution pointers are plain views into that chain and dangle once the database is
// reset.
class ExecutionTest : public ::testing::Test {
protected:
  // Declared before the database, so it is destroyed after it: the page files live in this folder.
  TempFolder folder;
  std::unique_ptr<CEntityDatabase> database;
  ScriptedPlans* plans = nullptr;
  CPlanExecution* execution = nullptr;

  void Build(int workers, unsigned processors = 1) {
    CEntityDatabaseOptions options;
    options.pageFileFolder = folder.path().string() + "/";
    database = std::make_unique<CEntityDatabase>(options);
    auto scripted = std::make_unique<ScriptedPlans>();
    // The raw pointer is taken before ownership moves on; afterwards the local unique_ptr is
    // empty.
    plans = scripted.get();
    auto attached = std::make_unique<CPlanExecution>(database.get(), std::move(scripted), workers, processors);
    execution = attached.get();
    // A short pause sleep keeps tests that pause plans quick.
    execution->Scheduler().SetPauseSleep(std::chrono::milliseconds(1));
    database->AttachPlanExecution(std::move(attached));
  }
  // Looks the record up under the scheduler's lock, since workers may be active. The shared
  // pointer lets a caller keep the record after the database is gone.
  std::shared_ptr<CPlanRecord> Record(CEntityKey key) {
    std::lock_guard guard(execution->Scheduler().GetLock());
    return execution->Scheduler().FindRecord(key);
  }
};

TEST_F(ExecutionTest, WorkerCountIsBoundedByProcessorsAndAtLeastOneProcessorCounts) {
  struct Case {
    int requested;
    unsigned processors;
    int expected;
  };
  // Zero processors count as one, so 1 on 0 gives 1. A request for 4 on 2 is cut to 2, while a
  // request for 0 stays 0 even on 8.
  for (const Case c : {Case{1, 0, 1}, Case{4, 2, 2}, Case{0, 8, 0}, Case{1, 8, 1}}) {
    Build(c.requested, c.processors);
    EXPECT_EQ(execution->WorkerCount(), c.expected) << c.requested << " on " << c.processors;
    // Without this reset, the next Build would create its database in the same folder before the
    // assignment destroyed the old one.
    database.reset();
  }
}

// Only the failing plan is offered for a problem report.
TEST_F(ExecutionTest, WorkerSurvivesAFailingPlanAndRunsTheNext) {
  // With a single worker, plan 2 can only complete if the thread that met the exception goes on
  // working.
  Build(1);
  plans->Add(1, {.run = [](CPlanRecord&) -> PlanRunOutcome { throw std::runtime_error("broken plan"); }});
  plans->Add(2, {});
  database->SubmitPlan(1);
  database->SubmitPlan(2);
  WaitUntil([&] { return execution->Scheduler().AllPlansDone(); });
  EXPECT_EQ(Record(1)->GetState(), Failed);
  EXPECT_EQ(Record(2)->GetState(), Completed);
  EXPECT_EQ(Record(2)->GetProgress(), 100);
  EXPECT_EQ(plans->Reported(), std::vector<CEntityKey>{CEntityKey(1)});
}

TEST_F(ExecutionTest, CpuTimeIsTheRunnersEvenWhenAnotherThreadStartedTheRun) {
  Build(1);
  plans->Add(1, {.type = 5201, .run = [](CPlanRecord&) {
    // The volatile sink keeps the loop from being optimised away, so the run uses measurable
    // processor time.
    volatile double sink = 0;
    for (int i = 0; i < 20'000'000; ++i) sink = sink + i * 0.5;
    return PlanRunOutcome::Completed;
  }});
  database->SetPlansPaused(true);
  database->SubmitPlan(1);
  // Marked executing here, on the test's thread, which then only waits.
  database->RunPlanNow(1);
  // The waiting thread uses next to no processor time, so a clock read on it would not show the
  // loop's work.
  EXPECT_GT(Record(1)->GetElapsed(), 0);
}

// The process's threads by id. The thread sanitizer's runtime starts a helper thread of its own with the
// process's first new thread, so a thread started and joined before the first listing keeps that helper out of
// the difference.
std::set<std::string> Threads() {
  static const bool runtimeStarted = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)runtimeStarted;
  std::set<std::string> ids;
  // On Linux each entry of this folder is one thread of the process, named by its id.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(task.path().filename());
  return ids;
}

// A joined thread leaves the task list a moment after its join returns; a thread never joined stays in it.
bool OnlyThreadsOf(const std::set<std::string>& before) {
  // Allows up to 5000 waits of one millisecond, thus at least five seconds, before giving up.
  for (int waited = 0; waited < 5000; ++waited) {
    const std::set<std::string> now = Threads();
    // True when the current threads are a subset of the earlier ones, so a thread that has ended
    // since then does no harm.
    if (std::includes(before.begin(), before.end(), now.begin(), now.end())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(ExecutionTest, DestroyingTheDatabaseStopsARunningPlanAndJoinsEveryThread) {
  // Listed before Build, so that threads started by the execution count as new.
  const std::set<std::string> threadsBefore = Threads();
  Build(1);
  plans->Add(1, {.run = RunsUntilStopped});
  plans->Add(2, {.inputs = {1}});
  database->SubmitPlan(1);
  database->SubmitPlan(2);
  // Both records are fetched now because Record needs the execution, which goes away with the
  // database.
  const auto running = Record(1);
  const auto dependant = Record(2);
  // Makes sure the shutdown meets a plan in the middle of its run, not one still waiting to start.
  WaitUntil([&] { return running->GetState() == Executing; });
  database.reset();
  EXPECT_TRUE(OnlyThreadsOf(threadsBefore));
  EXPECT_EQ(running->GetState(), Cancelled);
  // Plan 2 never started, as its input had not finished, and must still end in a final state.
  EXPECT_EQ(dependant->GetState(), Cancelled);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The plan's hold on an entity is let go while the database still stands, so no lock outlives it.
TEST_F(ExecutionTest, DestroyingTheDatabaseReleasesTheEntityARunningPlanHoldsOpen) {
  testing_support::RegisterSampleEntity();
  Build(1);
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(testing_support::kSampleType, key));
  std::atomic<bool> holding{false}, released{false};
  CEntityDatabase* const db = database.get();
  plans->Add(1, {.run = [&, db, key](CPlanRecord& record) {
    // The mark is declared before the entity handle and so is destroyed after it: the flag turns
    // true only once the handle has let go.
    struct MarkReleased {
      std::atomic<bool>& flag;
      ~MarkReleased() { flag = true; }
    } mark{released};
    CDtbObjectPtrW<CEntityBase> entity = db->OpenForWrite(key, true);
    // Set after the open, so the test thread goes on only when the plan really has the entity.
    holding = !entity.IsNull();
    return RunsUntilStopped(record);
  }});
  database->SubmitPlan(1);
  WaitUntil([&] { return holding.load(); });
  EXPECT_TRUE(database->OpenForRead(key, false).IsNull());  // the plan really holds it
  database.reset();
  // The plan left through its termination exception, which unwound the handle and then the mark.
  EXPECT_TRUE(released);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ExecutionTest, PlanSubmittedWhilePausedStartsOnResume) {
  Build(1);
  plans->Add(1, {});
  database->SetPlansPaused(true);
  database->SubmitPlan(1);
  EXPECT_EQ(Record(1)->GetState(), Ready);
  database->SetPlansPaused(false);
  WaitUntil([&] { return execution->Scheduler().AllPlansDone(); });
  EXPECT_EQ(Record(1)->GetState(), Completed);
}

TEST_F(ExecutionTest, RunPlanNowRunsAReadyPlanWhilePausedAndReturnsAfterIt) {
  Build(1);
  plans->Add(1, {.type = 5201});
  plans->Add(2, {.inputs = {3}});
  plans->Add(3, {});
  database->SetPlansPaused(true);
  database->SubmitPlan(1);
  database->SubmitPlan(3);
  // Submitted after its input 3, because an input without a record does not block. The pause keeps
  // 3 from finishing first.
  database->SubmitPlan(2);
  EXPECT_TRUE(database->RunPlanNow(1));
  EXPECT_EQ(Record(1)->GetState(), Completed);
  EXPECT_TRUE(database->RunPlanNow(2));  // blocked: nothing starts
  EXPECT_EQ(Record(2)->GetState(), Blocked);
  // False means that no such plan is known, as for key 99 or the null key; the blocked plan above
  // is known and gives true.
  EXPECT_FALSE(database->RunPlanNow(99));
  EXPECT_FALSE(database->RunPlanNow(0));
}

TEST_F(ExecutionTest, GivenUpRunCancelsItsPlansWithoutResuming) {
  Build(1);
  plans->Add(1, {});
  {
    // The guard pauses the plans when built. Destroyed without a call to Resume, it cancels what
    // was submitted and leaves the pause on.
    CPlanPauseGuard guard(*database);
    EXPECT_TRUE(database->IsPlansPaused());
    database->SubmitPlan(1);
  }
  EXPECT_TRUE(database->IsPlansPaused());
  EXPECT_EQ(Record(1)->GetState(), Cancelled);
  EXPECT_TRUE(plans->Ran().empty());
}

TEST_F(ExecutionTest, GuardLeftByAnExceptionCancelsToo) {
  Build(1);
  plans->Add(1, {});
  try {
    CPlanPauseGuard guard(*database);
    database->SubmitPlan(1);
    // Unwinding destroys the guard before the handler runs, which has the same effect as leaving
    // the block without Resume.
    throw std::runtime_error("macro failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Record(1)->GetState(), Cancelled);
  EXPECT_TRUE(plans->Ran().empty());
}

TEST_F(ExecutionTest, AcceptedRunResumesAndAGuardOnAPausedSchedulerLeavesItPaused) {
  Build(1);
  plans->Add(1, {});
  {
    CPlanPauseGuard guard(*database);
    database->SubmitPlan(1);
    // Accepting the run lifts the pause, and the guard's destructor then cancels nothing.
    guard.Resume();
  }
  WaitUntil([&] { return execution->Scheduler().AllPlansDone(); });
  EXPECT_EQ(Record(1)->GetState(), Completed);
  // Paused before the next guard is built, so that guard finds the pause already set and must not
  // lift it.
  database->SetPlansPaused(true);
  { CPlanPauseGuard guard(*database); }
  EXPECT_TRUE(database->IsPlansPaused());
}

// Gathers log lines with their severity. The mutex is needed because workers deliver lines while
// the test thread may read them.
class CollectedLines final : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override {
    std::lock_guard guard(lock_);
    lines_.emplace_back(severity, line.ToUtf8());
  }
  // Returns a copy, so the caller can loop over it without holding the lock.
  std::vector<std::pair<int, std::string>> Lines() {
    std::lock_guard guard(lock_);
    return lines_;
  }

private:
  std::mutex lock_;
  std::vector<std::pair<int, std::string>> lines_;
};

// One way for a plan to fail, together with the text its error line must contain.
struct FailureCase {
  const char* name;
  std::function<PlanRunOutcome(CPlanRecord&)> run;
  const char* logged;  // the start of the one error line
};

class PlanFailures : public ExecutionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlanFailures, EndFailedWithOneErrorLine) {
  Build(1);
  CollectedLines lines;
  auto sink = std::make_unique<CLogSink>();
  sink->AttachReceiver(&lines);
  // Kept because the sink moves into the database on the next line, while the receiver has to be
  // detached at the end.
  CLogSink* attached = sink.get();
  database->SetLogSink(std::move(sink));
  plans->Add(1, {.run = GetParam().run});
  database->SubmitPlan(1);
  WaitUntil([&] { return execution->Scheduler().AllPlansDone(); });
  EXPECT_EQ(Record(1)->GetState(), Failed);
  std::vector<std::string> errors;
  for (const auto& [severity, text] : lines.Lines())
    if ((severity & 0xff) == LogSeverity::Error) errors.push_back(text);
  // Asserted, not just expected, since the next check reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().logged), std::string::npos) << errors[0];
  // The collector is a local and dies before the fixture's database, so the sink must let go of it
  // first.
  attached->DetachReceiver();
}

// Covers a failure returned as an outcome and three thrown ones: bad_alloc, a standard exception
// whose own message must be logged, and an int, which carries no message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlanFailures,
    ::testing::Values(
        FailureCase{"Validation", [](CPlanRecord&) { return PlanRunOutcome::ValidationFailed; },
                    "Validation of the plan parameters failed."},
        FailureCase{"OutOfMemory", [](CPlanRecord&) -> PlanRunOutcome { throw std::bad_alloc(); },
                    "There is not enough memory"},
        FailureCase{"StandardException", [](CPlanRecord&) -> PlanRunOutcome { throw std::runtime_error("no tool"); },
                    "no tool"},
        FailureCase{"Unknown", [](CPlanRecord&) -> PlanRunOutcome { throw 7; }, "An unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
