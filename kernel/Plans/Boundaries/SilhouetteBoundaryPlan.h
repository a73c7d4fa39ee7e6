#pragma once
// The silhouette boundary plan: the outline of the part as seen from above, the area a vertical cylinder
// standing inside the constraint boundaries cannot enter without touching the part above the low height,
// with gaps and notches narrower than the cylinder closed.

#include <cstdint>

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"

class CSilhouetteBoundaryPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5131;
  static constexpr std::int32_t kClassVersion = 1;

  CSilhouetteBoundaryPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaSilhouetteBoundaryPlan : public EvaMachLocBasePlan {
public:
  EvaSilhouetteBoundaryPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;

private:
  CWeave working_;
  CWeave constraint_;
  ToolpathBuilderParameters weaveThinning_;
};
