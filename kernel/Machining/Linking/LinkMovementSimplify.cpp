// Simplification of a link movement after refinement: redundant straight-run points, points whose height did
// not change and arcs too short to be worth an arc move go; the arc check is the last test of a finished link.

#include <cmath>

#include "Machining/Linking/LinkMovementBase.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

using namespace linkgeo;

namespace {

// The factor of the arc check, the single-precision 0.03 widened.
constexpr double kArcRadiusTolerance = static_cast<double>(0.03f);

}  // namespace

// Slides a window of three points along the list and drops the middle one when the direct move
// between its neighbours needs no split. Points beside an arc, fixed points and points where the
// selector changes stay.
void CLinkMovementBase::RemoveRedundantPieces(PiecePos first, PiecePos last) {
  if (PieceCount() == 2 || HasLevels()) return;
  PiecePos P0 = first, P1, P2;
  StartWindow(P0, P1, P2);
  PiecePos end = AfterLast(last);
  if (end != End() && end->IsCentre()) ++end;
  while (P2 != end && P2 != End()) {
    const bool keep = IsArcBetween(P0, P1) || IsArcBetween(P1, P2) || P1->IsFixed() || !CanRemovePiece(P1);
    if (!keep && P0->selector == P1->selector && P1->selector == P2->selector && !NeedsSplit(*P0, *P2)) {
      RemoveMiddle(Begin(), P0, P1, P2);
      continue;
    }
    AdvanceWindow(P0, P1, P2, false);
  }
}

// Once P1 is gone the window steps back by one point, because the point before it now faces a
// longer move and may have become redundant too. At the front of the list there is nothing to step
// back to, so the window moves forward instead.
void CLinkMovementBase::RemoveMiddle(PiecePos listFirst, PiecePos& P0, PiecePos& P1, PiecePos& P2) {
  if (P0 != listFirst) {
    P2 = ErasePiece(P1);
    if (P2 != End() && P2->IsCentre()) {
      P2 = ErasePiece(P2);
    } else if (std::next(P0) != End() && std::next(P0)->IsCentre()) {
      ErasePiece(std::next(P0));
    }
    P2 = SkipPending(P2);
    P0 = PreviousPoint(P0, true);
    P1 = NextPoint(P0, true);
    return;
  }
  // Both answers are needed after P1 has been erased, so they must be read while it still exists.
  const bool a = IsArcBetween(P0, P1), b = IsArcBetween(P1, P2);
  P1 = ErasePiece(P1);
  if (P1 != End() && P1->IsCentre()) P1 = ErasePiece(P1);
  P1 = SkipPending(P1);
  if (a && !b && std::next(P0) != End() && std::next(P0)->IsCentre()) ErasePiece(std::next(P0));
  P2 = NextPoint(P2, true);
}

void CLinkMovementBase::RemovePendingPieces(PiecePos first, PiecePos last) {
  PiecePos stop = AfterLast(last);
  PiecePos p = first;
  while (p != stop && p != End()) {
    if (!p->IsPending()) {
      ++p;
      continue;
    }
    p = ErasePiece(p);
    if (p != End() && p->IsCentre()) {
      // When the centre about to be erased is the stop position itself, stop has to move on first,
      // or the loop would compare with an erased piece.
      if (p == stop) stop = std::next(stop);
      p = ErasePiece(p);
    }
  }
}

void CLinkMovementBase::CheckArcs(PiecePos first, PiecePos last) {
  const PiecePos stop = AfterLast(last);
  PiecePos c = first == End() ? first : std::next(first);
  while (c != stop && c != End()) {
    if (!c->IsArcCentre() || c == Begin() || std::next(c) == End()) {
      ++c;
      continue;
    }
    const CVector3d C = c->Position(), P = std::prev(c)->Position(), N = std::next(c)->Position();
    const double rN = Length(N - C), rP = Length(P - C);
    if (std::abs(rP - rN) > rN * kArcRadiusTolerance)
      ThrowAtSourceLocation("Machining\\LinkMovementBase", 1550, MessageId::UnspecifiedException);
    const PiecePos n = std::next(c);
    if (c->Has(PieceFlag::ArcUpward)) {
      // The end point n is no centre to check and is stepped over, unless it is the stop position,
      // which the loop must not jump past.
      c = n == stop ? n : std::next(n);
      continue;
    }
    const CVector3d uP = (P - C) / rN, uN = (N - C) / rN;
    if (uP.Dot(uN) > context_.options.minArcCosine) {
      ErasePiece(c);
      c = n;
    } else {
      c = n == stop ? n : std::next(n);
    }
  }
}

// Unlike CheckArcs this treats upper and lower arcs alike. With a minArcCosine of 0.999, arcs of
// about 2.5 degrees or less become straight moves.
void CLinkMovementBase::RemoveShortArcs(PiecePos first, PiecePos last) {
  if (PieceCount() == 2) return;
  const PiecePos stop = AfterLast(last);
  PiecePos c = first;
  while (c != stop && c != End()) {
    if (!c->IsArcCentre() || c == Begin() || std::next(c) == End()) {
      ++c;
      continue;
    }
    const CVector3d C = c->Position();
    const CVector3d uN = UnitOr1(std::next(c)->Position() - C), uP = UnitOr1(std::prev(c)->Position() - C);
    if (uN.Dot(uP) >= context_.options.minArcCosine) {
      c = ErasePiece(c);
    } else {
      ++c;
    }
  }
}
