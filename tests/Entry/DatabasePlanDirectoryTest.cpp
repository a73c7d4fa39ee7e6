// The real plan directory runs each plan through the evaluator class registered for its type.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityFactory.h"
#include "Entry/DatabasePlanDirectory.h"
#include "Entry/PlanRecord.h"
#include "Plans/EvaPlan.h"
#include "Plans/PlanBase.h"
#include "Plans/PlanEvaluatorTable.h"
#include "Plans/PlanProgress.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kComputingPlanType = 7301;
constexpr std::int32_t kBarePlanType = 7302;
constexpr std::int32_t kReportingPlanType = 7303;

// The record the reporting plan runs on, and the percent it saw there halfway.
CPlanRecord* runningRecord = nullptr;
int percentSeenHalfway = -1;

class EvaReportingPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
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
  for (std::int32_t type : {kComputingPlanType, kBarePlanType})
    RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
  RegisterPlanEvaluatorClass<EvaComputingPlan>(kComputingPlanType);
  testing_support::TestDatabase database;
  CDatabasePlanDirectory directory(*database);
  struct Row {
    std::int32_t type;
    PlanRunOutcome outcome;
  };
  // A type without an evaluator of its own gets the base, which computes nothing.
  for (const Row& row : {Row{kComputingPlanType, PlanRunOutcome::Completed}, Row{kBarePlanType, PlanRunOutcome::Failed}}) {
    CEntityKey plan;
    ASSERT_TRUE(database->CreateEntity(row.type, plan));
    CPlanRecord record(plan, 0, 0, false);
    EXPECT_EQ(directory.RunPlan(plan, record), row.outcome) << row.type;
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
  runningRecord = &executing;
  EXPECT_EQ(directory.RunPlan(plan, executing), PlanRunOutcome::Completed);
  EXPECT_EQ(percentSeenHalfway, 50);

  // A cancelled run stops at its first report.
  percentSeenHalfway = -1;
  CPlanRecord cancelled(plan, PlanRecordState::Cancelled, 0, false);
  runningRecord = &cancelled;
  EXPECT_THROW(directory.RunPlan(plan, cancelled), CPlanTerminationException);
  EXPECT_EQ(percentSeenHalfway, -1);
  runningRecord = nullptr;
}

}  // namespace
