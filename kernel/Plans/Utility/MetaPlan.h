#pragma once
// Meta (5158): an edited copy of a source plan. It shares every output of the source but the one OutputID
// names, which it rebuilds from the source's members with a selection (positions, and the members of one
// output of an optional delta plan) added, removed or kept alone.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CMetaPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5158;
  static constexpr std::int32_t kClassVersion = 1;
  // MetaOperation values.
  static constexpr std::int32_t kAdd = 0, kRemove = 1, kKeepOnly = 2;

  CMetaPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  std::int32_t GetPlanType() const override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaMetaPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};
