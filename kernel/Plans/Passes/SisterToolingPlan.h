#pragma once
// The sister tooling plan: divides another plan's linked toolpath among identical tools and outputs the
// section of one of them, with its approach, lead-in, lead-out and retract, as a toolpath of its own.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CToolpathSisterToolingPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5207;
  static constexpr std::int32_t kClassVersion = 1;

  CToolpathSisterToolingPlan();
  void Write(EntityArchive& archive) const override;
  // A class version other than 1 is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The base's outputs, then the toolpath collection "Toolpath".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

void RegisterSisterToolingPlan();
