// Smoothing of a link movement's height profile: points on or below the straight line between their
// neighbours are dropped (or, when they must stay, raised to it), points next to a vertical arc move to the
// tangent from the far neighbour, and consecutive arcs of one sense are joined.

#include <algorithm>
#include <cmath>

#include "Geometry/Interpolation.h"
#include "Geometry/Curves/VerticalArcTangent.h"
#include "Machining/Linking/LinkMovementBase.h"
#include "Machining/Linking/LinkMovementGeometry.h"

using namespace linkgeo;

namespace {

// The height of the straight line from A to C above B's plan position.
double StraightLineHeight(const CVector3d& A, const CVector3d& B, const CVector3d& C) {
  const double dAB = DistanceXY(A, B), dBC = DistanceXY(B, C);
  // These two tests also prevent a division of zero by zero. With A.z = 0, C.z = 10 and plan
  // distances 2 and 6, the share is 0.25 and the height 2.5.
  if (dBC == 0.0) return C.z;
  if (dAB == 0.0) return A.z;
  return LerpScalar(dAB / (dAB + dBC), A.z, C.z);
}

}  // namespace

void CLinkMovementBase::SmoothAll() { Smooth(Begin(), End()); }

// Moves a window of three points along the profile and corrects the middle one until it is clear.
// Points to be dropped or raised are only marked during the walk, and ApplyPending carries that
// out at the end.
void CLinkMovementBase::Smooth(PiecePos first, PiecePos last) {
  if (first == End()) return;
  PiecePos A = first, B, C;
  StartWindow(A, B, C);
  int stepBacks = 0, frontMoves = 0;
  const PiecePos end = CornerWalkEnd(last);
  // A walk that only steps back would never end: it is bounded by the pieces it can visit.
  const int64_t stepLimit = 100 * int64_t(PieceCount()) + 1000;
  for (int64_t steps = 0; C != end && C != End() && steps < stepLimit; ++steps) {
    // T and f start afresh for each corner. When CornerIsClear returns early because A and C share
    // a plan position, f stays 0 and AdjustArcCorner simply advances.
    CVector3d T;
    double f = 0.0;
    if (CornerIsClear(A, B, C, T, f)) {
      AdvanceWindow(A, B, C, true);
      continue;
    }
    const bool a = IsArcBetween(A, B), b = IsArcBetween(B, C);
    if (a == b) {
      RelaxCorner(first, A, B, C);
    } else {
      AdjustArcCorner(first, A, B, C, T, f, stepBacks, frontMoves, a);
      if (stepBacks > 100 && frontMoves > 100) break;
    }
  }
  ApplyPending(first, last);
}

// Tells whether B can stay as it is. Between straight moves it must lie strictly above the line
// from A to C; between two arcs it is accepted. Beside a single arc it must be close to the point
// where the tangent from the far neighbour touches that arc.
bool CLinkMovementBase::CornerIsClear(PiecePos A, PiecePos B, PiecePos C, CVector3d& T, double& f) {
  const CVector3d a = A->Position(), b = B->Position(), c = C->Position();
  if (SameXY(a, c)) return false;
  const bool above = b.z - StraightLineHeight(a, b, c) > 0.0;
  const bool arcAB = IsArcBetween(A, B), arcBC = IsArcBetween(B, C);
  if (!arcAB && !arcBC) return above;
  if (arcAB && arcBC) return true;
  PiecePos I;
  if (arcBC) {
    I = std::next(B);
    f = VerticalArcTangentFraction(T, I->Position(), b, c, I->Has(PieceFlag::ArcUpward) ? 1 : 0, a);
  } else {
    I = std::next(A);
    f = VerticalArcTangentFraction(T, I->Position(), a, b, I->Has(PieceFlag::ArcUpward) ? 1 : 0, c);
  }
  // The squared distance is compared, so 1e-6 accepts a B within 0.001 of the tangent point.
  if ((T - b).Dot(T - b) <= 1e-6) return true;
  if (f < 0.0 || f > 1.0) return false;
  const CVector3d ti = T - I->Position();
  // Seen from the centre, T and B may differ by a small angle only; a cosine below the limit means
  // that B has to move.
  if (ti.Dot(b - I->Position()) / ti.Dot(ti) < context_.options.minArcCosine) return false;
  return true;
}

// Marks B and steps back, since the corner at A may no longer stand out once B is gone. With
// heights 0, 3, 4, 10 at equal spacing, 4 lies under 6.5 and is marked; then 3 lies under 3.33 and
// is marked too, leaving one line from 0 to 10.
void CLinkMovementBase::RelaxCorner(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C) {
  if (B->IsFixed() && !(StraightLineHeight(A->Position(), B->Position(), C->Position()) > B->Position().z)) {
    AdvanceWindow(A, B, C, true);
    return;
  }
  SetPieceKind(B, PieceKind::PendingKeepFixed);
  if (A == listFirst) {
    B = C;
    C = NextPoint(C, true);
    return;
  }
  B = A;
  A = PreviousPoint(A, false);
  while (A != listFirst && A != Begin() && A->IsPending()) A = PreviousPoint(A, false);
}

// Handles a corner with an arc on exactly one side and relies on the T and f that CornerIsClear
// found for it. E is the arc's other end and N the far end of the straight move.
void CLinkMovementBase::AdjustArcCorner(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C,
                                        const CVector3d& T, double f, int& stepBacks, int& frontMoves,
                                        bool arcBeforeB) {
  const PiecePos I = arcBeforeB ? std::next(A) : std::next(B);
  const PiecePos E = arcBeforeB ? A : C;
  const PiecePos N = arcBeforeB ? C : A;
  const CVector3d ci = I->Position();
  const double r2 = (B->Position() - ci).Dot(B->Position() - ci);
  if (f == 0.0 || f == 1.0) {
    AdvanceWindow(A, B, C, true);
    return;
  }
  // B slides along the arc to T only if the arc left between E and T is still wide enough.
  // Otherwise the arc is replaced by a corner below.
  if (f > 0.0 && f < 1.0 && (E->Position() - ci).Dot(T - ci) / r2 < context_.options.minArcCosine) {
    B->Position() = T;
    N->flags |= PieceFlag::ArcTangent;
    if (A == listFirst) {
      ++frontMoves;
      AdvanceWindow(A, B, C, true);
    } else {
      // Moving B changes the corner before it, so the window steps back to test that one again.
      // The counters let Smooth stop a walk that keeps going to and fro.
      ++stepBacks;
      if (A != Begin()) {
        A = PreviousPoint(A, true);
        B = PreviousPoint(B, true);
        C = PreviousPoint(C, true);
      }
    }
    return;
  }
  if (arcBeforeB) {
    PiecePos Q = B;
    ReplaceArcByCorner(A, I, Q);
    B = I;
    C = Q;
  } else {
    PiecePos Q = C;
    ReplaceArcByCorner(B, I, Q);
    C = I;
  }
}

// Turns the centre piece into the corner where the tangents at P and Q meet, at a distance of the
// radius over the cosine of half the angle. For radius 5 and ends at (5, 0) and (0, 5) about the
// origin, s * s is 0.5, R is 7.07 and the corner is (5, 5).
void CLinkMovementBase::ReplaceArcByCorner(PiecePos P, PiecePos c, PiecePos& Q) {
  const CVector3d u = P->Position() - c->Position(), w = Q->Position() - c->Position();
  const double r2 = u.Dot(u);
  // Rounding can push the quotient just past 1, where acos has no result, hence the clamp.
  const double cosine = std::clamp(u.Dot(w) / r2, -1.0, 1.0);
  const double s = std::clamp(std::sin(std::acos(cosine) / 2.0), -1.0, 1.0);
  c->flags &= static_cast<uint8_t>(~(PieceFlag::ArcCentre | PieceFlag::ArcUpward));
  // Close to a half circle the tangents are nearly parallel and would meet very far away, so the
  // corner is set one radius above P instead.
  if (s * s > 0.99) {
    const double r = std::sqrt(r2);
    c->Position() = {P->Position().x, P->Position().y, P->Position().z + r};
    const PiecePos after = std::next(Q);
    if (after != End() && after->IsCentre()) Q = InsertPiece(after, *Q, PieceKind::Keep, Q->selector);
    Q->Position().z += r;
    return;
  }
  const double R = std::sqrt(r2 / (1.0 - s * s));
  c->Position() = c->Position() + UnitOr1(u + w) * R;
}

// Carries out the marks left by the walk: points that are not fixed are erased with their
// neighbouring centres, while fixed ones stay and are raised to the line between the pieces around
// their run.
void CLinkMovementBase::ApplyPending(PiecePos first, PiecePos last) {
  PiecePos stop = AfterLast(last);
  PiecePos p = first;
  while (p != stop && p != End()) {
    if (p->IsCentre() || !p->IsPending()) {
      ++p;
      continue;
    }
    if (!p->IsFixed()) {
      if (p != Begin()) {
        const PiecePos before = std::prev(p);
        if (before != first && before->IsCentre()) ErasePiece(before);
      }
      const PiecePos after = std::next(p);
      if (after != End() && after != stop && after->IsCentre()) ErasePiece(after);
      p = ErasePiece(p);
      continue;
    }
    const PiecePos run = SkipPending(p);
    if (run == End()) {
      // With no unmarked piece behind the run there is no height to interpolate towards, so the
      // marks are cleared and the heights stay.
      for (PiecePos q = p; q != End(); ++q) q->flags &= static_cast<uint8_t>(~PieceFlag::Pending);
      return;
    }
    InterpolateHeights(p == Begin() ? p : std::prev(p), run);
    if (run == stop) return;
    p = std::next(run);
  }
}

// Heights follow the share of the plan path covered, and points are only raised. From 0 to 10 over
// a path of 8, a point 2 along gets 2.5 if it was lower and keeps its height if it was higher.
void CLinkMovementBase::InterpolateHeights(PiecePos a, PiecePos b) {
  const double total = PathLength(a, b, true);
  double along = 0.0;
  CVector3d previous = a->Position();
  for (PiecePos p = std::next(a); p != b && p != End(); ++p) {
    along += DistanceXY(previous, p->Position());
    previous = p->Position();
    const double az = a->Position().z, bz = b->Position().z;
    const double d = az == bz || total == 0.0 ? az : az * (1.0 - along / total) + bz * (along / total);
    if (d > p->Position().z) {
      const double rise = d - p->Position().z;
      p->Position().z = d;
      // The stored offset takes the same rise, so it stays in step with the moved position.
      if (p->wandered) p->wanderOffset.z += rise;
    }
    p->flags &= static_cast<uint8_t>(~PieceFlag::Pending);
  }
}

double CLinkMovementBase::PathLength(PiecePos a, PiecePos b, bool planar) {
  double sum = 0.0;
  for (PiecePos p = a; p != b && p != End();) {
    const PiecePos n = std::next(p);
    if (n == End()) break;
    sum += planar ? DistanceXY(p->Position(), n->Position()) : Distance(p->Position(), n->Position());
    p = n;
  }
  return sum;
}

bool CLinkMovementBase::IsPlainShape(PiecePos first, PiecePos last) {
  const auto n = std::distance(first, last);
  PiecePos A = first, B, C;
  StartWindow(A, B, C);
  if (n == 2) return true;
  if (n == 3 || n == 4) return IsArcBetween(A, B) || IsArcBetween(B, C);
  // Six pieces qualify only as arc, straight move, arc: two points and a centre for each arc, with
  // the straight move joining them.
  if (n == 6) {
    if (!IsArcBetween(A, B) || IsArcBetween(B, C)) return false;
    AdvanceWindow(A, B, C, true);
    return !IsArcBetween(A, B) && IsArcBetween(B, C);
  }
  return false;
}

// Joins neighbouring arcs that are both upper or both lower by removing the point between them.
void CLinkMovementBase::MergeArcs(PiecePos first, PiecePos last) {
  if (PieceCount() == 2) return;
  PiecePos A = first, B, C;
  StartWindow(A, B, C);
  PiecePos end = AfterLast(last);
  if (end != End() && end->IsCentre()) ++end;
  while (C != end && C != End()) {
    if (IsArcBetween(A, B) && IsArcBetween(B, C)) {
      const PiecePos c1 = FindNextCentre(A), c2 = FindNextCentre(B);
      if (c1->IsArcCentre() && c2->IsArcCentre() &&
          c1->Has(PieceFlag::ArcUpward) == c2->Has(PieceFlag::ArcUpward)) {
        RemoveBetweenArcs(first, A, B, C);
        continue;
      }
    }
    AdvanceWindow(A, B, C, true);
  }
}

// The centre after B goes with it, so the joined arc keeps the first arc's centre. The window then
// steps back, or forward at the front, and the joined arc can be merged again.
void CLinkMovementBase::RemoveBetweenArcs(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C) {
  if (A != listFirst) {
    C = ErasePiece(B);
    if (C != End() && C->IsCentre()) C = ErasePiece(C);
    C = SkipPending(C);
    A = PreviousPoint(A, true);
    B = NextPoint(A, true);
  } else {
    B = ErasePiece(B);
    if (B != End() && B->IsCentre()) B = ErasePiece(B);
    B = SkipPending(B);
    C = NextPoint(C, true);
  }
  if (B == C) C = NextPoint(C, true);
}
