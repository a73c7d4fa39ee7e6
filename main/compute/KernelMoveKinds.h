#pragma once
// The kinds of the moves the kernel streams. The kernel marks each move (0 rapid, 1 ramp down or lead in, 2 cut,
// 3 ramp up or lead out); a move that goes down into the stock on the way from a rapid, a link or a lead into the
// cut is a plunge, whatever mark it carries, and so is the kernel's ramp down straight after a rapid. A cutting
// move that goes on from another follows the surface, however steeply: it stays a cut. A move's kind hangs on the
// moves before it, so one namer follows one kernel run from its start.

#include "base/Vector3f.h"
#include "model/MoveKind.h"

class TKernelMoveKinds {
public:
  // A new run: nothing before it.
  void Restart();
  // A straight move from `from` to `to` (in the plan's bounds) with the kernel's mark `feedType`; `down`: the
  // kernel's own end lies below its start.
  TMoveKind Line(int feedType, bool down, const TVector3f& from, const TVector3f& to);
  // An arc with the mark `feedType` begins; its pieces follow.
  void StartArc(int feedType);
  // A straight piece of that arc: the line to its start, or a chord where it is followed as lines.
  TMoveKind ArcPiece(const TVector3f& from, const TVector3f& to) const;
  // The arc itself, from `start` to `end` about `centre`, turning right-handed about `normal`.
  TMoveKind Arc(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal) const;

private:
  TMoveKind Marked(int feedType) const;

  bool entering_ = false;  // the last move was a rapid, or a plunge after one
  bool cutting_ = false;   // the last move was one of the kernel's cutting moves (mark 2), not the way into one
  bool arcGoesOn_ = false;  // the arc begun goes on from a cutting move
  int arcFeedType_ = 2;
};
