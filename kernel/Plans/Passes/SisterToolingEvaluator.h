#pragma once
// Computes a sister tooling plan: reads the divided plan's linked toolpath, splits it into sections and
// writes the chosen section with the moves that take a fresh tool into it and out of it.

#include <cstdint>
#include <memory>
#include <vector>

#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/Passes/SisterSections.h"

class EvaToolpathSisterToolingPlan : public EvaMachiningBasePlan {
public:
  EvaToolpathSisterToolingPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;

  bool MakeSisterToolpath(CProgressScope& progress);
  std::vector<SisterSection> SplitIntoSections(const EntityList& frags, CProgressScope& progress);
  void BuildSection(const SisterSection& section, const EntityList& frags);

  // Each returns the frags of the toolpath it stored (none when it wrote nothing).
  EntityList MakeApproach(const CVector3d& to, double safeZ, double clearance);
  EntityList MakeLeadIn(const EntityList& frags, std::int32_t first, std::int32_t last, double heightOffset);
  EntityList MakeLeadOut(const EntityList& frags, std::int32_t first, std::int32_t last, double heightOffset);
  EntityList MakeRetract(const CVector3d& from, double safeZ, double clearance);

  // The strategy of the passes behind the divided toolpath (the linker's pass kinds; -1 when unknown).
  int StrategyKind() const { return strategyKind_; }

private:
  // The moves of the frags from where the ramp starts; false when the frags hold no such start.
  bool WriteRampRun(ToolpathBuilder& builder, const EntityList& frags, std::int32_t first, std::int32_t last,
                    double heightOffset, bool afterDownwardArc);
  EntityList StoreBuilder(ToolpathBuilder& builder, std::int32_t toolpathType);
  void SetUpBuilder(ToolpathBuilder& builder) const;
  // The divided plan's evaluator, made once for the parameters the section's moves read from it.
  EvaPlan& InputPlan();

  int strategyKind_ = -1;
  CEntityKey toolpathPlan_;
  std::unique_ptr<EvaPlan> inputPlan_;
};

void RegisterSisterToolingEvaluator();
