#include "Entry/FragStreamFragment.h"

#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {
CStreamPoint ToPoint(const CVector3d& v) { return {v.x, v.y, v.z}; }
}  // namespace

CFragStreamFragment::CFragStreamFragment(const EvaToolpathFrag& frag) : frag_(frag) { moves_.Open(frag, false); }

bool CFragStreamFragment::IsHorizontal() const {
  const CMsArrayView store = moves_.PointStore();
  return store.planar && store.dirX == 0.0 && store.dirY == 0.0;
}

bool CFragStreamFragment::IsRapidBreak() const { return frag_.Frag().sourceType == ToolpathType::RapidBreak; }

bool CFragStreamFragment::NextMove(CStreamMove& move) {
  if (started_ && !moves_.Next()) return false;
  started_ = true;
  const FragMove& m = moves_.move;
  move = CStreamMove{};
  move.start = ToPoint(m.start);
  move.end = ToPoint(m.end);
  move.valid = m.valid;
  move.straight = m.straight;
  if (m.straight) return true;
  move.centre = ToPoint(m.centre);
  if (m.verticalArc) {
    move.verticalArc = true;
    const CVerticalArc arc(m.start, m.centre, m.end, m.verticalDirection);
    move.radius = arc.radius;
    // The stream turns the plane direction a quarter turn about z into the normal; this direction gives the
    // arc plane's own normal, which also holds for a half circle or a vertical chord.
    move.planeDirectionX = arc.planeNormal.y;
    move.planeDirectionY = -arc.planeNormal.x;
  } else {
    move.clockwise = m.clockwise;
    move.radius = m.radius;
  }
  return true;
}
