/*
 * Duplicates a toolpath entity under a new key, with its points, box and horizontal plane raised
 * by one distance along Z. The type is checked before an entity is opened, so a refused type
 * leaves the database as it was. Members particular to the source's class are copied first, the
 * shared members and the geometry after them. A horizontal-area source sends its region toolpath
 * through the same function, so the copy refers to a region of its own.
 */
#include "Machining/Toolpaths/ToolpathOffsetCopy.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

bool IsCopiedType(std::int32_t type) {
  switch (type) {
    case ToolpathType::AreaClear:
    case ToolpathType::HorizontalArea:
    case ToolpathType::Waterline:
    case ToolpathType::Mill:
    case ToolpathType::Unclassified: return true;
    default: return false;
  }
}

// The points in the copy's store layout, z shifted in single precision as stored.
MsArray ShiftedPoints(const MsArray& source, double shift) {
  MsArray shifted;
  shifted.planar = source.planar;
  shifted.dirX = source.dirX;
  shifted.dirY = source.dirY;
  shifted.offset = source.offset;
  const bool horizontalPlane = source.planar && source.dirX == 0.0 && source.dirY == 0.0;
  // A plane without direction keeps its height in the offset: 5.0 shifted by 2.0 becomes 7.0.
  if (horizontalPlane) shifted.offset = source.offset + shift;
  const float dz = static_cast<float>(shift);
  const int n = source.Count();
  for (int i = 0; i < n; ++i) {
    CVector3f p = source.Get(i);
    p.z = p.z + dz;
    shifted.AppendWithFloatDirection(p);
  }
  return shifted;
}

void CopyToolpathLevel(const CTessToolpath& from, CTessToolpath& to, double shift, std::int32_t orderValue) {
  to.toolpathValue = orderValue;
  to.box = from.box;
  // The box follows the points up the axis.
  if (!to.box.IsEmpty()) {
    to.box.zmin = to.box.zmin + static_cast<float>(shift);
    to.box.zmax = to.box.zmax + static_cast<float>(shift);
  }
  to.sourceKey = from.sourceKey;
  to.contextKey = from.contextKey;
  to.inexact = from.inexact;
  {
    // The name is carried over only when both attribute holders open; otherwise the rest of the
    // copy goes on without it.
    const CEntityAttributesHolderR fromAttributes(from, true);
    CEntityAttributesHolderW toAttributes(to, true);
    if (fromAttributes && toAttributes) (void)toAttributes->SetName(fromAttributes->GetName());
  }
  const MsArray points = ShiftedPoints(from.points, shift);
  std::vector<CGridCView> views;
  views.reserve(from.polylines.size());
  // The points are appended in source order, so the source's polylines serve the copy as they are.
  for (const GridC& polyline : from.polylines) views.push_back(polyline.View());
  to.SetGeometry(points.View(), views.data(), static_cast<int>(views.size()));
}

}  // namespace

CEntityKey CopyToolpathWithOffset(CEntityDatabase* database, const CEntityKey& source, double shift,
                                  std::int32_t orderValue) {
  const std::int32_t type = database->GetEntityTypeNumber(source);
  if (!IsCopiedType(type)) return CEntityKey();
  const CEntityHolderR<CTessToolpath> from(database, source, true);
  CEntityKey key;
  CEntityHolderW<CTessToolpath> to(database, key, type);
  if (const auto* area = dynamic_cast<const CTessToolpathHorizontalArea*>(from.get())) {
    auto* copy = dynamic_cast<CTessToolpathHorizontalArea*>(to.get());
    // A null region key stays null, and a region of a type that is not copied also ends up as the
    // null key.
    copy->regionKey =
        area->regionKey.IsNull() ? CEntityKey() : CopyToolpathWithOffset(database, area->regionKey, shift, orderValue);
    copy->subpathPairs = area->subpathPairs;
    copy->profileDiameter = area->profileDiameter;
    copy->regionPolylines = area->regionPolylines;
    copy->pairLists = area->pairLists;
  }
  if (const auto* waterline = dynamic_cast<const CTessToolpathWaterline*>(from.get())) {
    auto* copy = dynamic_cast<CTessToolpathWaterline*>(to.get());
    copy->levelValue1 = waterline->levelValue1;
    copy->levelValue2 = waterline->levelValue2;
  }
  CopyToolpathLevel(*from, *to, shift, orderValue);
  return key;
}
