#pragma once
// Runs the curve tessellation plan: curves and curves on surfaces become polylines (sampled at the curve
// tolerance by default), untrimmed surfaces grid tessellations, meshes stay as they are; trimmed surfaces are
// passed over.

#include "Plans/Tessellation/EvaTessellationPlan.h"

class EvaCurveTessellationPlan : public EvaTessellationPlan {
public:
  using EvaTessellationPlan::EvaTessellationPlan;
  bool Execute(CPlanProgress* progress) override;

private:
  CEntityKey TessellateMember(CEntityKey key, TessellationReuseMap& map, bool newTessellation);
};
