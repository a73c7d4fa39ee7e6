#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Database/EntityDatabase.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Entry/PlanExecution.h"
#include "Runtime/Exceptions.h"
#include "ScriptedPlans.h"
#include "tests/support/TempFolder.h"
#include "KernelDatabaseTest.h"

namespace {

std::vector<std::string> transcript;
bool stopOnFirstProgress = false;

void Transcribe(int code, void* payload) {
  std::string line = std::to_string(code);
  if (code == CallbackCode::Status) {
    line += StatusFields(payload);
  } else if (code == CallbackCode::Progress) {
    ProgressPayload progress;
    std::memcpy(&progress, payload, sizeof progress);
    line += " " + std::to_string(progress.planType);
    if (stopOnFirstProgress) {
      stopOnFirstProgress = false;
      static_cast<ProgressPayload*>(payload)->reply = 1;
    }
  }
  transcript.push_back(line);
}

PlanRunOutcome RunsUntilStopped(CPlanRecord& record) {
  while (!record.IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  throw CPlanTerminationException();
}

class PollTest : public ::testing::Test {
protected:
  PollTest() {
    transcript.clear();
    stopOnFirstProgress = false;
    options.pollInterval = std::chrono::milliseconds(1);
    options.database.pageFileFolder = folder.path().string() + "/";
    database = std::make_unique<CEntityDatabase>(options.database);
    auto scripted = std::make_unique<ScriptedPlans>();
    plans = scripted.get();
    auto attached = std::make_unique<CPlanExecution>(database.get(), std::move(scripted), 1, 1);
    execution = attached.get();
    execution->Scheduler().SetPauseSleep(std::chrono::milliseconds(1));
    database->AttachPlanExecution(std::move(attached));
  }
  void Submit(CEntityKey key, ScriptedPlan plan) {
    plans->Add(key, std::move(plan));
    database->SubmitPlan(key);
  }
  std::shared_ptr<CPlanRecord> Record(CEntityKey key) {
    std::lock_guard guard(execution->Scheduler().GetLock());
    return execution->Scheduler().FindRecord(key);
  }
  // Lines other than progress, which depends on how many polls fall into a run.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> lines;
    for (const auto& line : transcript)
      if (line.rfind("200", 0) != 0) lines.push_back(line);
    return lines;
  }

  TempFolder folder;
  CEntryOptions options;
  std::unique_ptr<CEntityDatabase> database;
  ScriptedPlans* plans = nullptr;
  CPlanExecution* execution = nullptr;
};

TEST_F(PollTest, FailingPlanIsReportedThenPollingStops) {
  database->SetPlansPaused(true);
  Submit(1, {.type = 5153, .run = [](CPlanRecord&) { return PlanRunOutcome::Failed; }});
  Submit(2, {.type = 5155, .run = RunsUntilStopped});  // keeps the run from being all done
  Submit(3, {.inputs = {1, 2}, .type = 5157});
  database->SetPlansPaused(false);
  while (Record(1)->GetState() != PlanRecordState::Failed) std::this_thread::yield();
  PollAndStream(*database, *execution, 3, Transcribe, options);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"100 5153 101", "100 0 104"}));
}

// The returned plan failed because its input did: the input is named, the plan whose fault it is, as a poll
// that saw it fail would have named it.
TEST_F(PollTest, ReturnedPlanFailedWithItsInputOnceAllPlansEndedNamesTheInput) {
  // Paused, so that the input cannot end before its dependant is submitted (a final input does not block).
  database->SetPlansPaused(true);
  Submit(1, {.type = 5153, .run = [](CPlanRecord&) { return PlanRunOutcome::Failed; }});
  Submit(2, {.inputs = {1}, .type = 5157});
  database->SetPlansPaused(false);
  while (!execution->Scheduler().AllPlansDone()) std::this_thread::yield();
  PollAndStream(*database, *execution, 2, Transcribe, options);
  EXPECT_EQ(Statuses(), std::vector<std::string>{"100 5153 101"});
}

// A save that fails while the returned plan completes, both before the first poll sees them: the run must not
// stream its result as if everything had worked.
TEST_F(PollTest, AnyFailedPlanIsReportedInsteadOfTheStreamWhenAllPlansEnded) {
  database->SetPlansPaused(true);
  Submit(1, {.type = 5157});
  Submit(2, {.type = 5102, .run = [](CPlanRecord&) { return PlanRunOutcome::Failed; }});
  Submit(3, {.type = 5103, .run = [](CPlanRecord&) { return PlanRunOutcome::Failed; }});
  database->SetPlansPaused(false);
  while (!execution->Scheduler().AllPlansDone()) std::this_thread::yield();
  PollAndStream(*database, *execution, 1, Transcribe, options);
  EXPECT_EQ(Statuses(), std::vector<std::string>{"100 5102 101"});
}

TEST_F(PollTest, SuppressedFailureDoesNotStopTheRun) {
  database->SetPlansPaused(true);
  Submit(1, {.suppressFail = true, .type = 5153, .run = [](CPlanRecord&) { return PlanRunOutcome::Failed; }});
  Submit(2, {.inputs = {1}, .type = 5157});
  database->SetPlansPaused(false);
  // The result completes and goes on to the stream; a scripted plan is no plan entity, so opening it fails.
  EXPECT_THROW(PollAndStream(*database, *execution, 2, Transcribe, options), CException);
  EXPECT_TRUE(Statuses().empty());
  EXPECT_EQ(Record(2)->GetState(), PlanRecordState::Completed);
}

TEST_F(PollTest, StopReplyToProgressEndsPollingAndShutdownCancels) {
  Submit(1, {.type = 5157, .run = RunsUntilStopped});
  while (Record(1)->GetState() != PlanRecordState::Executing) std::this_thread::yield();
  stopOnFirstProgress = true;
  PollAndStream(*database, *execution, 1, Transcribe, options);
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.front(), "200 5157");
  EXPECT_EQ(Statuses(), std::vector<std::string>{"100 0 104"});
  const auto record = Record(1);
  database.reset();
  EXPECT_EQ(record->GetState(), PlanRecordState::Cancelled);
}

TEST_F(PollTest, ReturnedPlanThatWasNeverSubmittedDidNotComplete) {
  Submit(1, {.type = 5153});
  plans->Add(2, {.type = 5157});
  PollAndStream(*database, *execution, 2, Transcribe, options);
  EXPECT_EQ(Statuses(), std::vector<std::string>{"100 5157 101"});
}

// With a poll of an hour only the end of the work can wake the loop; a loop that sleeps its period out would
// keep every caller waiting for the next poll.
class PollWakeTest : public PollTest {
protected:
  PollWakeTest() { options.pollInterval = std::chrono::hours(1); }
  std::future<void> PollInBackground(CEntityKey resultPlan) {
    return std::async(std::launch::async, [this, resultPlan] {
      PollAndStream(*database, *execution, resultPlan, Transcribe, options);
    });
  }
  static void ExpectReturnedWhenTheWorkEnded(std::future<void>& polled) {
    if (polled.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the poll slept on after the run ended";
      std::_Exit(1);  // the poll would sleep out its hour; nothing else can end it
    }
  }
};

PlanRunOutcome FailsAfterAWhile(CPlanRecord&) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return PlanRunOutcome::Failed;
}

TEST_F(PollWakeTest, AFailureWakesThePollAtOnce) {
  Submit(1, {.type = 5153, .run = FailsAfterAWhile});
  Submit(2, {.type = 5155, .run = RunsUntilStopped});  // keeps the run from being all done
  Submit(3, {.inputs = {1, 2}, .type = 5157});
  std::future<void> polled = PollInBackground(3);
  ExpectReturnedWhenTheWorkEnded(polled);
  polled.get();
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"100 5153 101", "100 0 104"}));
}

TEST_F(PollWakeTest, TheEndOfTheRunWakesThePollAtOnce) {
  Submit(1, {.type = 5153, .run = [](CPlanRecord&) {
               std::this_thread::sleep_for(std::chrono::milliseconds(50));
               return PlanRunOutcome::Completed;
             }});
  Submit(2, {.inputs = {1}, .type = 5157});
  std::future<void> polled = PollInBackground(2);
  ExpectReturnedWhenTheWorkEnded(polled);
  // The run completed and went on to the stream; a scripted plan is no plan entity, so opening it fails.
  EXPECT_THROW(polled.get(), CException);
  EXPECT_EQ(Record(2)->GetState(), PlanRecordState::Completed);
}

}  // namespace
