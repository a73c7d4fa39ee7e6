#include "Machining/Linking/LinkSettings.h"

#include <algorithm>

#include "Machining/BoxSets/BoxSetCutterModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/DropReachTable.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LinkDropCeiling.h"

namespace {

// How far below touching the last contact a walk starts: the contact and the underside height are worked out
// in other arithmetic than the walk's.
constexpr double kContactMargin = 1e-7;

}  // namespace

LinkSettingsOnBoxSet::LinkSettingsOnBoxSet(CEntityDatabase* database, EvaBoxSet& surfaces,
                                           const CCutterShape& planCutter, double holderThickness,
                                           const LinkParameters& parameters)
    : database_(database), surfaces_(&surfaces), planCutter_(planCutter) {
  link = parameters;
  const double thickening = double(link.linkMinThinningTolerance) + link.linkClearSurfaceBy;
  linkCutter_ = CCutterShape::ConstructOffset(planCutter, 0.0, thickening, holderThickness);
}

LinkDropCeiling* LinkSettingsOnBoxSet::CeilingOf(const CCutterShape& cutter, bool modelCutter) const {
  if (!dropCeilings || !surfaces_->Built()) return nullptr;
  std::shared_ptr<LinkDropCeiling>& ceiling = modelCutter ? planCeiling_ : linkCeiling_;
  if (!ceiling) ceiling = std::make_shared<LinkDropCeiling>(*surfaces_, cutter);
  return ceiling.get();
}

CCutterLocation LinkSettingsOnBoxSet::Drop(const CCutterShape& cutter, bool modelCutter,
                                           const CCutterLocation& from) const {
  LinkDropCeiling* ceiling = CeilingOf(cutter, modelCutter);
  if (ceiling && ceiling->CannotRaise(from.tip.x, from.tip.y, from.tip.z)) {
    ++ceilingSkips;
    return from;
  }
  if (!modelCutter && !linkModel_ && surfaces_->Built())
    linkModel_ = std::make_shared<const CBoxSetCutterModel>(*surfaces_, cutter);
  std::shared_ptr<const CDropReachTable>& table = modelCutter ? planTable_ : linkTable_;
  if (ceiling && !table) table = std::make_shared<const CDropReachTable>(*surfaces_, cutter);
  auto walk = [&](double start) {
    CDropCutterQuery query(from.tip.x, from.tip.y, start, cutter);
    ++drops;
    const CBoxSetCutterModel* model = modelCutter ? nullptr : linkModel_.get();
    if (!modelCutter) query.alwaysFacets = !linkModel_;
    if (ceiling) DropCutterOnBoxSet(query, *surfaces_, *table, model);
    else if (model) DropCutterOnBoxSet(query, *surfaces_, *model);
    else DropCutter(query, *surfaces_);
    return query;
  };
  // The last contact of this cutter lies on the part: where it is in reach, the cutter cannot come to rest
  // below touching it, so the walk may start there and pass over every cell that cannot raise it higher. The
  // walk from a start below the resting height finds the same resting height and contact.
  LastContact& last = modelCutter ? planContact_ : linkContact_;
  double start = from.tip.z;
  if (ceiling && ceiling->Usable() && last.set) {
    const double dx = last.point.x - from.tip.x, dy = last.point.y - from.tip.y, d2 = dx * dx + dy * dy;
    const double reach = cutter.profileTable.back().x;
    if (d2 < reach * reach) start = std::max(start, last.point.z - cutter.HeightAtRadiusSquared(d2) - kContactMargin);
  }
  CDropCutterQuery query = walk(start);
  if (start > from.tip.z && !(query.z > start)) {
    ++warmStartMisses;
    query = walk(from.tip.z);
  }
  if (query.z > from.tip.z) {
    last = {query.contactPoint, true};
    return CCutterLocation(query);
  }
  return from;
}

CCutterLocation LinkSettingsOnBoxSet::DropPlanCutter(const CCutterLocation& from) const {
  return Drop(planCutter_, true, from);
}

CCutterLocation LinkSettingsOnBoxSet::DropLinkCutterOnSurfaces(const CCutterLocation& from) const {
  if (LinkCutterUnthickened()) return Drop(planCutter_, true, from);
  return Drop(linkCutter_, false, from);
}
