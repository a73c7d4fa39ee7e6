#pragma once
// A walk, segment by segment, over one end portion of a link movement's pieces: the start portion (the list's
// first piece up to the link's first piece) or the end portion (the link's last piece up to the list's last),
// in either direction. A segment is a straight move between two points, or a horizontal arc given by its start,
// centre piece and end. The movement must not change while a cursor walks it.

#include "Machining/Linking/LinkMovementBase.h"

class CLinkPieceCursor {
public:
  void Init(CLinkMovementBase* movement, bool startPortion, bool backwards);
  void SetRange();
  bool NotAtEnd() const { return current_ != stop_; }
  bool Advance();
  void Rewind();
  void LoadSegment();

  CVector3d SegmentStart() const { return startPortion_ ? startSegStart_ : endSegStart_; }
  CVector3d SegmentEnd() const { return startPortion_ ? startSegEnd_ : endSegEnd_; }
  CVector3d ArcCentre() const { return centre_; }
  double ArcRadius() const { return radius_; }
  bool IsArc() const { return current_->IsCentre(); }
  PiecePos Current() const { return current_; }
  // The clockwise flag of the arc from the segment start to its end.
  bool ArcClockwise(PiecePos piece) const;
  CVector3d WalkStartPoint() const;
  CVector3d WalkEndPoint() const;
  // The plan length of the current segment (arcs along their arc) and its length in space.
  double HorizontalLength() const;
  double SpaceLength() const;

private:
  PiecePos Step(PiecePos p) const { return backwards_ ? std::prev(p) : std::next(p); }
  PiecePos Back(PiecePos p) const { return backwards_ ? std::next(p) : std::prev(p); }
  PiecePos WalkFirst() const;

  CLinkMovementBase* movement_ = nullptr;
  bool startPortion_ = true;
  bool backwards_ = false;
  PiecePos current_;
  PiecePos stop_;
  CVector3d endSegStart_, endSegEnd_;
  CVector3d startSegStart_, startSegEnd_;
  CVector3d centre_;
  double radius_ = 0.0;
};
