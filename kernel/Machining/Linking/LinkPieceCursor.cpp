/*
 * Steps through one end portion of a link while holding the current segment's ends. Init must come
 * first: it fixes portion and direction, sets the range and loads the first segment. current_
 * rests on the centre piece when the segment is an arc and otherwise on the segment's starting
 * point, and the length methods rely on that.
 */
#include "Machining/Linking/LinkPieceCursor.h"

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Machining/Linking/LinkMovementGeometry.h"

using namespace linkgeo;

void CLinkPieceCursor::Init(CLinkMovementBase* movement, bool startPortion, bool backwards) {
  movement_ = movement;
  startPortion_ = startPortion;
  backwards_ = backwards;
  SetRange();
  Rewind();
}

PiecePos CLinkPieceCursor::WalkFirst() const {
  if (startPortion_) return backwards_ ? movement_->GetFirstNode() : movement_->Begin();
  return backwards_ ? movement_->Last() : movement_->GetLastNode();
}

// stop_ is the piece current_ rests on for the last segment, not one past it: for points P, Q and
// the link's first piece F, a forward walk stops at Q, or at the centre between Q and F.
void CLinkPieceCursor::SetRange() {
  current_ = WalkFirst();
  if (startPortion_) {
    stop_ = backwards_ ? std::next(movement_->Begin()) : std::prev(movement_->GetFirstNode());
  } else {
    stop_ = backwards_ ? std::next(movement_->GetLastNode()) : std::prev(movement_->Last());
  }
}

bool CLinkPieceCursor::Advance() {
  if (current_ == stop_) return false;
  current_ = Step(current_);
  // At stop_ the next piece is the portion's end point, so there is no centre to look for.
  if (current_ != stop_) {
    const PiecePos s = Step(current_);
    if (s != movement_->End() && s->IsCentre()) current_ = s;
  }
  LoadSegment();
  return true;
}

void CLinkPieceCursor::Rewind() {
  current_ = WalkFirst();
  const bool atListEdge = backwards_ ? current_ == movement_->Begin() : std::next(current_) == movement_->End();
  if (!atListEdge) {
    const PiecePos s = Step(current_);
    if (s->IsCentre()) current_ = s;
  }
  LoadSegment();
}

// Back and Step follow the walk direction, so start and end swap when walking backwards. A
// straight segment leaves centre_ and radius_ at the last arc's values; check IsArc before using
// them.
void CLinkPieceCursor::LoadSegment() {
  CVector3d& start = startPortion_ ? startSegStart_ : endSegStart_;
  CVector3d& end = startPortion_ ? startSegEnd_ : endSegEnd_;
  if (current_->IsCentre()) {
    start = Back(current_)->Position();
    centre_ = current_->Position();
    end = Step(current_)->Position();
    radius_ = Length(start - centre_);
    return;
  }
  start = current_->Position();
  end = Step(current_)->Position();
}

bool CLinkPieceCursor::ArcClockwise(PiecePos piece) const {
  const bool clockwise = piece->Has(PieceFlag::TurnClockwise);
  return startPortion_ != backwards_ ? !clockwise : clockwise;
}

CVector3d CLinkPieceCursor::WalkStartPoint() const { return WalkFirst()->Position(); }

CVector3d CLinkPieceCursor::WalkEndPoint() const {
  if (startPortion_) return (backwards_ ? movement_->Begin() : movement_->GetFirstNode())->Position();
  return (backwards_ ? movement_->GetLastNode() : movement_->Last())->Position();
}

double CLinkPieceCursor::HorizontalLength() const {
  const CVector3d s = SegmentStart(), e = SegmentEnd();
  if (!IsArc()) return DistanceXY(s, e);
  CArc2d arc(XY(centre_), radius_, ArcClockwise(current_));
  arc.start = XY(s);
  arc.end = XY(e);
  arc.Update();
  return arc.Length();
}

double CLinkPieceCursor::SpaceLength() const {
  const CVector3d s = SegmentStart(), e = SegmentEnd();
  if (!IsArc()) return Distance(s, e);
  const double L = HorizontalLength(), dz = e.z - s.z;
  // Treats a climbing arc as a helix unrolled flat: plan length 4 and climb 3 give 5.
  return L == 0.0 || dz == 0.0 ? L : std::sqrt(dz * dz + L * L);
}
