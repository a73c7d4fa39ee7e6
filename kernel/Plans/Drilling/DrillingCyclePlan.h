#pragma once
// The drilling cycle plan: the drilling data of one or more drilling data plans drilled with one drilling
// tool. Its cycle kind and values are for the post-processor; the plan itself writes one plunge per hole.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CDrillingCyclePlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5222;
  static constexpr std::int32_t kClassVersion = 1;
  CDrillingCyclePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // "MachiningPasses" and the omitted holes, "DrillingRemovedData".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

