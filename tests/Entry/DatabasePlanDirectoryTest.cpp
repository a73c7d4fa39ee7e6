// The real plan directory runs each plan through the evaluator class registered for its type.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityFactory.h"
#include "Entry/DatabasePlanDirectory.h"
#include "Entry/PlanRecord.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

// The evaluator and entity registrations go through free functions and are not undone between
// tests, so each test keeps to type numbers of its own. Giving 7302 an evaluator anywhere would
// break the case that relies on it having none.
constexpr std::int32_t kComputingPlanType = 7301;
constexpr std::int32_t kBarePlanType = 7302;
constexpr std::int32_t kReportingPlanType = 7303;

// The record the reporting plan runs on, and the percent it saw there halfway.
CPlanRecord* runningRecord = nullptr;
// Stays at -1 unless a run gets past its progress report, which is how the tests tell a stopped
// plan from one that carried on.
int percentSeenHalfway = -1;

class EvaReportingPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  // The report comes before the read, so a report that throws leaves percentSeenHalfway untouched.
  // A fraction of 0.5 reads back from the record as 50.
  bool Execute(CPlanProgress* progress) override {
    if (!progress) return false;
    progress->SetProgress(0.5f);
    percentSeenHalfway = runningRecord->GetProgress();
    return true;
  }
};

class EvaComputingPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress*) override { return true; }
};

TEST(DatabasePlanDirectory, RunsTheEvaluatorRegisteredForThePlanType) {
  // Both types can be created as plain plans; only the first also gets an evaluator, so the
  // missing evaluator is the one difference between the two runs.
  for (std::int32_t type : {kComputingPlanType, kBarePlanType})
    RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
  RegisterPlanEvaluatorClass<EvaComputingPlan>(kComputingPlanType);
  testing_support::TestDatabase database;
  CDatabasePlanDirectory directory(*database);
  CEntityKey computing;
  ASSERT_TRUE(database->CreateEntity(kComputingPlanType, computing));
  CPlanRecord computingRecord(computing, PlanRecordState::Executing, 0, false);
  EXPECT_EQ(directory.RunPlan(computing, computingRecord), PlanRunOutcome::Completed);

  // A type without an evaluator class of its own gets none: the run fails with "Entity wrong type in evaluator.".
  CEntityKey bare;
  ASSERT_TRUE(database->CreateEntity(kBarePlanType, bare));
  CPlanRecord bareRecord(bare, PlanRecordState::Executing, 0, false);
  // Caught by hand because the message text is checked as well as the exception type; Find gives
  // -1 when the text is absent.
  try {
    directory.RunPlan(bare, bareRecord);
    ADD_FAILURE() << "a plan type without an evaluator ran";
  } catch (const CException& failure) {
    EXPECT_NE(failure.Text().Find(LoadResourceString(MessageId::EntityWrongTypeInEvaluator)), -1);
  }
}

TEST(DatabasePlanDirectory, PlansReportProgressOnTheirRecordAndStopWhenItIsNoLongerExecuting) {
  RegisterEntityClass(kReportingPlanType, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
  RegisterPlanEvaluatorClass<EvaReportingPlan>(kReportingPlanType);
  testing_support::TestDatabase database;
  CDatabasePlanDirectory directory(*database);
  CEntityKey plan;
  ASSERT_TRUE(database->CreateEntity(kReportingPlanType, plan));

  CPlanRecord executing(plan, PlanRecordState::Executing, 0, false);
  // Must point at the same record that RunPlan is given, and be set before the run, since Execute
  // reads the percent through it.
  runningRecord = &executing;
  EXPECT_EQ(directory.RunPlan(plan, executing), PlanRunOutcome::Completed);
  EXPECT_EQ(percentSeenHalfway, 50);

  // A cancelled run stops at its first report.
  percentSeenHalfway = -1;
  CPlanRecord cancelled(plan, PlanRecordState::Cancelled, 0, false);
  runningRecord = &cancelled;
  EXPECT_THROW(directory.RunPlan(plan, cancelled), CPlanTerminationException);
  EXPECT_EQ(percentSeenHalfway, -1);
  // The records are locals of this test, so the global is cleared before they go out of scope.
  runningRecord = nullptr;
}

}  // namespace
