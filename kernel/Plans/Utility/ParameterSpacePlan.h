#pragma once
// Parameter Space (5191): sorts the surface triangulations of a tessellation plan into trimmed areas,
// untrimmed areas and trimming p-curves. Grid triangulations carry these pieces and are forwarded; for a
// plain triangulated surface the tessellation plan that listed it makes the full triangulation, over which
// the untrimmed surface and one p-curve per trimming loop are created.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CParameterSpacePlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5191;
  static constexpr std::int32_t kClassVersion = 1;

  CParameterSpacePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaParameterSpacePlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};
