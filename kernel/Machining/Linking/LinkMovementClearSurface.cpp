// The cutter zones of a link between its guards: the plan's cutter within the clear-surface distance of either
// end, the link cutter (which clears the surface) in the middle, with a piece at each zone boundary.

#include <algorithm>
#include <vector>

#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Runtime/NumericHelpers.h"

using namespace linkgeo;

// With a start guard on selectorA, the walk switches the cutter twice in plan: to selectorB once M
// has been run, and back when M or less is left. For M = 5 and one straight piece of L = 20, the
// first boundary is at t = 1 - 15 / 20 = 0.25, so at 5, and the second at t = 1 - 5 / 15 = 2/3 of
// the rest, so at 15.
void CLinkMovementConnect::ClearSurfaceWithin() {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  const double M = settings_.clearSurfaceWithin;
  if (M == 0.0 || !startGuardSet_ || !endGuardSet_) return;
  const CVector3d A = startGuard_->Position(), B = endGuard_->Position();
  const double L = DistanceXY(A, B);
  // The two zones must leave a middle between them: with M = 5, a link of L = 10 keeps its pieces
  // as they are.
  if (!(L * 0.5 > M)) return;
  int32_t c = startGuard_->selector;
  CVector3d R = A;
  double acc = 0.0;
  int k = 0;
  PiecePos previous = startGuard_;
  PiecePos current = std::next(startGuard_);
  const PiecePos stop = std::next(endGuard_);
  // Pieces that change to the link cutter here are raised to its height: the link cutter's part of the link
  // keeps its clearance from its first piece on.
  std::vector<PiecePos> changed;
  auto assign = [&](PiecePos q, int32_t selector) {
    if (q->selector != selector) changed.push_back(q);
    q->selector = selector;
  };
  auto setFrom = [&](PiecePos from, PiecePos until, bool forwards) {
    for (PiecePos q = from; q != until && q != End();) {
      assign(q, context.options.selectorA);
      if (!forwards) {
        if (q == Begin()) break;
        --q;
      } else {
        ++q;
      }
    }
  };
  while (current != stop && current != End()) {
    PiecePos centre = End();
    if (current->IsArcCentre()) {
      centre = current;
      current = std::next(current);
      if (current == End()) break;
    }
    const CVector3d P = current->Position();
    const double s = DistanceXY(R, P);
    // k counts the boundaries placed; once it is 2, neither test can hold and the remaining pieces
    // just take c.
    const bool boundary = (k == 0 && acc + s > M) || (k == 1 && !(L - (acc + s) > M));
    if (!boundary) {
      assign(current, c);
      acc += s;
      R = P;
      previous = current;
      current = std::next(current);
      continue;
    }
    const double u = acc + s;
    double t;
    if (c == context.options.selectorA) {
      t = s == 0.0 ? 0.0 : 1.0 - (u - M) / s;
      // c switches before the boundary piece is made, so that piece already carries the cutter of
      // the zone it opens.
      c = context.options.selectorB;
    } else {
      t = s == 0.0 ? 0.0 : 1.0 - (M - (L - u)) / s;
      c = context.options.selectorA;
    }
    t = std::clamp(t, 0.0, 1.0);
    CVector3d X;
    if (centre == End()) {
      if (t > 0.0 && t < 1.0) {
        X = Lerp(R, P, t);
        const PiecePos x = InsertPiece(current, PieceAt(X), PieceKind::Fixed, c);
        x->flags |= current->flags & PieceFlag::ArcTangent;
        changed.push_back(x);
      } else if (t == 0.0) {
        X = R;
        PiecePos before = std::prev(current);
        if (before->IsCentre() && before != Begin()) --before;
        assign(before, c);
      } else {
        X = P;
        assign(current, c);
      }
    } else {
      const CVector3d C = centre->Position();
      const PiecePos arcStart = std::prev(centre);
      if (t == 0.0 || t == 1.0) {
        X = t == 0.0 ? R : P;
      } else {
        const CVector2d xy = Lerp(XY(R), XY(P), t);
        const double r2 = (R - C).Dot(R - C);
        X = {xy, C.z + SafeSqrt(r2 - (xy - XY(C)).Dot(xy - XY(C)))};
        const double c1 = (R - C).Dot(X - C) / r2, c2 = (P - C).Dot(X - C) / r2;
        // A smaller cosine is a wider angle, so the arc is split only if both parts turn by more
        // than the minimum. The copied centre serves the second part, and current goes back to it
        // so that the next pass reads an arc again.
        if (c1 < context.options.minArcCosine && c2 < context.options.minArcCosine) {
          const PiecePos x = InsertPiece(current, PieceAt(X), PieceKind::Fixed, c);
          x->flags |= current->flags & PieceFlag::ArcTangent;
          current = InsertPiece(current, *centre, PieceKind::ArcUp, c);
        } else if (!(c1 < context.options.minArcCosine)) {
          // Too close to the arc's start: the whole arc joins the new zone and the walk resumes
          // from arcStart.
          assign(current, c);
          assign(centre, c);
          assign(arcStart, c);
          X = R;
          current = arcStart;
        } else {
          assign(current, c);
          X = P;
        }
      }
    }
    ++k;
    acc += DistanceXY(R, X);
    R = X;
    if (k == 1) {
      setFrom(previous, output.linkStart, false);
    } else {
      setFrom(current, output.linkEnd, true);
    }
  }
  for (const PiecePos q : changed) {
    if (q->selector != context.options.selectorB || q->IsCentre() || q == output.linkStart || q == output.linkEnd)
      continue;
    // Lifting one end of an arc would take it off its circle, so arc ends keep their height.
    if (NextIsArcCentre(q) || (q != Begin() && std::prev(q)->IsArcCentre())) continue;
    const double offset = OffsetOf(context.options.selectorB);
    q->Position().z -= offset;
    ComputeHeight(*q, context.options.selectorB);
    q->Position().z += offset;
  }
}

// A run of selectorB is bridged over selectorA pieces that lead back to another selector; only a
// selectorA run reaching the link's end closes it. For selectors 1 1 0 0 1 0 0 from the first
// piece, the result is the sixth. From another selector the first different piece is returned.
// Without a match the result is linkEnd.
PiecePos CLinkMovementConnect::NextSelectorRun(PiecePos p) {
  const PiecePos stop = std::next(Output().linkEnd);
  const int32_t a = p->selector;
  auto step = [&](PiecePos q) {
    ++q;
    if (q != stop && q != End() && q->IsArcCentre()) ++q;
    return q;
  };
  for (PiecePos n = step(p); n != stop && n != End(); n = step(n)) {
    if (n->selector == a) continue;
    if (a != Context().options.selectorB) return n;
    PiecePos q = n;
    while (q != stop && q != End() && q->selector == Context().options.selectorA) q = step(q);
    if (q == stop || q == End()) return n;
  }
  return Output().linkEnd;
}
