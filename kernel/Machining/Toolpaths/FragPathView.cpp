#include "Machining/Toolpaths/FragPathView.h"

CToolpathFragEnd FragPathView::OffsetEnd(const CToolpathFragEnd& from, double offset, bool* found) {
  double distance = offset;
  const CToolpathFragEnd end = PositionAtDistanceFrom(from, from.point, &distance);
  *found = distance == 0.0;
  if (*found) return end;
  return offset > 0.0 ? EndPosition() : StartPosition();
}
