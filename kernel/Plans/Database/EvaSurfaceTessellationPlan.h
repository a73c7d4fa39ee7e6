#pragma once
// Runs the surface tessellation plan: every member of the input's geometry is turned into what the machining
// plans read. Triangle meshes read from files are already that and are listed as they are.

#include <cstdint>

#include "Database/EntityKey.h"
#include "Plans/Framework/EvaPlan.h"

class EvaSurfaceTessellationPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

private:
  // The tessellation of one member; null when the member yields none. A failed check is thrown.
  CEntityKey TessellateMember(CEntityKey key, bool workPlane);
  // The run's work plane, made once when "Workplane" is not empty.
  CEntityKey workPlaneKey_;
};

// What a member's type asks of the tessellation: 0 untrimmed surface, 1 trimmed surface, 2 curve, 3 curve on a
// surface, 4 triangle mesh, -1 nothing.
int TessellationRoleOfType(std::int32_t entityType);

// The tessellation plans in the entity factory and their evaluator; safe to call repeatedly.
void RegisterTessellationPlans();
