#pragma once
// The planar patch plan: the boundaries of a boundary plan made into flat trimmed surfaces at a height and in
// a tool orientation, collected in its Geometry output. It is no machining plan: no tool, no model.

#include <cstdint>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CProgressScope;

class CPlanarPatchPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5180;
  static constexpr std::int32_t kClassVersion = 1;

  CPlanarPatchPlan();
  void Write(EntityArchive& archive) const override;
  // A class version other than 1 is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The entity collection "Geometry".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaPlanarPatchPlan : public EvaPlan {
public:
  EvaPlanarPatchPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
      : EvaPlan(database, key, record) {}
  // Nothing is made from an empty boundary collection; otherwise the patches come from the planar patch
  // builder installed by the kernel, without which the plan ends naming it.
  bool Execute(CPlanProgress* progress) override;
};

// What the planar patch builder is asked for: the boundary collection, the rotation about X, Y and Z in
// radians, the height of the patches and the tolerance that turns arcs into points.
struct CPlanarPatchRequest {
  CEntityKey boundaries;
  double a = 0.0, b = 0.0, c = 0.0;
  double zHeight = 0.0;
  double arcTolerance = 0.02;
};

// The builder lives above the plans, with the entity classes it makes; the kernel installs it.
using PlanarPatchBuilder = void (*)(EntityList& result, CEntityDatabase* database, const CPlanarPatchRequest& request,
                                    CProgressScope& progress);
void InstallPlanarPatchBuilder(PlanarPatchBuilder builder);

void RegisterPlanarPatchPlan();
