// The final shape of a lead at its frag end: a direct vertical quarter arc checked against the part, or, when
// it does not survive as one clean arc, a vertical lead arc found by bisection on its horizontal offset, fitted
// along the frag or along the frag the link record names, and as the last resort a straight vertical move.

#include <cmath>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Machining/Linking/VerticalLeadArc.h"

using namespace linkgeo;

namespace {

// A bisection that halves its step every round reaches any useful tolerance long before this; a tolerance
// of 0 would otherwise halve until the step underflows and never stop.
constexpr int kMaxTrimRounds = 200;

}  // namespace

void CLinkMovementConnect::SetSideStatistics(int side, double trim, double lengthError, double extraLength) {
  if (side == 1) {
    leadOutTrim = trim;
    leadOutLengthError = lengthError;
    leadOutExtraLength = extraLength;
  } else {
    leadInTrim = trim;
    leadInLengthError = lengthError;
    leadInExtraLength = extraLength;
  }
}

void CLinkMovementConnect::EraseLeadTrial(int side) {
  if (side == 1) {
    ErasePieces(std::next(linkStart), endGuardSet ? endGuard : pieces.end());
  } else {
    ErasePieces(startGuardSet ? std::next(startGuard) : std::next(pieces.begin()), linkEnd);
  }
}

bool CLinkMovementConnect::AdjustVerticalLead(PiecePos& guard, EvaToolpathFrag& frag, int side, bool adjust) {
  const PiecePos end = side == 1 ? linkStart : linkEnd;
  const PiecePos N = side == 1 ? std::prev(guard) : std::next(guard);
  const double R = Distance(N->Position(), guard->Position());
  const double L = DistanceXY(guard->Position(), end->Position());
  const double lowered = guard->Position().z - offsetA;
  guard->Position().z = lowered;
  ComputeHeight(*guard, selectorA);
  const double computed = guard->Position().z;
  maxRaise = std::max(maxRaise, std::abs(computed - lowered));
  guard->Position().z += offsetA;
  if (computed > lowered) ErasePiece(N);
  const PiecePos first = side == 1 ? linkStart : guard, last = side == 1 ? guard : linkEnd;
  Refine(first, last);
  RemovePendingPieces(first, last);
  MergeArcs(first, last);
  if (!IsSingleLeadArc(guard, side)) {
    EraseLeadTrial(side);
    return LeadWithFallback(guard, frag, R, L, side, adjust);
  }
  SetSideStatistics(side, 0.0, 0.0, 0.0);
  return true;
}

bool CLinkMovementConnect::LeadWithFallback(PiecePos& guard, EvaToolpathFrag& frag, double R, double L, int side,
                                            bool adjust) {
  bool ok = false;
  if (adjust) {
    ok = LeadTrimSearch(guard, R, L, side);
    if (!ok) ok = FitVerticalLeadAtEnd(guard, R, side);
    if (ok) return true;
  }
  if (SideClosed(side)) {
    ok = FitVerticalLeadAtEnd(guard, R, side);
    if (R == 0.0) return ok;
  } else {
    const CEntityKey key = side == 1 ? linkInfo.levelBefore : linkInfo.levelAfter;
    if (key.IsNull()) {
      guard = StraightVerticalLead(R, side);
      return false;
    }
    EvaToolpathFrag other(linker->Database(), key, CQuaternion(), 0);
    if (side == 0 && other.Frag().sourceKey != frag.Frag().sourceKey) {
      guard = linkEnd;
      return false;
    }
    ClearPieces();
    raised = false;
    if (side == 0) {
      PlaceLeadEnds(nullptr, &other, 0.0, double(leadRadiusFactor) * linker->link.linkVerticalLeadInRadius, 0.0, 0.0);
      startGuard = linkStart;
      leadInCurveKey = linkInfo.levelAfter;
    } else {
      PlaceLeadEnds(&other, nullptr, double(leadRadiusFactor) * linker->link.linkVerticalLeadOutRadius, 0.0, 0.0, 0.0);
      endGuard = linkEnd;
      leadOutCurveKey = linkInfo.levelBefore;
    }
    ok = FitVerticalLeadAtEnd(guard, R, side);
    if (R == 0.0) return ok;
  }
  if (!ok) guard = StraightVerticalLead(R, side);
  return ok;
}

bool CLinkMovementConnect::FitVerticalLeadAtEnd(PiecePos& guard, double R, int side) {
  if (R == 0.0) return false;
  const bool out = side == 1;
  // The portion walked must hold a segment.
  if (out ? linkStart == pieces.begin() : linkEnd == Last()) return false;
  int laps = 0;
  double path = 0.0, extra = 0.0;
  CVector3d A, B;
  if (SideClosed(side)) {
    CLinkPieceCursor fillet;
    fillet.Init(this, out, out);
    const CLeadPointPair pair = FilletTangentPoints(fillet, R, !out);
    const double g = DistanceXY(pair.first, pair.second);
    CLinkPieceCursor run;
    run.Init(this, out, !out);
    CVector3d top, base;
    const double covered = RunVerticalLeadArc(run, g, R, top, base, laps, !out, SideLevel(side));
    path = SideFragLength(side) * laps - covered;
    A = B = top;
  } else {
    CLinkPieceCursor cursor;
    cursor.Init(this, out, out);
    CVerticalLeadFit fit;
    const CLeadArcLengths lengths = FitVerticalLeadArc(cursor, R, fit, out, 0.0);
    path = lengths.pathLength;
    extra = lengths.extraLength;
    A = fit.entryA;
    B = fit.entryB;
  }
  if (out) {
    leadOutExtraLength = extra;
    leadOutLengthError = 0.0;
    leadOutTrim = -path;
    leadOutLaps = laps;
  } else {
    leadInExtraLength = extra;
    leadInLengthError = 0.0;
    leadInTrim = path;
    leadInLaps = laps;
  }
  if (path == 0.0) return false;
  if (out) {
    const PiecePos stop = endGuardSet ? endGuard : pieces.end();
    const int32_t selector = stop != pieces.end() ? stop->selector : selectorA;
    ErasePieces(pieces.begin(), stop);
    linkStart = guard = InsertPiece(stop, PieceAt(A), PieceKind::Point, selector);
  } else {
    const PiecePos keep = startGuardSet ? startGuard : pieces.begin();
    ErasePieces(std::next(keep), pieces.end());
    linkEnd = guard = InsertPiece(pieces.end(), PieceAt(B), PieceKind::Point, selectorA);
  }
  return true;
}

bool CLinkMovementConnect::LeadTrimSearch(PiecePos& guard, double R, double L, int side) {
  if (L == 0.0) return false;
  const bool out = side == 1;
  double trial = L / 2.0, step = L / 2.0;
  for (int round = 0; round < kMaxTrimRounds; ++round) {
    const double previous = trial;
    if (trial < 0.0 || (0.0 < trial && trial < trimMinOverlapDiff)) return false;
    bool good = false;
    double path = 0.0, offset = 0.0;
    if (L > trial) {
      CLinkPieceCursor cursor;
      cursor.Init(this, out, out);
      CVerticalLeadFit fit;
      const CLeadArcLengths lengths = FitVerticalLeadArc(cursor, R, fit, out, trial);
      (out ? leadOutExtraLength : leadInExtraLength) = lengths.extraLength;
      path = lengths.pathLength;
      offset = fit.offset;
      if (path == 0.0) return false;
      if (trial > 0.0) InsertLeadArcPieces(guard, fit.entryA, fit.centre, fit.entryB, side);
      good = true;
      if (trial != 0.0 && !LeadArcClear(guard, fit.entryA, fit.centre, fit.entryB, side)) good = false;
    }
    step /= 2.0;
    if (good) {
      trial += step;
      if (std::abs(previous - trial) < trimMinOverlapDiff) {
        if (out) {
          leadOutLengthError = previous - offset;
          leadOutTrim = -path;
          linkStart = std::next(linkStart);
        } else {
          leadInLengthError = previous - offset;
          leadInTrim = path;
          linkEnd = std::prev(linkEnd);
        }
        return true;
      }
    } else {
      trial -= step;
    }
    if (previous > 0.0) {
      EraseLeadTrial(side);
      // The trial's pieces are gone: the guard goes back to the far guard.
      guard = out ? std::next(linkStart) : std::prev(linkEnd);
    }
  }
  return false;
}

void CLinkMovementConnect::InsertLeadArcPieces(PiecePos& guard, const CVector3d& A, const CVector3d& C,
                                               const CVector3d& B, int side) {
  PiecePos before;
  int32_t selector;
  if (side == 1) {
    before = std::next(linkStart);
    selector = before != pieces.end() ? before->selector : linkStart->selector;
  } else {
    before = linkEnd;
    selector = linkEnd->selector;
  }
  // The guard is the arc's end away from the frag, where the lead meets the link: B after a lead-out, A before
  // a lead-in.
  const PiecePos a = InsertPiece(before, PieceAt(A), PieceKind::Point, selector);
  InsertPiece(before, PieceAt(C), PieceKind::ArcDown, selector);
  const PiecePos b = InsertPiece(before, PieceAt(B), PieceKind::Point, selector);
  guard = side == 1 ? b : a;
}

bool CLinkMovementConnect::LeadArcClear(PiecePos guard, const CVector3d& A, const CVector3d& C, const CVector3d& B,
                                        int side) {
  const double lowered = guard->Position().z - offsetA;
  CSCutLConnect probe = *guard;
  probe.Position().z = lowered;
  ComputeHeight(probe, selectorA);
  maxRaise = std::max(maxRaise, std::abs(probe.Position().z - lowered));
  if (probe.Position().z > lowered) return false;
  // The arc's pieces in list order: A, its centre, B; the guard is the end away from the frag.
  const PiecePos first = side == 1 ? std::prev(std::prev(guard)) : guard;
  const PiecePos last = side == 1 ? guard : std::next(std::next(guard));
  // Refinement lifts or splits the arc wherever the part comes through it; merging joins the pieces of an arc
  // it only split, so the arc is clear when it comes out of both unchanged.
  Refine(first, last);
  RemovePendingPieces(first, last);
  MergeArcs(first, last);
  if (side == 1) {
    if (guard == pieces.begin() || std::prev(guard) == pieces.begin()) return false;
    return LeadArcUnchanged(std::prev(std::prev(guard)), std::prev(guard), guard, A, C, B);
  }
  if (std::next(guard) == pieces.end() || std::next(std::next(guard)) == pieces.end()) return false;
  return LeadArcUnchanged(guard, std::next(guard), std::next(std::next(guard)), A, C, B);
}

bool CLinkMovementConnect::IsSingleLeadArc(PiecePos guard, int side) {
  if (side == 1) {
    const PiecePos H = HighestPiece(linkStart, guard, false);
    const PiecePos X = H == pieces.begin() ? H : std::prev(H);
    const PiecePos Y = X == pieces.begin() ? X : std::prev(X);
    return H == guard && X->IsArcCentre() && Y->Position() == linkStart->Position();
  }
  const PiecePos H = HighestPiece(guard, linkEnd, false);
  const PiecePos X = std::next(H) == pieces.end() ? H : std::next(H);
  const PiecePos Y = std::next(X) == pieces.end() ? X : std::next(X);
  return H == guard && X->IsArcCentre() && Y->Position() == linkEnd->Position();
}

PiecePos CLinkMovementConnect::StraightVerticalLead(double R, int side) {
  SetSideStatistics(side, 0.0, 0.0, 0.0);
  if (side == 1) {
    const PiecePos after = std::next(linkStart);
    const int32_t selector = after != pieces.end() ? after->selector : linkStart->selector;
    const CVector3d p = linkStart->Position();
    return InsertPiece(after, PieceAt({p.x, p.y, p.z + R}), PieceKind::Point, selector);
  }
  const CVector3d p = linkEnd->Position();
  return InsertPiece(linkEnd, PieceAt({p.x, p.y, p.z + R}), PieceKind::Point, linkEnd->selector);
}
