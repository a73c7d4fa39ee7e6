/*
 * Drops the plan cutter or the thickened link cutter onto a box set and returns the location,
 * raised where the surfaces demand it. Each drop first asks a ceiling whether it could raise the
 * tip at all, and runs the full query only if so. Ceilings and the link cutter model are created
 * on first use and kept for later drops.
 */
#include "Machining/LinkSettings.h"

#include "Machining/BoxSetCutterModel.h"
#include "Machining/DropCutter.h"
#include "Machining/EvaBoxSet.h"
#include "Machining/LinkDropCeiling.h"

LinkSettingsOnBoxSet::LinkSettingsOnBoxSet(CEntityDatabase* database, EvaBoxSet& surfaces,
                                           const CCutterShape& planCutter, double holderThickness,
                                           const LinkParameters& parameters)
    : database_(database), surfaces_(&surfaces), planCutter_(planCutter) {
  link = parameters;
  const double thickening = double(link.minThinningTolerance) + link.clearSurfaceBy;
  linkCutter_ = CCutterShape::ConstructOffset(planCutter, 0.0, thickening, holderThickness);
}

LinkDropCeiling* LinkSettingsOnBoxSet::CeilingOf(const CCutterShape& cutter, bool modelCutter) const {
  if (!dropCeilings || !surfaces_->Built()) return nullptr;
  // The cache is chosen by the flag, not by the cutter's shape, so a flag must go with the same
  // cutter on every call.
  std::shared_ptr<LinkDropCeiling>& ceiling = modelCutter ? planCeiling_ : linkCeiling_;
  if (!ceiling) ceiling = std::make_shared<LinkDropCeiling>(*surfaces_, cutter);
  return ceiling.get();
}

CCutterLocation LinkSettingsOnBoxSet::Drop(const CCutterShape& cutter, bool modelCutter,
                                           const CCutterLocation& from) const {
  if (LinkDropCeiling* ceiling = CeilingOf(cutter, modelCutter);
      ceiling && ceiling->CannotRaise(from.tip.x, from.tip.y, from.tip.z)) {
    ++ceilingSkips;
    return from;
  }
  CDropCutterQuery query(from.tip.x, from.tip.y, from.tip.z, cutter);
  ++drops;
  if (modelCutter) {
    DropCutter(query, *surfaces_);
  } else {
    // The model is made for the cutter of the first such drop and then reused. Until the surfaces
    // are built there is none, and the query goes through the plain drop with alwaysFacets set.
    if (!linkModel_ && surfaces_->Built()) linkModel_ = std::make_shared<const CBoxSetCutterModel>(*surfaces_, cutter);
    query.alwaysFacets = !linkModel_;
    if (linkModel_) DropCutterOnBoxSet(query, *surfaces_, *linkModel_);
    else DropCutter(query, *surfaces_);
  }
  // A drop can only lift: a result at or below the starting height returns the input location
  // unchanged.
  if (query.z > from.tip.z) return CCutterLocation(query);
  return from;
}

CCutterLocation LinkSettingsOnBoxSet::DropPlanCutter(const CCutterLocation& from) const {
  return Drop(planCutter_, true, from);
}

CCutterLocation LinkSettingsOnBoxSet::DropLinkCutterOnSurfaces(const CCutterLocation& from) const {
  // An unthickened link cutter shares the plan cutter's path and its ceiling.
  if (LinkCutterUnthickened()) return Drop(planCutter_, true, from);
  return Drop(linkCutter_, false, from);
}
