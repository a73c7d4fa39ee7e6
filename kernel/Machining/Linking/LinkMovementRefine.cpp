// Refinement of a link movement: every move that may hit the part or leave a cleared level is split until the
// split test passes and every arc is shallow enough; new points take their heights from the part.

#include <optional>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/VerticalArcTangent.h"
#include "Machining/Linking/LinkMovementBase.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Runtime/NumericHelpers.h"

using namespace linkgeo;

namespace {

// The pseudo-angle of the turn from s to n about c, in [0, 4), a quarter turn per unit in the turn's sense;
// none when the two radius directions say nothing.
std::optional<double> TurnPseudoAngle(const CSCutLConnect& s, const CSCutLConnect& c, const CSCutLConnect& n,
                                      CVector2d* quarter = nullptr) {
  const CVector2d a = XY(s.Position()) - XY(c.Position());
  const CVector2d b = XY(n.Position()) - XY(c.Position());
  const CVector2d p = c.Has(PieceFlag::TurnClockwise) ? CVector2d(a.y, -a.x) : CVector2d(-a.y, a.x);
  if (quarter) *quarter = p;
  // Since p is a turned by a quarter in the turn's sense, u and v are the cosine and sine of the
  // swept angle, both scaled by the product of the two radii.
  const double u = a.Dot(b), v = b.Dot(p);
  if (u == 0.0 && v == 0.0) return std::nullopt;
  // Each of the four results covers one quarter turn without trigonometry. For a = (1, 0) turning
  // anticlockwise, b = (1, 1) gives u = 1, v = 1 and 0.5, while b = (-1, 1) gives u = -1, v = 1
  // and 1.5.
  if (v >= 0.0 && u >= 0.0) return v / (u + v);
  if (v >= 0.0) return 1.0 - u / (v - u);
  if (u < 0.0) return 2.0 - v / (-u - v);
  const double q = 3.0 + u / (u - v);
  // For a tiny negative v the quotient rounds to 1 and the sum to 4, which is outside the
  // half-open range, so such a nearly full turn yields no angle.
  if (q == 4.0) return std::nullopt;
  return q;
}

}  // namespace

// Here || binds tighter than ?:, so either condition alone picks selectorA; selectorB is left for
// links of kind 2 away from their ends.
int32_t CLinkMovementBase::EndRuleSelector(const CVector2d& p) {
  return IsNearEnd(p) || context_.linkInfo.kind != 2 ? context_.options.selectorA : context_.options.selectorB;
}

// The selector's offset is taken off before the height is computed and is still off in the
// returned piece, so a caller that wants the planned level back adds OffsetOf(selector) itself.
// With planned 12 and offset 2, z0 is 10. maxRaise takes the absolute change, so a lowered piece
// counts as well.
CSCutLConnect CLinkMovementBase::DropNewPiece(const CVector2d& p, double planned, int32_t selector) {
  const double z0 = planned - OffsetOf(selector);
  CSCutLConnect piece = PieceAt({p, z0});
  ComputeHeight(piece, selector);
  output_.maxRaise = std::max(output_.maxRaise, std::abs(piece.Position().z - z0));
  return piece;
}

// Walks the moves with s at the start of the current one. A split leaves s in place, so the
// shortened move after it is tested again; s advances only once its move passes. That is why the
// following piece is looked up afresh on each pass. An arc or turn occupies three pieces, start,
// centre and end, so a centre must have a piece after it.
void CLinkMovementBase::Refine(PiecePos first, PiecePos last) {
  first->parameter = 0.0f;
  last->parameter = 1.0f;
  output_.topHeight = HighestPiece(first, last, true)->Position().z;
  PiecePos s = first;
  while (s != last) {
    const PiecePos e = std::next(s);
    if (e->IsArcCentre()) {
      const PiecePos c = e, n = std::next(c);
      if (NeedsSplit(*s, *n)) {
        LiftVerticalArc(s, c, n);
        continue;
      }
      const bool upward = c->Has(PieceFlag::ArcUpward);
      // Without the ArcUpward flag the arc lies below its centre. A negative dot product means
      // that its ends are on opposite sides of the centre in plan, so it runs through its lowest
      // point and is divided. Ends at x = -3 and x = 4 about a centre at x = 0 give -12.
      if (!upward && (XY(n->Position()) - XY(c->Position())).Dot(XY(s->Position()) - XY(c->Position())) < 0.0) {
        LiftVerticalArc(s, c, n);
        continue;
      }
      if (upward) {
        s = n;
        continue;
      }
      // A lower arc can pass the test of its ends and still be too low between them, so its middle
      // is probed as well.
      const CVector3d M = ArcMidPoint(s->Position(), c->Position(), n->Position(),
                                      Distance(n->Position(), c->Position()), false);
      const double planned = M.z - context_.options.offsetA;
      CSCutLConnect probe = PieceAt({XY(M), planned});
      ComputeHeight(probe, context_.options.selectorA);
      if (!(probe.Position().z > planned)) {
        s = n;
      } else {
        LiftVerticalArc(s, c, n);
      }
      continue;
    }
    if (e->IsTurnCentre()) {
      const PiecePos c = e, n = std::next(c);
      const std::optional<double> theta = TurnPseudoAngle(*s, *c, *n);
      // A pseudo-angle of 0.2 is about 14 degrees, since v / (u + v) = 0.2 means v = u / 4. A turn
      // that has no pseudo-angle is divided only when NeedsSplit asks for it.
      if ((theta && *theta > 0.2) || NeedsSplit(*s, *n)) {
        SplitTurn(s, c, n);
        continue;
      }
      s = n;
      continue;
    }
    bool split = NeedsSplit(*s, *e);
    const bool tangentLink = context_.linkInfo.kind == 3;
    const bool evaluate = context_.options.evaluateNewPieces && tangentLink;
    // On a link of kind 3 the curve points at the two parameters have the last word: the move is
    // divided only if they fail the test as well as the stored pieces.
    if (tangentLink && split) {
      CSCutLConnect A, B;
      PointAtParameter(A.location, s->parameter);
      PointAtParameter(B.location, e->parameter);
      split = NeedsSplit(A, B);
    }
    if (split && !HasLevels()) {
      // Ends so close that their midpoint is one of them cannot be split: with no smallest horizontal step the
      // halving would otherwise never end.
      const CVector2d sxy = XY(s->Position()), exy = XY(e->Position()), mid = sxy * 0.5 + exy * 0.5;
      if (mid == sxy || mid == exy) split = false;
    }
    if (split) {
      SplitStraight(s, e, evaluate);
      continue;
    }
    if (tangentLink && context_.options.chordTestEnabled) {
      const double tm = s->parameter == e->parameter ? s->parameter : (double(s->parameter) + e->parameter) / 2.0;
      CCutterLocation M, A, B;
      PointAtParameter(M, tm);
      PointAtParameter(A, s->parameter);
      PointAtParameter(B, e->parameter);
      const CSegment2d chord(XY(A.tip), XY(B.tip));
      const CVector2d foot = chord.PointAt(chord.ProjectParameter(XY(M.tip)));
      // Even a move that passes the split test is divided when the curve bulges too far from its
      // chord. For a chord from (0, 0) to (10, 0) and a curve middle at (5, 0.3), the foot is (5,
      // 0) and the distance 0.3, which a tolerance of 0.1 rejects.
      if (Length(XY(M.tip) - foot) > context_.options.chordTolerance) {
        SplitStraight(s, e, evaluate);
        continue;
      }
    }
    s = e;
  }
}

void CLinkMovementBase::AppendPointsOverPart(const CVector3d& a, const CVector3d& b, int32_t selector,
                                              std::vector<CVector3d>& out) {
  // The recursive overload dereferences stepCriteria unchecked, so this test has to come first.
  // Neither a nor b is written to out, only the points found between them.
  if (LevelMode() || !context_.stepCriteria || CStepCriteria::IsOff(context_.stepCriteria->machTolerance)) return;
  AppendPointsOverPart(a, b, selector, out, 0, true, true);
}

void CLinkMovementBase::AppendPointsOverPart(const CVector3d& a, const CVector3d& b, int32_t selector,
                                              std::vector<CVector3d>& out, int depth, bool fromA, bool fromB) {
  // Halving stops where the move is shorter than the least horizontal step: a steeper rise is a wall that the
  // move runs down beside.
  constexpr int kMaxDepth = 30;
  // The plan length halves at each level. With a least step of 0.5 and a move of 8, the lengths 8,
  // 4, 2 and 1 are probed and 0.5 ends the search; the depth limit bounds it when both minimums
  // are zero.
  if (depth > kMaxDepth ||
      DistanceXY(a, b) <= std::max(context_.stepCriteria->minHorizontalChange, context_.minPlanarLength))
    return;
  const CVector3d mid = (a + b) * 0.5;
  const double offset = OffsetOf(selector);
  CSCutLConnect probe = PieceAt({mid.x, mid.y, mid.z - offset});
  ComputeHeight(probe, selector);
  const double z = probe.Position().z + offset;
  // A point is added only for a rise beyond the tolerance: with mid.z at 10 and a tolerance of
  // 0.01, a height of 10.005 adds none.
  if (!(z > mid.z + context_.stepCriteria->machTolerance)) {
    // The part may still rise steeply between the middle and an end that rests on it, as where a ball's side
    // meets a small top: the halves next to such ends are searched on.
    if (fromA) AppendPointsOverPart(a, mid, selector, out, depth + 1, true, false);
    // The middle is passed on with a false flag, so until a point is found the search follows only
    // the stretch touching the resting end, one probe per level instead of a doubling number.
    if (fromB) AppendPointsOverPart(mid, b, selector, out, depth + 1, false, true);
    return;
  }
  const CVector3d M(mid.x, mid.y, z);
  // The new point is pushed between the two recursive calls, which keeps out ordered from a to b.
  // M rests on the part, so both halves search next to it.
  AppendPointsOverPart(a, M, selector, out, depth + 1, fromA, true);
  out.push_back(M);
  AppendPointsOverPart(M, b, selector, out, depth + 1, true, fromB);
}

// Inserts points between s and e, either one for each distinct level crossing or a single one in
// the middle. Refine tests the resulting moves afterwards.
void CLinkMovementBase::SplitStraight(PiecePos s, PiecePos e, bool evaluate) {
  const bool tangentLink = context_.linkInfo.kind == 3;
  const CVector2d sxy = XY(s->Position()), exy = XY(e->Position());
  if (HasLevels() && !crossings_.empty()) {
    // The loop works on a copy, so it keeps the records as they were on entry whatever the calls
    // inside it do to crossings_.
    const auto records = crossings_;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Duplicates are recognised only when adjacent, so records with equal t must follow one
      // another. The points go in before e in record order, which must therefore run from s to e.
      if (i > 0 && records[i].t == records[i - 1].t) continue;
      output_.raised = true;
      // Equal plan positions are taken over unchanged, because weighting with 1 - t and t could
      // round them apart and spoil later exact comparisons.
      const CVector2d P = sxy == exy ? sxy : sxy * (1.0 - records[i].t) + exy * records[i].t;
      const int32_t selector = EndRuleSelector(P);
      CSCutLConnect piece = DropNewPiece(P, records[i].high, selector);
      piece.Position().z += OffsetOf(selector);
      const PiecePos node = InsertPiece(e, piece, tangentLink ? PieceKind::Fixed : PieceKind::Point, selector);
      RaiseTop(*node);
    }
    return;
  }
  CVector2d P = sxy == exy ? sxy : sxy * 0.5 + exy * 0.5;
  double h = heightFromNeighbours_
                 ? (s->Position().z == e->Position().z ? s->Position().z : (s->Position().z + e->Position().z) / 2.0)
                 : context_.options.startHeight;
  int32_t selector;
  // The value -1 marks a point that was not taken from the curve; real parameters run from 0 at
  // the first piece to 1 at the last.
  float parameter = -1.0f;
  if (!HasLevels() && tangentLink) {
    const double t = s->parameter == e->parameter ? s->parameter : (double(s->parameter) + e->parameter) / 2.0;
    CCutterLocation g;
    PointAtParameter(g, t);
    P = XY(g.tip);
    h = g.tip.z;
    selector = context_.options.selectorA;
    parameter = static_cast<float>(t);
  } else {
    selector = EndRuleSelector(P);
  }
  const double offset = OffsetOf(selector);
  CSCutLConnect piece = DropNewPiece(P, h, selector);
  const double planned = h - offset;
  output_.raised = output_.raised || piece.Position().z > planned;
  // Exact equality works here because DropNewPiece starts from the same subtraction. It has to be
  // tested before the offset is added back.
  const bool notRaised = piece.Position().z == planned;
  piece.parameter = parameter;
  piece.Position().z += offset;
  if (evaluate && !HasLevels()) EvaluatePiece({P, h}, piece, selector, static_cast<float>(offset), s, e);
  int kind = notRaised ? PieceKind::Pending : PieceKind::Point;
  if (!HasLevels() && tangentLink) kind = PieceKind::Fixed;
  const PiecePos node = InsertPiece(e, piece, kind, selector);
  RaiseTop(*node);
}

void CLinkMovementBase::SplitTurn(PiecePos s, PiecePos c, PiecePos n) {
  CVector2d quarter;
  const std::optional<double> theta = TurnPseudoAngle(*s, *c, *n, &quarter);
  CVector2d P;
  const CVector2d cxy = XY(c->Position());
  // Beyond 1.9, about 174 degrees, the turn is cut after its first quarter instead of at its
  // middle. A three-quarter turn has pseudo-angle 3 and is cut into parts of 1 and 2, which are
  // then divided further.
  if (theta && *theta > 1.9) {
    P = cxy + quarter;
  } else {
    const CArc2d arc(XY(s->Position()), cxy, XY(n->Position()), c->Has(PieceFlag::TurnClockwise));
    P = arc.PointAtFraction(0.5);
  }
  const int32_t selector = IsNearEnd(P) ? context_.options.selectorA : context_.options.selectorB;
  const double h =
      s->Position().z == n->Position().z ? s->Position().z : (s->Position().z + n->Position().z) / 2.0;
  CSCutLConnect E = DropNewPiece(P, h, selector);
  E.selector = selector;
  const bool notRaised = E.Position().z == h - OffsetOf(selector);
  // The copied centre goes in before the new point, both ahead of c, so the list reads s, centre,
  // new point, centre, n and each half has its own centre.
  InsertPiece(c, *c, c->Has(PieceFlag::TurnClockwise) ? PieceKind::TurnClockwise : PieceKind::TurnAnticlockwise,
              selector);
  E.Position().z += OffsetOf(selector);
  const PiecePos node = InsertPiece(c, E, notRaised ? PieceKind::Pending : PieceKind::Point, selector);
  output_.raised = output_.raised || node->Position().z > h;
  RaiseTop(*node);
}

// Either divides the arc at points lying on it or, where the arc is too low, gives it up by
// turning its centre into an ordinary point. The positions are copied first because c may be
// overwritten.
void CLinkMovementBase::LiftVerticalArc(PiecePos s, PiecePos c, PiecePos n) {
  const CVector3d C = c->Position(), N = n->Position(), S = s->Position();
  const double R = Distance(N, C);
  const bool upward = c->Has(PieceFlag::ArcUpward);
  const int arcKind = upward ? PieceKind::ArcUp : PieceKind::ArcDown;
  if (HasLevels() && !crossings_.empty()) {
    const auto records = crossings_;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i > 0 && records[i].t == records[i - 1].t) continue;
      output_.raised = true;
      const double t = records[i].t;
      const CVector2d P = XY(S) == XY(N) ? XY(S) : XY(S) * (1.0 - t) + XY(N) * t;
      const int32_t selector = upward ? EndRuleSelector(P) : context_.options.selectorA;
      const double planned = records[i].low - OffsetOf(selector);
      CSCutLConnect E = PieceAt({P, planned});
      ComputeHeight(E, selector);
      E.Position().z += OffsetOf(selector);
      output_.maxRaise = std::max(output_.maxRaise, std::abs(E.Position().z - planned));
      const double q = SafeSqrt(R * R - (P - XY(C)).Dot(P - XY(C)));
      // This is the arc's own height above or below P. With C.z = 10, R = 5 and P 3 away from the
      // centre in plan, q is 4, so an upper arc passes at 14 and a lower one at 6.
      const double zA = upward ? C.z + q : C.z - q;
      // Here the arc runs below the required height. Since c still belongs to the stretch after
      // the last inserted point, overwriting it replaces only that remainder, and the later
      // records are dropped with it.
      if (zA < E.Position().z) {
        CSCutLConnect point = PieceAt({P, E.Position().z});
        point.selector = EndRuleSelector(P);
        SetPieceFrom(c, point, PieceKind::Point);
        RaiseTop(*c);
        return;
      }
      if (P == XY(S) || P == XY(N)) continue;
      InsertPiece(c, *c, arcKind, selector);
      const PiecePos f = InsertPiece(c, PieceAt({P, zA}), PieceKind::Point, selector);
      RaiseTop(*f);
    }
    return;
  }
  const CVector3d M = ArcMidPoint(S, C, N, R, upward);
  const int32_t selector = upward ? EndRuleSelector(XY(M)) : context_.options.selectorA;
  const double planned = M.z - OffsetOf(selector);
  CSCutLConnect E = DropNewPiece(XY(M), M.z, selector);
  E.selector = selector;
  if (!(E.Position().z > planned)) {
    InsertPiece(c, *c, arcKind, selector);
    E.Position().z += OffsetOf(selector);
    const PiecePos node = InsertPiece(c, E, PieceKind::Point, selector);
    RaiseTop(*node);
    return;
  }
  if (!upward) {
    SetPieceFrom(c, E, PieceKind::Point);
    output_.raised = true;
    return;
  }
  E.Position().z += OffsetOf(selector);
  CVector3d T;
  const double f = VerticalArcTangentFraction(T, C, S, N, 1, E.Position());
  // A tangent point outside the arc is no use as a joint, so the raised point itself takes the
  // place of the centre.
  if (!(f > 0.0 && f < 1.0)) {
    SetPieceFrom(c, E, PieceKind::Point);
    output_.raised = true;
    return;
  }
  CSCutLConnect J = PieceAt(T);
  J.selector = selector;
  const double r2 = R * R;
  const double minArcCosine = context_.options.minArcCosine;
  // A large cosine means a small angle: if the tangent point is too near either end, one of the
  // arc's parts would be too short, and a single corner at T replaces the arc.
  if ((S - C).Dot(T - C) / r2 >= minArcCosine || (N - C).Dot(T - C) / r2 >= minArcCosine) {
    SetPieceFrom(c, J, PieceKind::Point);
  } else {
    // The arc now ends at T and a straight move leads from there to n; the raised point only
    // served to find the tangent.
    InsertPiece(n, J, PieceKind::Tangent, selector);
  }
  if (T.z > output_.topHeight) output_.topHeight = T.z;
  output_.raised = true;
}
