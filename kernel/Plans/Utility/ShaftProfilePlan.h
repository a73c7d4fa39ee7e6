#pragma once
// Shaft Profile (5134): the holder clearance profile of an existing machining plan's passes. A machining plan
// that takes its geometry from its source plan and, instead of making passes, takes over the source's passes
// and runs the machining base's shaft-profile computation on them. It stands in for the source: the source's
// type, and all outputs but the first shared.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"

class CShaftProfilePlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5134;
  static constexpr std::int32_t kClassVersion = 1;

  CShaftProfilePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  std::int32_t GetPlanType() const override;
  // The source's first output as a new entity of its type; the others the source's own.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaShaftProfilePlan : public EvaMachiningBasePlan {
public:
  using EvaMachiningBasePlan::EvaMachiningBasePlan;
  bool Execute(CPlanProgress* progress) override;
};
