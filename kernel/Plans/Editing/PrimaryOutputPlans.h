#pragma once
// Plans that re-expose one output of a source plan as their own primary output, copying nothing: Move To
// Primary Output (5208), and Edited Passes (5210), which also carries the tool of the passes the source plan
// edited. Both report the source plan's type and compute nothing when they run.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CConvertToPrimaryOutputPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5208;
  static constexpr std::int32_t kClassVersion = 1;
  explicit CConvertToPrimaryOutputPlan(std::int32_t type = kTypeNumber);

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  std::int32_t GetPlanType() const override;
  // The source's outputs of id `OutputID`, those of the type of its first output under that output's id.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CEditedPassesPlan : public CConvertToPrimaryOutputPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5210;
  CEditedPassesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaConvertToPrimaryOutputPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};
