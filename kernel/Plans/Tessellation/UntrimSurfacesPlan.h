#pragma once
// The untrim surfaces plan: the tessellations of a plan's first output mapped back to the geometry they were
// made from, trimming taken away (a trimmed surface gives its base surface, a mesh itself).

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CUntrimSurfacesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5192;
  static constexpr std::int32_t kClassVersion = 1;

  CUntrimSurfacesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaUntrimSurfacesPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  // A member whose net or source cannot be read is reported and skipped; the others are mapped.
  bool Execute(CPlanProgress* progress) override;

private:
  CEntityKey GeometryOf(CEntityKey member) const;
};
