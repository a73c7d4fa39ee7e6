#pragma once
// The constant-stepover passes plans: rings kept a constant stepover apart, grown from flat (2D) boundaries,
// from boundaries lying on the surfaces (3D) or from another plan's passes. The plans hold only their inputs,
// the machining parameter catalogue of their type and their outputs.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

// Rings grown from the passes of another plan (for example a pencil passes plan).
class CConstantStepoverPassesFromPassesPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5133;
  static constexpr std::int32_t kClassVersion = 1;
  CConstantStepoverPassesFromPassesPlan();
  void Write(EntityArchive& archive) const override;
  // Only class version 1 is read; any other is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The machining passes collection, then the boundary collection "Boundaries".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// The 2D and 3D boundary plans: the drive boundaries start the rings; a plan without drive boundaries (or
// read from a version 1 record) takes the constraint boundaries as its drive boundaries.
class CConstantStepoverPassesFromBoundariesPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 2;
  explicit CConstantStepoverPassesFromBoundariesPlan(std::int32_t planType);
  void Write(EntityArchive& archive) const override;
  // Class versions 1 and 2 are read; any other is refused with message 8012.
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;

private:
  void DriveByConstraintBoundaries();
};

class CConstantStepoverPassesFrom2DBoundariesPlan : public CConstantStepoverPassesFromBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5132;
  CConstantStepoverPassesFrom2DBoundariesPlan();
};

class CConstantStepoverPassesFrom3DBoundariesPlan : public CConstantStepoverPassesFromBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5189;
  CConstantStepoverPassesFrom3DBoundariesPlan();
};

// Registers the three plan classes in the entity factory (in place of the plain catalogue plans).
void RegisterConstantStepoverPlans();
