#pragma once
// A database for plan tests: the plan classes registered, the kernel log of the test thread collected, and
// small plan kinds of the test's own (a bare plan, a plan with a source input, a plan answering one
// parameter) under type numbers that no kernel class uses.

#include <gtest/gtest.h>

#include <memory>

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Runtime/Ids.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/DtbObjectPtr.h"
#include "support/TempFolder.h"

namespace plan_test {

// A plan type with a row whose Strategy is a literal and whose label uses only the base parameters.
constexpr std::int32_t kBarePlanType = 5141;
// Types that take undeclared parameters from their SourcePlan input.
constexpr std::int32_t kEditedPassesType = 5210;
constexpr std::int32_t kSelectType = 5212;

class CBarePlan : public CPlanBase {
public:
  explicit CBarePlan(std::int32_t type = kBarePlanType) : CPlanBase(type) {}
};

// A plan of a source-plan type: declares only the base parameters and its SourcePlan input.
class CSourcedPlan : public CPlanBase {
public:
  explicit CSourcedPlan(std::int32_t type) : CPlanBase(type) { AddInput(ParameterId::SourcePlan, 0); }
};

inline CEntityDatabaseOptions QuietOptions(const TempFolder& folder) {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  options.pageFileFolder = folder.path().string();
  return options;
}

class PlanDatabaseTest : public ::testing::Test {
protected:
  PlanDatabaseTest() : db(QuietOptions(folder)) {
    RegisterPlanFramework();
    // Validation expressions call the kernel's validators, which the system-function area binds.
    InstallSystemFunctionNatives();
    RegisterEntityClass(kBarePlanType, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
    RegisterEntityClass(kEditedPassesType, [](std::int32_t t) -> CEntityBase* { return new CSourcedPlan(t); });
    RegisterEntityClass(kSelectType, [](std::int32_t t) -> CEntityBase* { return new CSourcedPlan(t); });
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db.SetLogSink(std::move(sink));
    SetThreadDatabase(&db);
  }
  ~PlanDatabaseTest() override { SetThreadDatabase(nullptr); }

  CEntityKey Create(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(db.CreateEntity(type, key));
    return key;
  }

  // Runs `change` on the plan with write access.
  template <class Plan = CPlanBase, class Change>
  void Edit(CEntityKey key, Change change) {
    CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, true);
    ASSERT_NE(entity, nullptr);
    change(*dynamic_cast<Plan*>(entity));
    db.ReleaseEntity(key);
  }

  // A plan of plans over a new plan collection of `members`.
  CEntityKey Group(const std::vector<CEntityKey>& members) {
    const CEntityKey collection = Create(CPlanCollection::kTypeNumber);
    Edit<CEntityBase>(collection, [&](CEntityBase& entity) {
      for (CEntityKey key : members) dynamic_cast<CPlanCollection&>(entity).members.Add(key);
    });
    const CEntityKey plan = Create(CPlanOfPlans::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::CollectionOfPlansIn, collection); });
    return plan;
  }

  // A new plan of `type` with its outputs made; `set` gives it its inputs and parameters.
  template <class Set>
  CEntityKey CreatePlanWithOutputs(std::int32_t type, Set set) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      set(p);
    });
    return plan;
  }

  std::vector<CString> ErrorLines() const {
    std::vector<CString> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    return lines;
  }

  TempFolder folder;
  CEntityDatabase db;
  CLogLineCollector log;
};

}  // namespace plan_test
