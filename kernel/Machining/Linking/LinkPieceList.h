#pragma once
// The pieces of a link movement in path order, and the walks over them: from point to point past the centres
// of arcs, past pending pieces, and what stands next to a piece. Erased nodes become spare nodes that the next
// insert reuses, never freed while the list lives; the count follows both. Nodes come from the calling
// thread's heap.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>

#include "Geometry/Coordinates.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Runtime/Memory/HeapAllocator.h"

// Flag masks of a piece.
namespace PieceFlag {
constexpr uint8_t ArcCentre = 0x02;      // centre of a vertical arc from the previous piece to the next
constexpr uint8_t ArcUpward = 0x04;      // that arc bulges upwards
constexpr uint8_t TurnCentre = 0x08;     // centre of a horizontal arc from the previous piece to the next
constexpr uint8_t TurnClockwise = 0x10;  // that arc turns clockwise seen from above
constexpr uint8_t ArcTangent = 0x20;     // joined tangentially to the neighbouring vertical arc
constexpr uint8_t Fixed = 0x40;          // must stay
constexpr uint8_t Pending = 0x80;        // not raised: may be removed or re-planned
}  // namespace PieceFlag

struct CSCutLConnect {
  CCutterLocation location;
  uint8_t flags = 0;
  int32_t selector = 2;
  float parameter = 0.0f;  // along the link: 0 at the first piece, 1 at the last, -1 none
  bool wandered = false;
  CVector3d wanderOffset;

  CVector3d& Position() { return location.tip; }
  const CVector3d& Position() const { return location.tip; }
  bool Has(uint8_t mask) const { return (flags & mask) != 0; }
  bool IsArcCentre() const { return Has(PieceFlag::ArcCentre); }
  bool IsTurnCentre() const { return Has(PieceFlag::TurnCentre); }
  bool IsCentre() const { return Has(PieceFlag::ArcCentre | PieceFlag::TurnCentre); }
  bool IsPending() const { return Has(PieceFlag::Pending); }
  bool IsFixed() const { return Has(PieceFlag::Fixed); }
};

using PieceList = std::list<CSCutLConnect, HeapAllocator<CSCutLConnect>>;
using PiecePos = PieceList::iterator;

class LinkPieceList {
public:
  LinkPieceList();
  LinkPieceList(const LinkPieceList&) = delete;
  LinkPieceList& operator=(const LinkPieceList&) = delete;

  PiecePos Begin() { return pieces_.begin(); }
  PiecePos End() { return pieces_.end(); }
  PiecePos Last() { return std::prev(pieces_.end()); }
  // The piece after last for a walk up to last: the list's end when last is the end.
  PiecePos AfterLast(PiecePos last) { return last == pieces_.end() ? last : std::next(last); }
  // Where a corner walk up to last stops: past the centre of a vertical arc after last, so the arc is walked
  // whole; at last before a horizontal arc's centre, so the turn keeps its corner; else after last.
  PiecePos CornerWalkEnd(PiecePos last);
  const PieceList& Pieces() const { return pieces_; }
  int32_t PieceCount() const { return pieceCount_; }
  std::size_t SpareNodeCount() const { return spareNodes_.size(); }

  // Walks from point to point, stepping over the centre pieces between them.
  PiecePos NextPoint(PiecePos p, bool skipPending);
  PiecePos SkipPending(PiecePos p);
  PiecePos SkipPendingBackward(PiecePos p);
  PiecePos PreviousPoint(PiecePos p, bool skipPending);
  void StartWindow(PiecePos p0, PiecePos& p1, PiecePos& p2);
  void AdvanceWindow(PiecePos& p0, PiecePos& p1, PiecePos& p2, bool skipPending);
  PiecePos FindNextCentre(PiecePos p);
  bool IsArcBetween(PiecePos a, PiecePos b);
  bool NextIsArcCentre(PiecePos p);
  bool NextIsArcTangent(PiecePos p);
  bool PreviousIsArcTangent(PiecePos p);

  // Moves the pieces from first up to last (last left) to the spare nodes; returns last.
  PiecePos ErasePieces(PiecePos first, PiecePos last);
  PiecePos ErasePiece(PiecePos p) { return ErasePieces(p, std::next(p)); }

protected:
  // Puts a copy of the piece in front of `before`, in a spare node when there is one.
  PiecePos InsertNode(PiecePos before, const CSCutLConnect& piece);
  // Moves the pieces from first up to last (last left) of another list in front of `before`.
  void TakePieces(PiecePos before, LinkPieceList& other, PiecePos first, PiecePos last);

private:
  PieceList pieces_;
  PieceList spareNodes_;
  int32_t pieceCount_ = 0;
};
