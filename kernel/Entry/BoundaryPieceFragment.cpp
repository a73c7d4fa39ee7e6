#include "Entry/BoundaryPieceFragment.h"

#include <cmath>

#include "Geometry/VerticalArc.h"

namespace {
constexpr int kBreakMarker = 4;
// Kinds 4 to 7 mark arc centres; the bit is how the polyline walk tells them from plain vertices.
bool IsCentre(CGridVal w) { return (w & 0x04000000u) != 0; }
bool IsBreak(CGridVal w) { return GridVal::Marker(w) == kBreakMarker; }
bool Equal(const CStreamPoint& a, const CStreamPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
CVector3d ToVector(const CStreamPoint& p) { return CVector3d(p.x, p.y, p.z); }
}  // namespace

CBoundaryPieceFragment::CBoundaryPieceFragment(const CMsArrayView& store, const CGridCView& polyline, int start)
    : store_(store), cursor_(polyline), count_(polyline.count), position_(start) {}

bool CBoundaryPieceFragment::PointAt(int position, CStreamPoint& point) {
  const int index = GridVal::Index(cursor_.GetVertex(position));
  // A vertex the store does not have ends the polyline: nothing is read past the store.
  if (index >= store_.Count()) return false;
  const CVector3f p = store_.Get(index);
  point = {p.x, p.y, p.z};
  return true;
}

bool CBoundaryPieceFragment::NextMove(CStreamMove& move) {
  if (!started_) {
    started_ = true;
    if (position_ >= count_ || !PointAt(position_, previous_)) {
      EndPolyline();
      return false;
    }
  }
  const int k = position_ + 1;
  if (k >= count_) {
    EndPolyline();
    return false;
  }
  const CGridVal word = cursor_.GetVertex(k);
  CStreamPoint point;
  if (!PointAt(k, point)) {
    EndPolyline();
    return false;
  }
  if (!IsCentre(word)) {
    if (IsBreak(word)) {
      // The segment into a break vertex is a gap: the next piece starts at that vertex.
      nextPiece_ = k;
      position_ = count_;
      return false;
    }
    move = CStreamMove{};
    move.start = previous_;
    move.end = point;
    move.valid = !Equal(move.start, move.end);
    previous_ = point;
    position_ = k;
    return true;
  }
  // An arc needs its end vertex: a centre in last place, or an end the store lacks, ends the polyline.
  CStreamPoint end;
  if (k + 1 >= count_ || !PointAt(k + 1, end)) {
    EndPolyline();
    return false;
  }
  if (IsBreak(cursor_.GetVertex(k + 1))) {
    nextPiece_ = k + 1;
    position_ = count_;
    return false;
  }
  move = CStreamMove{};
  move.straight = false;
  move.start = previous_;
  move.centre = point;
  move.end = end;
  move.valid = !Equal(move.start, move.end);
  if (GridVal::IsVerticalArcCentre(word)) {
    move.verticalArc = true;
    const CVerticalArc arc(ToVector(move.start), ToVector(move.centre), ToVector(move.end),
                           GridVal::Kind(word) == GridVal::kVerticalCentreFlagSet);
    move.radius = arc.radius;
    // The stream turns the plane direction a quarter turn about z into the normal; this direction gives the
    // arc plane's own normal, which also holds for a half circle or a vertical chord.
    move.planeDirectionX = arc.planeNormal.y;
    move.planeDirectionY = -arc.planeNormal.x;
    move.clockwise = false;
  } else {
    move.clockwise = GridVal::Kind(word) == GridVal::kClockwiseCentre;
    move.radius = std::hypot(move.start.x - move.centre.x, move.start.y - move.centre.y);
  }
  previous_ = end;
  position_ = k + 1;
  return true;
}
