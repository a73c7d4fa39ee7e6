/*
 * Works out the box a plan is machined on from where its model is placed, and writes it into the
 * plans that have one.
 */
#include "compute/PlanBoxes.h"

#include "compute/StrategyTable.h"

std::optional<TPlanBox> RuleBox(const TModelPlacement& placement, TBoundaryStyle style) {
  switch (style) {
    case TBoundaryStyle::bsBillet: return placement.BilletBoundsBox();
    case TBoundaryStyle::bsModel: return placement.ModelBoundsBox();
    case TBoundaryStyle::bsCustom: break;
  }
  return std::nullopt;
}

std::optional<TPlanBox> PlanRuleBox(const TModelPlacement& p, const TMachiningData& plan) {
  const TBoundaryStyle style = plan.MachiningParams.BoundaryStyle;
  // Custom style takes this branch for a base raster plan too: RuleBox then returns nothing, and
  // the plan keeps the bounds it has.
  if (StrategyOf(plan.MachiningType).Box == TStrategyBox::ByRule || style == TBoundaryStyle::bsCustom)
    return RuleBox(p, style);
  return BaseRasterBounds(p.BilletSizeX, p.BilletSizeY, p.CutModelSizeZ, p.ModelPosZ, p.XBorderSize, p.YBorderSize);
}

void ApplyRuleBoxes(TMachiningList& plans, const TModelPlacement& placement) {
  for (int n = 1; n <= plans.Count(); ++n) {
    TMachiningParams& params = plans.ItemAt(n)->MachiningParams;
    // Without a box both bounds stay untouched.
    if (const std::optional<TPlanBox> box = PlanRuleBox(placement, *plans.ItemAt(n))) {
      params.BoundsMin = box->Min;
      params.BoundsMax = box->Max;
    }
  }
}
