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

// Side 1 is the lead-out; any other value writes the lead-in. The laps and curve keys are left as
// they are.
void CLinkMovementConnect::SetSideStatistics(int side, double trim, double lengthError, double extraLength) {
  if (side == 1) {
    leadStats_.leadOutTrim = trim;
    leadStats_.leadOutLengthError = lengthError;
    leadStats_.leadOutExtraLength = extraLength;
  } else {
    leadStats_.leadInTrim = trim;
    leadStats_.leadInLengthError = lengthError;
    leadStats_.leadInExtraLength = extraLength;
  }
}

// Clears what lies between the frag's end piece and the far guard and keeps both, so the next
// trial begins from the same two pieces. With no guard set, the end of the list takes its place on
// a lead-out.
void CLinkMovementConnect::EraseLeadTrial(int side) {
  if (side == 1) {
    ErasePieces(std::next(Output().linkStart), endGuardSet_ ? endGuard_ : End());
  } else {
    ErasePieces(startGuardSet_ ? std::next(startGuard_) : std::next(Begin()), Output().linkEnd);
  }
}

// Probes the guard's height, refines the pieces of the direct arc, and accepts the lead if one arc
// is left. R and L are taken first, because the guard may move and N may be erased before the
// fallback needs them.
bool CLinkMovementConnect::AdjustVerticalLead(PiecePos& guard, EvaToolpathFrag& frag, int side, bool adjust) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  const PiecePos end = side == 1 ? output.linkStart : output.linkEnd;
  const PiecePos N = side == 1 ? std::prev(guard) : std::next(guard);
  const double R = Distance(N->Position(), guard->Position());
  const double L = DistanceXY(guard->Position(), end->Position());
  const double lowered = guard->Position().z - context.options.offsetA;
  guard->Position().z = lowered;
  ComputeHeight(*guard, context.options.selectorA);
  const double computed = guard->Position().z;
  output.maxRaise = std::max(output.maxRaise, std::abs(computed - lowered));
  guard->Position().z += context.options.offsetA;
  // The probe works at the height less offsetA. With the guard at 12 and offsetA 2, a result of 11
  // from 10 is a raise of 1 and the guard ends at 13; the old centre no longer suits it and goes.
  if (computed > lowered) ErasePiece(N);
  const PiecePos first = side == 1 ? output.linkStart : guard, last = side == 1 ? guard : output.linkEnd;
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

// Tries the answers from best to last resort: with adjust set, the bisection and then a fit with
// no offset; after that a fit on the closed frag itself, or on the frag before or after it in the
// link record; and then the straight move. The result is true only when an arc was fitted.
bool CLinkMovementConnect::LeadWithFallback(PiecePos& guard, EvaToolpathFrag& frag, double R, double L, int side,
                                            bool adjust) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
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
    const CEntityKey key = side == 1 ? context.linkInfo.levelBefore : context.linkInfo.levelAfter;
    if (key.IsNull()) {
      guard = StraightVerticalLead(R, side);
      return false;
    }
    EvaToolpathFrag other(context.linker->Database(), key, CQuaternion(), 0);
    // A lead-in goes over to the next frag only if both have the same source; otherwise the guard
    // becomes the link end and no lead is made.
    if (side == 0 && other.Frag().sourceKey != frag.Frag().sourceKey) {
      guard = output.linkEnd;
      return false;
    }
    ClearPieces();
    output.raised = false;
    if (side == 0) {
      PlaceLeadEnds(nullptr, &other, 0.0,
                    double(settings_.leadRadiusFactor) * context.linker->link.linkVerticalLeadInRadius, 0.0, 0.0);
      startGuard_ = output.linkStart;
      // The trim is now measured along the other frag, and this key tells BuildVerticalLeadIn
      // which frag to open for it.
      leadStats_.leadInCurveKey = context.linkInfo.levelAfter;
    } else {
      PlaceLeadEnds(&other, nullptr,
                    double(settings_.leadRadiusFactor) * context.linker->link.linkVerticalLeadOutRadius, 0.0, 0.0, 0.0);
      endGuard_ = output.linkEnd;
      leadStats_.leadOutCurveKey = context.linkInfo.levelBefore;
    }
    ok = FitVerticalLeadAtEnd(guard, R, side);
    if (R == 0.0) return ok;
  }
  if (!ok) guard = StraightVerticalLead(R, side);
  return ok;
}

// Fits the arc with its vertical tangent right at the frag's end. It leaves no arc in the piece
// list, only one point for the top, and hands the rest over in the statistics, from which
// AddTrimMoves builds the lead along the frag.
bool CLinkMovementConnect::FitVerticalLeadAtEnd(PiecePos& guard, double R, int side) {
  LinkMovementOutput& output = Output();
  if (R == 0.0) return false;
  const bool out = side == 1;
  // The portion walked must hold a segment.
  if (out ? output.linkStart == Begin() : output.linkEnd == Last()) return false;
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
    // covered includes whole laps, so they are taken off again. With a frag length of 100, one lap
    // and 116 covered, path is -16, and a lead-out gets a trim of +16, on past the start. On an
    // open frag path is positive, so a lead-out's trim is negative, back from the end.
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
    leadStats_.leadOutExtraLength = extra;
    leadStats_.leadOutLengthError = 0.0;
    leadStats_.leadOutTrim = -path;
    leadStats_.leadOutLaps = laps;
  } else {
    leadStats_.leadInExtraLength = extra;
    leadStats_.leadInLengthError = 0.0;
    leadStats_.leadInTrim = path;
    leadStats_.leadInLaps = laps;
  }
  // The test comes after the statistics are written, so a failed fit leaves a trim of 0 and not
  // the value of an earlier attempt.
  if (path == 0.0) return false;
  if (out) {
    const PiecePos stop = endGuardSet_ ? endGuard_ : End();
    const int32_t selector = stop != End() ? stop->selector : Context().options.selectorA;
    ErasePieces(Begin(), stop);
    // The link end and the guard become the same piece, since the link now begins at the top of
    // the lead.
    output.linkStart = guard = InsertPiece(stop, PieceAt(A), PieceKind::Point, selector);
  } else {
    const PiecePos keep = startGuardSet_ ? startGuard_ : Begin();
    ErasePieces(std::next(keep), End());
    output.linkEnd = guard = InsertPiece(End(), PieceAt(B), PieceKind::Point, Context().options.selectorA);
  }
  return true;
}

// Bisects on the plan distance between the vertical tangent and the frag's end. A clear arc moves
// the trial up, a blocked one moves it down: with L = 8 the first trial is 4 and the second 6 or
// 2. The search gives up when the trial falls below trimMinOverlapDiff or the fit finds no arc.
bool CLinkMovementConnect::LeadTrimSearch(PiecePos& guard, double R, double L, int side) {
  LinkMovementOutput& output = Output();
  if (L == 0.0) return false;
  const bool out = side == 1;
  double trial = L / 2.0, step = L / 2.0;
  for (int round = 0; round < kMaxTrimRounds; ++round) {
    const double previous = trial;
    if (trial < 0.0 || (0.0 < trial && trial < settings_.trimMinOverlapDiff)) return false;
    bool good = false;
    double path = 0.0, offset = 0.0;
    if (L > trial) {
      CLinkPieceCursor cursor;
      cursor.Init(this, out, out);
      CVerticalLeadFit fit;
      const CLeadArcLengths lengths = FitVerticalLeadArc(cursor, R, fit, out, trial);
      (out ? leadStats_.leadOutExtraLength : leadStats_.leadInExtraLength) = lengths.extraLength;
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
      // Only a clear trial can end the search, and its pieces stay in the list. After a blocked
      // one the search goes on, however small the step has become.
      if (std::abs(previous - trial) < settings_.trimMinOverlapDiff) {
        if (out) {
          leadStats_.leadOutLengthError = previous - offset;
          leadStats_.leadOutTrim = -path;
          // The link now begins at the arc's first piece instead of the frag's end piece, since
          // the fitted lead leaves the frag elsewhere. The lead-in moves linkEnd back to B in the
          // same way.
          output.linkStart = std::next(output.linkStart);
        } else {
          leadStats_.leadInLengthError = previous - offset;
          leadStats_.leadInTrim = path;
          output.linkEnd = std::prev(output.linkEnd);
        }
        return true;
      }
    } else {
      trial -= step;
    }
    if (previous > 0.0) {
      EraseLeadTrial(side);
      // The trial's pieces are gone: the guard goes back to the far guard.
      guard = out ? std::next(output.linkStart) : std::prev(output.linkEnd);
    }
  }
  return false;
}

void CLinkMovementConnect::InsertLeadArcPieces(PiecePos& guard, const CVector3d& A, const CVector3d& C,
                                               const CVector3d& B, int side) {
  LinkMovementOutput& output = Output();
  PiecePos before;
  int32_t selector;
  if (side == 1) {
    before = std::next(output.linkStart);
    selector = before != End() ? before->selector : output.linkStart->selector;
  } else {
    before = output.linkEnd;
    selector = output.linkEnd->selector;
  }
  // The guard is the arc's end away from the frag, where the lead meets the link: B after a lead-out, A before
  // a lead-in.
  const PiecePos a = InsertPiece(before, PieceAt(A), PieceKind::Point, selector);
  InsertPiece(before, PieceAt(C), PieceKind::ArcDown, selector);
  const PiecePos b = InsertPiece(before, PieceAt(B), PieceKind::Point, selector);
  guard = side == 1 ? b : a;
}

// The height is probed on a copy, because the guard must keep its place for the comparison with A,
// C and B at the end. A raised probe rules the arc out before the costlier refinement.
bool CLinkMovementConnect::LeadArcClear(PiecePos guard, const CVector3d& A, const CVector3d& C, const CVector3d& B,
                                        int side) {
  const double lowered = guard->Position().z - Context().options.offsetA;
  CSCutLConnect probe = *guard;
  probe.Position().z = lowered;
  ComputeHeight(probe, Context().options.selectorA);
  Output().maxRaise = std::max(Output().maxRaise, std::abs(probe.Position().z - lowered));
  if (probe.Position().z > lowered) return false;
  // The arc's pieces in list order: A, its centre, B; the guard is the end away from the frag.
  const PiecePos first = side == 1 ? std::prev(std::prev(guard)) : guard;
  const PiecePos last = side == 1 ? guard : std::next(std::next(guard));
  // Refinement lifts or splits the arc wherever the part comes through it; merging joins the pieces of an arc
  // it only split, so the arc is clear when it comes out of both unchanged.
  Refine(first, last);
  RemovePendingPieces(first, last);
  MergeArcs(first, last);
  // Refinement may have replaced the neighbours, so they are looked up again from the guard. The
  // checks keep the steps from running off the list when fewer than three pieces are left.
  if (side == 1) {
    if (guard == Begin() || std::prev(guard) == Begin()) return false;
    return LeadArcUnchanged(std::prev(std::prev(guard)), std::prev(guard), guard, A, C, B);
  }
  if (std::next(guard) == End() || std::next(std::next(guard)) == End()) return false;
  return LeadArcUnchanged(guard, std::next(guard), std::next(std::next(guard)), A, C, B);
}

// One arc is left when the guard is the highest piece, its neighbour towards the frag is an arc
// centre, and the piece after that sits at the frag's end. Any piece added by refinement breaks
// this chain. At an end of the list a step stays where it is, and the test then fails.
bool CLinkMovementConnect::IsSingleLeadArc(PiecePos guard, int side) {
  LinkMovementOutput& output = Output();
  if (side == 1) {
    const PiecePos H = HighestPiece(output.linkStart, guard, false);
    const PiecePos X = H == Begin() ? H : std::prev(H);
    const PiecePos Y = X == Begin() ? X : std::prev(X);
    return H == guard && X->IsArcCentre() && Y->Position() == output.linkStart->Position();
  }
  const PiecePos H = HighestPiece(guard, output.linkEnd, false);
  const PiecePos X = std::next(H) == End() ? H : std::next(H);
  const PiecePos Y = std::next(X) == End() ? X : std::next(X);
  return H == guard && X->IsArcCentre() && Y->Position() == output.linkEnd->Position();
}

// The new point goes between the frag's end piece and the link, R above the end. The statistics
// are zeroed because an abandoned fit may have left a trim that no longer applies.
PiecePos CLinkMovementConnect::StraightVerticalLead(double R, int side) {
  LinkMovementOutput& output = Output();
  SetSideStatistics(side, 0.0, 0.0, 0.0);
  if (side == 1) {
    const PiecePos after = std::next(output.linkStart);
    const int32_t selector = after != End() ? after->selector : output.linkStart->selector;
    const CVector3d p = output.linkStart->Position();
    return InsertPiece(after, PieceAt({p.x, p.y, p.z + R}), PieceKind::Point, selector);
  }
  const CVector3d p = output.linkEnd->Position();
  return InsertPiece(output.linkEnd, PieceAt({p.x, p.y, p.z + R}), PieceKind::Point, output.linkEnd->selector);
}
