#pragma once
// Plans whose inputs, "SuppressFail" and run are scripted, behind the scheduler's plan interface.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "Entry/PlanDirectory.h"
#include "Entry/PlanRecord.h"

struct ScriptedPlan {
  std::vector<CEntityKey> inputs = {};
  bool suppressFail = false;
  std::int32_t type = 5157;
  std::function<PlanRunOutcome(CPlanRecord&)> run = {};
};

class ScriptedPlans final : public CPlanDirectory {
public:
  void Add(CEntityKey key, ScriptedPlan plan) {
    std::lock_guard guard(lock_);
    plans_[key] = std::move(plan);
  }
  std::vector<CEntityKey> CollectInputs(CEntityKey plan) override { return Find(plan).inputs; }
  bool IsFailureSuppressed(CEntityKey plan) override { return Find(plan).suppressFail; }
  CString GetPlanName(CEntityKey plan) override { return CString::FromUtf8("plan " + std::to_string(plan.Value())); }
  std::int32_t GetPlanType(CEntityKey plan) override { return Find(plan).type; }
  PlanRunOutcome RunPlan(CEntityKey plan, CPlanRecord& record) override {
    ScriptedPlan scripted = Find(plan);
    {
      std::lock_guard guard(lock_);
      ran_.push_back(plan);
    }
    return scripted.run ? scripted.run(record) : PlanRunOutcome::Completed;
  }
  void ReportFailure(CEntityKey plan) override {
    std::lock_guard guard(lock_);
    reported_.push_back(plan);
  }
  std::vector<CEntityKey> Ran() {
    std::lock_guard guard(lock_);
    return ran_;
  }
  std::vector<CEntityKey> Reported() {
    std::lock_guard guard(lock_);
    return reported_;
  }

private:
  ScriptedPlan Find(CEntityKey plan) {
    std::lock_guard guard(lock_);
    return plans_.at(plan);
  }
  std::mutex lock_;
  std::map<CEntityKey, ScriptedPlan> plans_;
  std::vector<CEntityKey> ran_;
  std::vector<CEntityKey> reported_;
};
