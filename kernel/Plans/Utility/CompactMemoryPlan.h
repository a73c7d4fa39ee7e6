#pragma once
// Compact Memory (5195): deletes, from a collection of candidates, every entity that no retained root, pending
// plan, colour definition, prototype plan or singleton still reaches through its references, drops the
// scheduler records of the deleted plans and logs how much the kept entities need.

#include <cstdint>
#include <functional>
#include <memory>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/KString.h"

class CCompactMemoryPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5195;
  static constexpr std::int32_t kClassVersion = 1;

  CCompactMemoryPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaCompactMemoryPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};

// "Total memory required by entities: N bytes. M MB", M in megabytes without trailing zeros.
CString CompactMemoryLogLine(std::uint64_t bytes);

// How the plan reaches the scheduler of its database; the kernel entry installs its own. Without one no plan
// counts as pending and no record is dropped.
class CCompactionScheduler {
public:
  virtual ~CCompactionScheduler() = default;
  // The keys of the plans whose records are pending (blocked, ready, executing or paused), sorted.
  virtual EntityList PendingPlans(CEntityDatabase& database) = 0;
  // Drops the records of `plans` (sorted) and runs `work`, both under the scheduler's lock, so that no record
  // changes state or is handed out meanwhile.
  virtual void DropPlanRecords(CEntityDatabase& database, const EntityList& plans,
                               const std::function<void()>& work) = 0;
};
void SetCompactionScheduler(std::shared_ptr<CCompactionScheduler> scheduler);
