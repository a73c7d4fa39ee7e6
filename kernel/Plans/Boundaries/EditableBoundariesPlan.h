#pragma once
// The editable boundaries plan: owns an Editable Boundary Collection whose members are set from outside the
// plan; a run only records the plan's tool in it.

#include <cstdint>

#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"

class CEditableBoundariesPlan : public CBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = kEditableTypeNumber;
  static constexpr std::int32_t kClassVersion = 2;

  CEditableBoundariesPlan();
  void Write(EntityArchive& archive) const override;
  // Version 1 held a plain Boundary Collection: it is replaced by a new editable one with the same members,
  // tool data and attributes.
  void Read(EntityArchive& archive) override;
};

class EvaEditableBoundariesPlan : public EvaBoundariesPlan {
public:
  using EvaBoundariesPlan::EvaBoundariesPlan;
  bool Execute(CPlanProgress* progress) override;
};
