/*
 * Lays a link between two points as a list of pieces and measures its length. The constructors
 * turn the options into settings and, for links of kind 3, load guide frags and a control polygon.
 * Build and BuildArc first store the end points, which PointAtParameter reads, and the guards,
 * which CanRemovePiece and IsNearEnd read, so both are set before Refine runs. Build then judges
 * the sideways moves that EvaluatePiece recorded in the pieces, thins, smooths and rounds the
 * path, and sums the length near the end. Results go to the shared Output().
 */
#include "Machining/Linking/LinkMovementConnect.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/LinkMovementGeometry.h"

using namespace linkgeo;

namespace {

// The value a movement holds for an option that is not given.
constexpr double kNotGiven = -1.0;
// The low bound lies above the high one, so in a movement of the short form WanderTest examines
// any ratio under the low bound. As a float that is 99999.9921875, not 99999.99.
constexpr double kEmptyRatioLo = static_cast<double>(99999.99f);
constexpr double kEmptyRatioHi = static_cast<double>(-8.88888e28f);

}  // namespace

// selectorA is the plan cutter and selectorB the link cutter. Options left out are held as -1:
// without wanderRatios, WanderTest's ratio, which cannot be negative, falls under neither bound.
CLinkMovementConnect::CLinkMovementConnect(const LinkSettings* linker_, const LinkLevelSet* levels_,
                                           const CStepCriteria* stepCriteria_, const LinkMovementRecord& record,
                                           const LinkConnectOptions& options)
    : CLinkMovementBase(linker_, levels_, stepCriteria_, record,
                        {.selectorA = 0,
                         .offsetA = options.planOffset,
                         .selectorB = 1,
                         .offsetB = options.linkOffset,
                         .startHeight = 9999.0,
                         .evaluateNewPieces = options.wander,
                         .wanderInitialOffset = options.wanderOffset.value_or(kNotGiven),
                         .chordTolerance = options.chordTolerance.value_or(kNotGiven),
                         .auxHeight = options.dropFloor.value_or(kNotGiven),
                         .heightFromNeighbours = true,
                         .chordTestEnabled = options.guideBlend,
                         .minArcCosine = std::cos(double(options.minArcAngle))}),
      settings_{.wanderRatioLo = options.wanderRatios ? options.wanderRatios->lo : kNotGiven,
                .wanderRatioHi = options.wanderRatios ? options.wanderRatios->hi : kNotGiven,
                .clearSurfaceWithin = options.clearSurfaceWithin,
                .thinningTolerance = options.thinningTolerance,
                .minArcAngle = options.minArcAngle,
                .trimMinOverlapDiff = options.trimOverlapDiff,
                .smoothingRadius = options.smoothingRadius,
                .minSmoothingAngle = options.minSmoothingAngle.value_or(kNotGiven),
                .leadRadiusFactor = 2.5f},
      controlPolygon_(ThreadHeapAllocator<CVector3d>()) {
  startGuard_ = endGuard_ = End();
  if (Context().linkInfo.kind == 3) SetUpTangentGuide();
}

// Both selectors get the same offset, so Build adds no raised pieces at the ends, which need
// offsetB above offsetA. clearSurfaceWithin stays 0, so ClearSurfaceWithin returns at once.
CLinkMovementConnect::CLinkMovementConnect(const LinkSettings* linker_, const LinkLevelSet* levels_,
                                           const CStepCriteria* stepCriteria_, int32_t selector, float offset,
                                           const LinkMovementRecord& record, double startHeight_,
                                           double auxHeight_, bool followNeighbours)
    : CLinkMovementBase(linker_, levels_, stepCriteria_, record,
                        {.selectorA = selector,
                         .offsetA = offset,
                         .selectorB = selector,
                         .offsetB = offset,
                         .startHeight = startHeight_,
                         .auxHeight = auxHeight_,
                         .heightFromNeighbours = followNeighbours}),
      settings_{.wanderRatioLo = kEmptyRatioLo, .wanderRatioHi = kEmptyRatioHi, .minArcAngle = -1.0f},
      controlPolygon_(ThreadHeapAllocator<CVector3d>()) {
  startGuard_ = endGuard_ = End();
  if (Context().linkInfo.kind == 3) SetUpTangentGuide();
}

CLinkMovementConnect::~CLinkMovementConnect() = default;

// keys[0] and keys[1] name optional guides; keys[2] and keys[3] are the frags the link leaves and
// joins. The control polygon sets off along the first frag's end direction and arrives along the
// second's start direction: from P0 = (0, 0, 0) with direction (1, 0, 0) and f = 10, P1 is (10, 0,
// 0).
void CLinkMovementConnect::SetUpTangentGuide() {
  const LinkMovementContext& context = Context();
  CEntityDatabase* db = context.linker->Database();
  if (!context.linkInfo.keys[0].IsNull())
    startGuide_ = std::make_shared<EvaToolpathFrag>(db, context.linkInfo.keys[0], CQuaternion(), 0);
  if (!context.linkInfo.keys[1].IsNull())
    endGuide_ = std::make_shared<EvaToolpathFrag>(db, context.linkInfo.keys[1], CQuaternion(), 0);
  EvaToolpathFrag from(db, context.linkInfo.keys[2], CQuaternion(), 0);
  EvaToolpathFrag to(db, context.linkInfo.keys[3], CQuaternion(), 0);
  fromFragClosed_ = from.Frag().closed;
  toFragClosed_ = to.Frag().closed;
  // Replaces the setting passed by the constructor: in kind 3, heights follow the neighbours only
  // if both frags are closed.
  SetHeightFromNeighbours(fromFragClosed_ && toFragClosed_);
  const double f = context.linker->SurfaceRampTangentFactor();
  const CVector3d P0 = from.Frag().GetEndPoint();
  const CVector3d P3 = to.Frag().GetStartPoint();
  const CVector3d P1 = P0 + UnitOr1(from.GetEndDirection()) * f;
  const CVector3d P2 = P3 - UnitOr1(to.GetStartDirection()) * f;
  controlPolygon_.assign({P0, P1, P2, P3});
}

namespace {

// Repeated interpolation between neighbours (de Casteljau), done in the by-value copy of the
// points. On one axis, 0, 0, 10, 10 at t = 0.5 becomes 0, 5, 10, then 2.5, 7.5, then 5. At t = 0
// and t = 1 the end points come back free of rounding.
CVector3d EvaluateBezier(std::vector<CVector3d> points, double t) {
  if (points.empty()) return {};
  if (t == 0.0) return points.front();
  if (t == 1.0) return points.back();
  for (std::size_t n = points.size(); n > 1; --n)
    for (std::size_t i = 0; i + 1 < n; ++i) points[i] = points[i] * (1.0 - t) + points[i + 1] * t;
  return points.front();
}

}  // namespace

// The polygon is used only when there is no guide and neither frag is closed. Otherwise the point
// is blended from the start side to the end side, and a side without a guide stays at startPoint_
// or endPoint_, which must be set by then.
void CLinkMovementConnect::PointAtParameter(CCutterLocation& out, double t) {
  const LinkMovementContext& context = Context();
  const bool guide0 = !context.linkInfo.keys[0].IsNull(), guide1 = !context.linkInfo.keys[1].IsNull();
  if (!guide0 && !guide1 && !fromFragClosed_ && !toFragClosed_) {
    out.tip = EvaluateBezier({controlPolygon_.begin(), controlPolygon_.end()}, t);
    return;
  }
  auto guidePoint = [t](const std::shared_ptr<EvaToolpathFrag>& guide, const CVector3d& fallback) {
    if (!guide) return fallback;
    return guide->PositionAtFraction(t).point;
  };
  const CVector3d S = guide0 ? guidePoint(startGuide_, startPoint_) : startPoint_;
  const CVector3d E = guide1 ? guidePoint(endGuide_, endPoint_) : endPoint_;
  // The guides were read at the plain fraction; only the blend weight is eased. 0.25 becomes
  // 0.1875 - 0.03125 = 0.15625.
  if (context.options.chordTestEnabled) t = 3.0 * t * t - 2.0 * t * t * t;
  out.tip = S == E ? S : S * (1.0 - t) + E * t;
}

// Output() and the guards hold positions in the list, so erasing one of these pieces would leave
// them dangling.
bool CLinkMovementConnect::CanRemovePiece(PiecePos p) {
  if (p == Output().linkStart || p == Output().linkEnd) return false;
  if (startGuardSet_ && p == startGuard_) return false;
  if (endGuardSet_ && p == endGuard_) return false;
  return true;
}

bool CLinkMovementConnect::IsNearEnd(const CVector2d& q) {
  auto near = [&](PiecePos g) {
    return g != End() && Length(q - XY(g->Position())) < settings_.clearSurfaceWithin;
  };
  return near(startGuard_) || near(endGuard_);
}

void CLinkMovementConnect::SetPieceFrom(PiecePos p, const CSCutLConnect& source, int kind) {
  p->Position() = source.Position();
  p->selector = source.selector;
  SetPieceKind(p, kind);
}

// The old kind's flags go before the new ones are set. ArcDown is a centre without ArcUpward,
// TurnAnticlockwise one without TurnClockwise. Pending drops Fixed, while PendingKeepFixed
// restores it from wasFixed.
void CLinkMovementConnect::SetPieceKind(PiecePos p, int kind) {
  uint8_t& f = p->flags;
  const bool wasFixed = (f & PieceFlag::Fixed) != 0;
  // The direction flags are cleared only under their centre flag, so this has to come before the
  // centre flags go.
  if (f & PieceFlag::ArcCentre) f &= static_cast<uint8_t>(~PieceFlag::ArcUpward);
  if (f & PieceFlag::TurnCentre) f &= static_cast<uint8_t>(~PieceFlag::TurnClockwise);
  f &= static_cast<uint8_t>(~(PieceFlag::ArcCentre | PieceFlag::Pending | PieceFlag::ArcTangent |
                              PieceFlag::TurnCentre | PieceFlag::Fixed));
  switch (kind) {
    case PieceKind::ArcUp: f |= PieceFlag::ArcCentre | PieceFlag::ArcUpward; break;
    case PieceKind::ArcDown: f |= PieceFlag::ArcCentre; break;
    case PieceKind::TurnClockwise: f |= PieceFlag::TurnCentre | PieceFlag::TurnClockwise; break;
    case PieceKind::TurnAnticlockwise: f |= PieceFlag::TurnCentre; break;
    case PieceKind::Pending: f |= PieceFlag::Pending; break;
    case PieceKind::Tangent: f |= PieceFlag::ArcTangent; break;
    case PieceKind::Fixed: f |= PieceFlag::Fixed; break;
    case PieceKind::PendingKeepFixed: f |= (wasFixed ? PieceFlag::Fixed : 0) | PieceFlag::Pending; break;
    default: break;
  }
}

// Tries to move the piece sideways towards T: side pieces W and V start at wanderInitialOffset
// either way and close in on each other by halving. The lower one gives the new position, and the
// shift is kept in wanderOffset so that WanderTest can undo it. A piece already at T, or with both
// sides higher than itself, stays put.
void CLinkMovementConnect::EvaluatePiece(const CVector3d& T, CSCutLConnect& piece, int32_t selector, float offset,
                                         PiecePos previous, PiecePos next) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  CSCutLConnect C = piece;
  if (C.Position() == T) return;
  CVector2d d;
  if (previous->wandered && next->wandered) {
    d = UnitOr1(XY(previous->wanderOffset) + XY(next->wanderOffset));
  } else {
    const double t = piece.parameter;
    CCutterLocation gMinus, gPlus;
    PointAtParameter(gMinus, std::max(t - 0.001, 0.0));
    PointAtParameter(gPlus, t + 0.001 >= 1.0 ? 1.0 : t + 0.001);
    d = UnitOr1(PerpLeft(XY(gPlus.tip) - XY(gMinus.tip)));
    // Guide points that coincide in plan give no direction; the line through the neighbours then
    // stands in.
    if (d.x == 0.0 && d.y == 0.0) d = UnitOr1(PerpLeft(XY(previous->Position()) - XY(next->Position())));
  }
  const double D = std::min(T.z, context.options.auxHeight);
  const double h = offset;
  auto sidePiece = [&](const CVector2d& xy) {
    CSCutLConnect s = PieceAt({xy, D});
    ComputeHeight(s, selector);
    output.maxRaise = std::max(output.maxRaise, std::abs(s.Position().z - D));
    s.Position().z += h;
    return s;
  };
  CSCutLConnect W = sidePiece(XY(C.Position()) + d * context.options.wanderInitialOffset);
  CSCutLConnect V = sidePiece(XY(C.Position()) - d * context.options.wanderInitialOffset);
  if (W.Position().z > C.Position().z && V.Position().z > C.Position().z) return;
  const double e = h >= 0.0 ? 0.0 : -h;
  for (int i = 0; i < 200 && Distance(W.Position(), V.Position()) - e > context.stepCriteria->minHorizontalChange;
       ++i) {
    // The half whose segment lies nearer to T is kept, and C replaces the end on the other side;
    // on a tie V stays. With a starting offset of 4 the plan gap runs 8, 4, 2.
    const double dW = CSegment3d(C.Position(), W.Position()).Closest(T).distanceSquared;
    const double dV = CSegment3d(C.Position(), V.Position()).Closest(T).distanceSquared;
    if (dV > dW) V = C;
    else W = C;
    const double z = W.Position().z != V.Position().z ? (W.Position().z + V.Position().z) / 2.0 : W.Position().z;
    C = PieceAt({(XY(W.Position()) + XY(V.Position())) * 0.5, z});
    ComputeHeight(C, selector);
    output.maxRaise = std::max(output.maxRaise, std::abs(C.Position().z - z));
  }
  const CVector3d R = W.Position().z >= V.Position().z ? V.Position() : W.Position();
  const CVector3d before = piece.Position();
  // Only a change in plan counts as wandering; without one, the computed height is dropped too.
  piece.wandered = !(R.x == before.x && R.y == before.y);
  if (!piece.wandered) return;
  piece.wanderOffset = R - before;
  piece.Position() = R;
}

// ---------------------------------------------------------------------------------------------------------
// Links between two points

double CLinkMovementConnect::HeightAt(const CVector2d& p) {
  const LinkMovementContext& context = Context();
  // The offset is taken off before ComputeHeight and added to the result: with startHeight 50 and
  // offsetA 2 the piece starts at 48 and, if it stays there, gives 50.
  const double z0 = context.options.startHeight - context.options.offsetA;
  CSCutLConnect piece = PieceAt({p, z0});
  ComputeHeight(piece, context.options.selectorA);
  Output().maxRaise = std::max(Output().maxRaise, std::abs(piece.Position().z - z0));
  return piece.Position().z + context.options.offsetA;
}

// raised is set if either end lies above startHeight and is otherwise left as it was. Passing
// false for final leaves out corner rounding, ClearSurfaceWithin and CheckArcs.
void CLinkMovementConnect::BuildAtHeights(const CVector2d& P, const CVector2d& Q) {
  const double hP = HeightAt(P), hQ = HeightAt(Q);
  Output().topHeight = std::max(hP, hQ);
  if (hP > Context().options.startHeight || hQ > Context().options.startHeight) Output().raised = true;
  Build({P, hP}, {Q, hQ}, false);
}

void CLinkMovementConnect::BeginLink(const CVector3d& S, const CVector3d& E) {
  startPoint_ = S;
  endPoint_ = E;
  PushFront(PieceAt(S), PieceKind::Fixed, Context().options.selectorA);
  PushBack(PieceAt(E), PieceKind::Fixed, Context().options.selectorA);
  Output().linkStart = startGuard_ = Begin();
  Output().linkEnd = endGuard_ = Last();
  startGuardSet_ = endGuardSet_ = true;
}

// The order of steps matters: WanderTest still sees the pending pieces, redundant pieces go before
// ClearSurfaceWithin adds its boundary pieces, and the length is summed after that step because it
// can change heights.
void CLinkMovementConnect::Build(const CVector3d& S, const CVector3d& E, bool final) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  BeginLink(S, E);
  const PiecePos first = output.linkStart, last = output.linkEnd;
  output.topHeight = HighestPiece(first, last, false)->Position().z;
  // With no zones set, a larger link cutter offset gives a climb at each end. Both inserts go in
  // front of last, so the order is S, R1 over S, R2 over E, E.
  if (settings_.clearSurfaceWithin == 0.0 && context.options.offsetB > context.options.offsetA) {
    auto raisedEnd = [&](const CVector3d& at) {
      CSCutLConnect r = PieceAt(at);
      ComputeHeight(r, context.options.selectorB);
      output.maxRaise = std::max(output.maxRaise, std::abs(r.Position().z - at.z));
      r.Position().z += context.options.offsetB;
      return r;
    };
    const CSCutLConnect R1 = raisedEnd(first->Position()), R2 = raisedEnd(last->Position());
    InsertPiece(last, R1, PieceKind::Fixed, context.options.selectorB)->parameter = 0.1f;
    InsertPiece(last, R2, PieceKind::Fixed, context.options.selectorB)->parameter = 0.9f;
    output.topHeight = std::max({output.topHeight, R1.Position().z, R2.Position().z});
  }
  Refine(first, last);
  if (context.linkInfo.kind == 3) WanderTest(first, last);
  RemovePendingPieces(first, last);
  if (HeightFromNeighbours() && !IsPlainShape(Begin(), Last())) SmoothAll();
  if (final && settings_.smoothingRadius > 0.0 && RoundCorners(Begin(), Last(), settings_.smoothingRadius) > 0) {
    MergeArcs(Begin(), Last());
    SmoothAll();
  }
  RemoveRedundantPieces(first, last);
  if (context.linkInfo.kind == 3) {
    if (first->wandered) first->Position() = S;
    if (last->wandered) last->Position() = E;
  }
  if (final && context.linkInfo.kind == 2) ClearSurfaceWithin();
  output.linkResult = LinkLength(first, last);
  if (final) CheckArcs(first, last);
}

// Decides whether the sideways moves stay. Mean distance to the guide and the sharpest corner,
// before and after the moves, decide if the lengths are compared at all; the moves are undone
// together, and only if they made the path longer.
void CLinkMovementConnect::WanderTest(PiecePos first, PiecePos last) {
  const PiecePos stop = std::next(last);
  auto before = [](const CSCutLConnect& p) { return p.wandered ? p.Position() - p.wanderOffset : p.Position(); };
  double devBefore = 0.0, devAfter = 0.0;
  int n = 0;
  for (PiecePos p = first; p != stop; ++p) {
    CCutterLocation g;
    PointAtParameter(g, p->parameter);
    devBefore += Distance(g.tip, before(*p));
    devAfter += Distance(g.tip, p->Position());
    ++n;
  }
  if (n > 0) {
    devBefore /= n;
    devAfter /= n;
  }
  // The cosine between the two legs at a corner is -1 for straight on and 1 for a full reversal,
  // so the largest marks the sharpest corner and -2 lies below them all.
  double cornerBefore = -2.0, cornerAfter = -2.0;
  {
    PiecePos A = first, B, C;
    StartWindow(A, B, C);
    while (C != stop && C != End()) {
      auto cosine = [](const CVector3d& a, const CVector3d& m, const CVector3d& b) {
        return UnitOr1(a - m).Dot(UnitOr1(b - m));
      };
      cornerBefore = std::max(cornerBefore, cosine(before(*A), before(*B), before(*C)));
      cornerAfter = std::max(cornerAfter, cosine(A->Position(), B->Position(), C->Position()));
      AdvanceWindow(A, B, C, false);
    }
  }
  bool examine = devBefore == 0.0 || devAfter == 0.0;
  if (!examine) {
    const double ratio = devBefore / devAfter;
    // A small ratio means the moves took the path away from the guide. With bounds 0.5 and 0.8,
    // means of 0.3 and 0.5 give 0.6: examined only if the sharpest corner also got sharper.
    examine = ratio < settings_.wanderRatioLo || (ratio < settings_.wanderRatioHi && cornerBefore < cornerAfter);
  }
  if (!examine) return;
  const CVector3d C0 = first->Position(), C1 = last->Position();
  const CSegment3d chord(C0, C1);
  // Points under the chord are lifted onto it, so dips below it do not add their depth to either
  // length.
  auto raiseToChord = [&](CVector3d p) {
    const double t = std::clamp(chord.ProjectParameter(p), 0.0, 1.0);
    const double z = Lerp(C0, C1, t).z;
    if (z > p.z) p.z = z;
    return p;
  };
  double lengthBefore = 0.0, lengthAfter = 0.0;
  CVector3d pb = raiseToChord(before(*first)), pa = raiseToChord(C0);
  for (PiecePos p = std::next(first); p != stop; ++p) {
    const CVector3d qb = raiseToChord(before(*p)), qa = raiseToChord(p->Position());
    lengthBefore += Distance(pb, qb);
    lengthAfter += Distance(pa, qa);
    pb = qb;
    pa = qa;
  }
  if (lengthBefore < lengthAfter) {
    for (PiecePos p = first; p != stop; ++p) {
      if (!p->wandered) continue;
      p->Position() = p->Position() - p->wanderOffset;
      p->wandered = false;
      p->wanderOffset = {};
    }
  }
}

// M is the centre of the plan arc, not a point on it, and is pushed between the two ends because
// LinkLength reads a centre with the pieces on either side of it.
void CLinkMovementConnect::BuildArc(const CVector3d& S, const CVector3d& M, const CVector3d& E, bool clockwise) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  startPoint_ = S;
  endPoint_ = E;
  PushFront(PieceAt(S), PieceKind::Fixed, context.options.selectorA);
  PushBack(PieceAt(M), clockwise ? PieceKind::TurnClockwise : PieceKind::TurnAnticlockwise, context.options.selectorA);
  PushBack(PieceAt(E), PieceKind::Fixed, context.options.selectorA);
  output.linkStart = startGuard_ = Begin();
  output.linkEnd = endGuard_ = Last();
  startGuardSet_ = endGuardSet_ = true;
  Refine(output.linkStart, output.linkEnd);
  RemoveRedundantPieces(output.linkStart, output.linkEnd);
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
}

double CLinkMovementConnect::LinkLength(PiecePos first, PiecePos last) {
  if (first == last) return 0.0;
  double sum = 0.0;
  CVector3d running = first->Position();
  PiecePos p = std::next(first);
  const PiecePos stop = std::next(last);
  while (p != stop && p != End()) {
    if (p->IsArcCentre() || p->IsTurnCentre()) {
      const PiecePos n = std::next(p);
      if (n == End()) break;
      const CVector3d c = p->Position(), next = n->Position();
      if (p->IsArcCentre()) {
        const CVector3d u = running - c, w = next - c;
        // With both ends level with the centre, ends on opposite sides count as a half circle,
        // 15.7 for a radius of 5, and ends on the same side add nothing.
        if (u.z != 0.0 || w.z != 0.0) {
          const CVerticalArc arc(running, c, next, p->Has(PieceFlag::ArcUpward));
          sum += std::abs(arc.endAngle - arc.startAngle) * arc.radius;
        } else if (u.Dot(w) < 0.0) {
          sum += M_PI * Length(u);
        }
      } else {
        const CArc2d arc(XY(running), XY(c), XY(next), p->Has(PieceFlag::TurnClockwise));
        // A turn that also climbs is a helix, unrolled into a right triangle: a plan arc of 4 with
        // a rise of 3 is 5 long.
        const double L = arc.Length(), dz = next.z - running.z;
        sum += std::sqrt(dz * dz + L * L);
      }
      running = next;
      p = std::next(n);
      if (n == last) break;
      continue;
    }
    sum += Distance(running, p->Position());
    running = p->Position();
    ++p;
  }
  return sum;
}
