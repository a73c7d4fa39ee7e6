#pragma once
// The plans that make boundaries of another plan's geometry: each tessellated curve and toolpath frag as a
// boundary of its own (convert to boundary), or one boundary around all of it (convex hull).

#include <cstdint>

#include "Database/Lists.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"

class CConvertToBoundaryPlan : public CBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5168;
  static constexpr std::int32_t kClassVersion = 1;

  CConvertToBoundaryPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaConvertToBoundaryPlan : public EvaBoundariesPlan {
public:
  using EvaBoundariesPlan::EvaBoundariesPlan;
  // Succeeds also when nothing could be converted.
  bool Execute(CPlanProgress* progress) override;
};

class CConvexHullBoundaryPlan : public CBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5169;
  static constexpr std::int32_t kClassVersion = 1;

  CConvexHullBoundaryPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaConvexHullBoundaryPlan : public EvaBoundariesPlan {
public:
  using EvaBoundariesPlan::EvaBoundariesPlan;
  // Fails when the input has nothing to enclose.
  bool Execute(CPlanProgress* progress) override;
};

// The members of the first output of the plan that input `inputId` names.
EntityList FirstOutputMembersOfInput(EvaPlan& evaluator, ParameterId inputId);
// Declares the tool rotation (and the rotation model) as the input plan's values.
void DeclareInputRotation(CPlanBase& plan, ParameterId inputId);
