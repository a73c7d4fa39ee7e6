// The real plan directory runs each plan through the evaluator class registered for its type.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityFactory.h"
#include "Entry/DatabasePlanDirectory.h"
#include "Entry/PlanRecord.h"
#include "Plans/EvaPlan.h"
#include "Plans/PlanBase.h"
#include "Plans/PlanEvaluatorTable.h"

namespace {

constexpr std::int32_t kComputingPlanType = 7301;
constexpr std::int32_t kBarePlanType = 7302;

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

}  // namespace
