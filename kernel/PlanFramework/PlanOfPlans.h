#pragma once
// A plan that groups other plans: it depends on every plan of its collection and computes nothing itself.

#include <cstdint>

#include "Database/EntityBase.h"
#include "Database/EntityCollection.h"
#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CPlanOfPlans : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5175;
  static constexpr std::int32_t kClassVersion = 2;

  CPlanOfPlans();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The base's dependencies (none), then every member of the collection.
  void CollectInputs(EntityList& keys) const override;
  bool CreateOutputs(EvaPlan& evaluator) override;
  // What each member adds; a plan of plans that contains itself, directly or through others, raises 8017.
  void AddOwnKey(EntityList& keys) const override;

private:
  EntityList Members(CEntityDatabase* database) const;
};

class EvaPlanOfPlans : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  // Completes at once: the scheduler has already waited for every member.
  bool Execute(CPlanProgress* progress) override;
};
