/*
 * Keeps the pieces in a linked list whose nodes are spliced, not copied, between the path and a
 * spare list, so iterators to other pieces survive edits. pieceCount_ is kept by hand in step with
 * each insert, take and erase. The walks return the list's end when they run out, which callers
 * must test before reading a piece.
 */
#include "Machining/Linking/LinkPieceList.h"

LinkPieceList::LinkPieceList()
    : pieces_(ThreadHeapAllocator<CSCutLConnect>()), spareNodes_(ThreadHeapAllocator<CSCutLConnect>()) {}

PiecePos LinkPieceList::InsertNode(PiecePos before, const CSCutLConnect& piece) {
  PiecePos node;
  if (!spareNodes_.empty()) {
    node = std::prev(spareNodes_.end());
    pieces_.splice(before, spareNodes_, node);
    *node = piece;
  } else {
    node = pieces_.insert(before, piece);
  }
  ++pieceCount_;
  return node;
}

void LinkPieceList::TakePieces(PiecePos before, LinkPieceList& other, PiecePos first, PiecePos last) {
  // Counted before the splice, since afterwards first no longer leads to last within the other
  // list. std::list also requires both lists to have equal allocators.
  const auto moved = static_cast<int32_t>(std::distance(first, last));
  pieces_.splice(before, other.pieces_, first, last);
  other.pieceCount_ -= moved;
  pieceCount_ += moved;
}

// Erased nodes stay allocated, so an old iterator still points at a node, but one that a later
// insert may fill with another piece.
PiecePos LinkPieceList::ErasePieces(PiecePos first, PiecePos last) {
  const auto n = std::distance(first, last);
  spareNodes_.splice(spareNodes_.end(), pieces_, first, last);
  pieceCount_ -= static_cast<int32_t>(n);
  return last;
}

PiecePos LinkPieceList::SkipPending(PiecePos p) {
  while (p != pieces_.end() && p->IsPending()) {
    ++p;
    // A centre belongs to the point before it, so it is passed along with that point.
    if (p != pieces_.end() && p->IsCentre()) ++p;
  }
  return p;
}

PiecePos LinkPieceList::NextPoint(PiecePos p, bool skipPending) {
  if (p == pieces_.end()) return p;
  ++p;
  if (p != pieces_.end() && p->IsCentre()) ++p;
  return skipPending ? SkipPending(p) : p;
}

// Stops at the first piece even if that is pending.
PiecePos LinkPieceList::SkipPendingBackward(PiecePos p) {
  while (p != pieces_.begin() && p != pieces_.end() && p->IsPending()) {
    --p;
    if (p != pieces_.begin() && p->IsCentre()) --p;
  }
  return p;
}

PiecePos LinkPieceList::PreviousPoint(PiecePos p, bool skipPending) {
  if (p == pieces_.begin()) return p;
  --p;
  if (p != pieces_.begin() && p->IsCentre()) --p;
  return skipPending ? SkipPendingBackward(p) : p;
}

void LinkPieceList::StartWindow(PiecePos p0, PiecePos& p1, PiecePos& p2) {
  p1 = NextPoint(p0, false);
  p2 = NextPoint(p1, false);
}

// The three move independently, so skipping can make two coincide: from points 0, 1 (pending), 2,
// 3 the window 0, 1, 2 becomes 2, 2, 3. Callers must cope with a zero-length leg.
void LinkPieceList::AdvanceWindow(PiecePos& p0, PiecePos& p1, PiecePos& p2, bool skipPending) {
  p0 = NextPoint(p0, skipPending);
  p1 = NextPoint(p1, skipPending);
  p2 = NextPoint(p2, skipPending);
}

PiecePos LinkPieceList::CornerWalkEnd(PiecePos last) {
  if (last == pieces_.end()) return last;
  const PiecePos after = std::next(last);
  if (after != pieces_.end() && after->IsArcCentre()) return std::next(after);
  if (after != pieces_.end() && after->IsTurnCentre()) return last;
  return after;
}

PiecePos LinkPieceList::FindNextCentre(PiecePos p) {
  if (p == pieces_.end()) return p;
  for (++p; p != pieces_.end(); ++p)
    if (p->IsCentre()) return p;
  return p;
}

bool LinkPieceList::IsArcBetween(PiecePos a, PiecePos b) {
  if (a == pieces_.end()) return false;
  const PiecePos c = std::next(a);
  // True for exactly a, one centre, b; the test c != b rejects a b that is itself the centre.
  return c != pieces_.end() && c->IsCentre() && c != b && std::next(c) == b;
}

bool LinkPieceList::NextIsArcCentre(PiecePos p) {
  if (p == pieces_.end()) return false;
  const PiecePos n = std::next(p);
  return n != pieces_.end() && n->IsArcCentre();
}

bool LinkPieceList::NextIsArcTangent(PiecePos p) {
  if (p == pieces_.end()) return false;
  const PiecePos n = std::next(p);
  return n != pieces_.end() && n->Has(PieceFlag::ArcTangent);
}

bool LinkPieceList::PreviousIsArcTangent(PiecePos p) {
  if (p == pieces_.begin()) return false;
  return std::prev(p)->Has(PieceFlag::ArcTangent);
}
