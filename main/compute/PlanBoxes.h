#pragma once
// The box a plan machines by its boundary rule, worked out on the model as the job places it. The window's
// Calculate and the batch run both take it from here, so that one project machines one box however it is run.

#include <optional>

#include "geometry/ModelPlacement.h"
#include "model/MachiningStrategy.h"
#include "model/PlanBounds.h"

// The billet's box, or the model's with its border; nothing for custom bounds, which stay as they were set.
std::optional<TPlanBox> RuleBox(const TModelPlacement& placement, TBoundaryStyle style);

// The box `plan` is computed on: a base raster plan's is the cut model's floor over the billet and its border,
// whichever rule it was made under; any other's that of its rule.
std::optional<TPlanBox> PlanRuleBox(const TModelPlacement& placement, const TMachiningData& plan);

// Every plan whose bounds follow a rule gets that rule's box.
void ApplyRuleBoxes(TMachiningList& plans, const TModelPlacement& placement);
