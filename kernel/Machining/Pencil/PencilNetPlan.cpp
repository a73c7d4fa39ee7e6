#include "Machining/Pencil/PencilNetPlan.h"

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/DropCutterQuery.h"

CPencilPoint DropPencilPointOn(EvaBoxSet& model, const CCutterShape& pencilCutter, bool plainCutter, double x,
                               double y, CDropVisitStamps* stamps) {
  const auto drop = [&](CDropCutterQuery& q) {
    if (stamps) DropCutterOnBoxSet(q, static_cast<const EvaBoxSet&>(model), *stamps);
    else DropCutter(q, model);
  };
  CDropCutterQuery query(x, y, model.floorHeight, pencilCutter);
  // The model's smoothing is made for the plan's own cutter, not for one grown by an overthickness.
  query.smoothing = plainCutter && model.Grid().smoothingFlag;
  drop(query);
  // Nothing raised the cutter off its start height. A face lying exactly at that height (a floor at the
  // plan's lowest height) does not raise it either, so a drop from just below tells the two apart: the cutter
  // rests on nothing (off the part, or over what lies below the plan's lowest height) unless something stops
  // that drop at the start height.
  bool restsOnNothing = false;
  if (query.z == static_cast<double>(model.floorHeight)) {
    CDropCutterQuery below(x, y, static_cast<double>(model.floorHeight) - 1.0, pencilCutter);
    below.smoothing = query.smoothing;
    drop(below);
    restsOnNothing = below.z < static_cast<double>(model.floorHeight);
  }
  if (pencilCutter.bulgeDepth != 0.0 && query.onBulge) query.CorrectCornerContact(false);
  CPencilPoint point;
  point.x = static_cast<float>(query.x);
  point.y = static_cast<float>(query.y);
  point.z = static_cast<float>(query.z);
  const CVector3d tip(query.x, query.y, query.z);
  point.contact.Encode(query.contactPoint - tip, query.contactNormal, query.profileSegment, query.onCornerArc,
                       pencilCutter);
  // A cutter that touches nothing has no contact to compare: were it read as a floor facing up, every place
  // where the cutter falls off the part's outer edge would look like a jump between two surfaces, and the
  // net would trace passes round the outside of the part. The switch test makes no crossing against the
  // undefined contact.
  if (restsOnNothing) point.contact.SetUndefined();
  return point;
}
