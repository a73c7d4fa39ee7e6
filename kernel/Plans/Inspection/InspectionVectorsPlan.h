#pragma once
// The first plan of a probing job: it owns the collection of inspection vectors (loaded with an archive) and
// holds the probe and point-table file settings that the CNC-file plan takes over.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CInspectionVectorsPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5218;
  static constexpr std::int32_t kClassVersion = 1;
  CInspectionVectorsPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The vector collection "InspectionVectors".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaInspectionVectorsPlan : public EvaPlan {
public:
  EvaInspectionVectorsPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                           int depth = 0);
  EvaInspectionVectorsPlan(CEntityDatabase* database, const CEntityKey& key, int depth = 0);
  // Marks the vectors changed. A plan without vectors of its own first takes those its input plan published
  // (vector collections loaded with an archive, or loose vectors), in their order; later runs keep them.
  bool Execute(CPlanProgress* progress) override;
  // Probe radius plus the distance setting in probe diameters: (distance + 0.5) × diameter.
  double GetApproachDistance() const { return approachDistance_; }

private:
  double ComputeApproachDistance();
  EntityList LoadedVectors();
  double approachDistance_ = 0.0;
};

void RegisterInspectionVectorsPlan();
