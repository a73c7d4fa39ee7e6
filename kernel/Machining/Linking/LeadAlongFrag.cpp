// The leads along the frags: a lead-out copies the last stretch of the frag it leaves into the piece list and
// rises from the frag's end, a lead-in copies the first stretch of the frag it enters and comes down into its
// start; either in a vertical quarter arc at the frag end or in a vertical lead arc fitted along the frag.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Geometry/Curves/Arc2d.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Messages.h"
#include "Runtime/Exceptions.h"

using namespace linkgeo;

namespace {

// The plan length of a move: along its arc for a horizontal arc, else the plan distance of its ends.
double PlanLength(const FragMove& m) {
  if (m.planarArc) {
    CArc2d arc(XY(m.centre), m.radius, m.clockwise);
    arc.start = XY(m.start);
    arc.end = XY(m.end);
    arc.Update();
    return arc.Length();
  }
  return DistanceXY(m.start, m.end);
}

bool NextValidMove(ToolpathMoveIterator& it) {
  while (it.Next())
    if (it.move.valid) return true;
  return false;
}

CVector3d Raised(const CVector3d& p, double h) { return {p.x, p.y, p.z + h}; }

// The plan part of a unit direction below which its plan direction is rounding noise (about half a degree
// from the vertical).
constexpr double kSteepEnd = 0.01;

}  // namespace

int CLinkMovementConnect::WalkAlongFrag(EvaToolpathFrag& frag, int side, double walkLength, double heightOffset) {
  const double L = frag.GetLength();
  const bool closed = frag.Frag().closed;
  if (side == 0) {
    toFragLength_ = L;
    toFragClosedAtEnd_ = closed;
    toFragIsLevel_ = frag.IsFlatKind();
  } else {
    fromFragLength_ = L;
    fromFragClosedAtEnd_ = closed;
    fromFragIsLevel_ = frag.IsFlatKind();
  }
  // Pieces go to the front when walking back from the frag's end, so that the list stays in path order.
  auto add = [&](const CVector3d& p, int kind) {
    if (side == 1) {
      PushFront(PieceAt(Raised(p, heightOffset)), kind, Context().options.selectorA);
    } else {
      PushBack(PieceAt(Raised(p, heightOffset)), kind, Context().options.selectorA);
    }
  };
  ToolpathMoveIterator it;
  it.Open(frag, side == 1);
  bool have = it.move.valid || NextValidMove(it);
  int k = 0;
  double acc = 0.0;
  CVector3d Q = side == 0 ? frag.Frag().GetStartPoint() : frag.Frag().GetEndPoint();
  while (have && (closed || acc < walkLength || k < 3)) {
    const FragMove& m = it.move;
    Q = m.end;
    add(m.start, PieceKind::Point);
    ++k;
    if (m.planarArc) {
      add(m.centre, m.clockwise ? PieceKind::TurnClockwise : PieceKind::TurnAnticlockwise);
      ++k;
    } else if (m.verticalArc) {
      add(m.centre, m.verticalDirection ? PieceKind::ArcUp : PieceKind::ArcDown);
      ++k;
    }
    acc += PlanLength(m);
    have = NextValidMove(it);
  }
  if (walkLength == 0.0) Q = it.GetStartPosition().point;
  add(Q, PieceKind::Point);
  return k + 1;
}

void CLinkMovementConnect::PlaceLeadEnds(EvaToolpathFrag* from, EvaToolpathFrag* to, double walkOut, double walkIn,
                                         double offsetOut, double offsetIn) {
  LinkMovementOutput& output = Output();
  const int n = from ? WalkAlongFrag(*from, 1, walkOut, offsetOut) : 0;
  const int m = to ? WalkAlongFrag(*to, 0, walkIn, offsetIn) : 0;
  output.linkStart = Begin();
  if (from) output.linkStart = std::next(output.linkStart, n - 1);
  output.linkEnd = Last();
  if (to) output.linkEnd = std::prev(output.linkEnd, m - 1);
}

bool CLinkMovementConnect::AddVerticalArcAtStart(PiecePos& guard, double R) {
  return AddVerticalArc(guard, R, true);
}

bool CLinkMovementConnect::AddVerticalArcAtEnd(PiecePos& guard, double R) { return AddVerticalArc(guard, R, false); }

bool CLinkMovementConnect::AddVerticalArc(PiecePos& guard, double R, bool atStart) {
  const PiecePos P = atStart ? Output().linkStart : Output().linkEnd;
  guard = P;
  if (R == 0.0) return false;
  // Towards the link: after P at the start, before it at the end.
  const bool hasInner = atStart ? std::next(P) != End() : P != Begin();
  const int32_t selector = hasInner ? (atStart ? std::next(P) : std::prev(P))->selector : P->selector;
  // The frag side of P, and the list's outer end there.
  const bool hasOuter = atStart ? P != Begin() : std::next(P) != End();
  const PiecePos outerEnd = atStart ? Begin() : Last();
  const CVector3d p = P->Position();
  CVector3d d;
  if (hasOuter) {
    const PiecePos before = atStart ? std::prev(P) : std::next(P);
    if (before->IsTurnCentre()) {
      const CVector3d v = p - before->Position();
      d = UnitOr1(CVector3d(-v.y, v.x, 0.0));
      if (!before->Has(PieceFlag::TurnClockwise)) d = -d;
    } else {
      d = UnitOr1(p - before->Position());
    }
  }
  CVector3d t(-d.y, d.x, 0.0);
  if (t == CVector3d()) {
    d = UnitOr1(p - outerEnd->Position());
    t = CVector3d(-d.y, d.x, 0.0);
    if (t == CVector3d()) return false;
  }
  if (d.z < 0.0) {
    // A frag end that climbs away from the link (or falls into it): an arc tangent to it would swing below the
    // end, into a floor there, and out by up to twice its radius. It meets the end level instead, in the plan
    // direction of the frag there, or of the walked stretch where the end is all but vertical.
    CVector2d h = XY(d);
    if (Length(h) < kSteepEnd) {
      const CVector2d chord = XY(p - outerEnd->Position());
      if (Length(chord) > 0.0) h = chord;
    }
    if (Length(h) == 0.0) return false;
    d = CVector3d(UnitOr1(h), 0.0);
    t = CVector3d(-d.y, d.x, 0.0);
  }
  t = UnitOr1(t);
  const CVector3d b(-t.y, t.x, 0.0), D = -d;
  const CVector3d N = UnitOr1(CVector3d(0.0, 0.0, b.Dot(D)) - b * D.z + t * D.Dot(t));
  const CVector3d W = p + N * R;
  const CVector3d T = W + CVector3d(UnitOr1(XY(d)), 0.0) * R;
  if (atStart) {
    const PiecePos top = InsertPiece(std::next(P), PieceAt(T), PieceKind::Point, selector);
    InsertPiece(top, PieceAt(W), PieceKind::ArcDown, selector);
    guard = top;
  } else {
    const PiecePos top = InsertPiece(P, PieceAt(T), PieceKind::Point, selector);
    InsertPiece(P, PieceAt(W), PieceKind::ArcDown, selector);
    guard = top;
  }
  return true;
}

bool CLinkMovementConnect::LeadArcUnchanged(PiecePos a, PiecePos centre, PiecePos b, const CVector3d& pa,
                                            const CVector3d& pc, const CVector3d& pb) const {
  return a->Position() == pa && centre->Position() == pc && b->Position() == pb && centre->IsArcCentre();
}

CVector3d CLinkMovementConnect::FitLeadOut(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust) {
  return FitLead(frag, R, noDirect, adjust, 1);
}

CVector3d CLinkMovementConnect::FitLeadIn(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust) {
  return FitLead(frag, R, noDirect, adjust, 0);
}

CVector3d CLinkMovementConnect::FitLead(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust, int side) {
  const bool out = side == 1;
  PiecePos& guard = out ? startGuard_ : endGuard_;
  // The arc's top, its centre and its foot on the frag, in that order away from the link.
  auto arcPieces = [&](PiecePos g, PiecePos& centre, PiecePos& foot) {
    if (out ? g == Begin() : std::next(g) == End()) return false;
    centre = out ? std::prev(g) : std::next(g);
    if (out ? centre == Begin() : std::next(centre) == End()) return false;
    foot = out ? std::prev(centre) : std::next(centre);
    return true;
  };
  bool direct = false;
  CVector3d remembered[3];
  if (noDirect) {
    guard = out ? Output().linkStart : Output().linkEnd;
  } else {
    direct = out ? AddVerticalArcAtStart(guard, R) : AddVerticalArcAtEnd(guard, R);
    PiecePos c, f;
    if (direct && arcPieces(guard, c, f)) {
      remembered[0] = guard->Position();
      remembered[1] = c->Position();
      remembered[2] = f->Position();
    }
  }
  if (out) {
    startGuardSet_ = true;
    endGuard_ = Last();
    endGuardSet_ = true;
  } else {
    endGuardSet_ = true;
    startGuard_ = Begin();
    startGuardSet_ = true;
  }
  bool ok;
  if (direct) {
    ok = AdjustVerticalLead(guard, frag, side, adjust);
  } else {
    ok = FitVerticalLeadAtEnd(guard, SideFragLength(side) > 0.0 ? R : 0.0, side);
  }
  bool kept = true, corner = true;
  if (direct) {
    PiecePos c, f;
    const bool three = arcPieces(guard, c, f);
    kept = ok && three && LeadArcUnchanged(f, c, guard, remembered[2], remembered[1], remembered[0]);
    const bool hasBefore = out ? guard != Begin() : std::next(guard) != End();
    corner = ok && hasBefore && (out ? std::prev(guard) : std::next(guard))->IsArcCentre();
  }
  if (direct || noDirect) {
    // The piece next to the list's link end: the last-but-one for a lead-out, the second for a lead-in.
    PiecePos inner;
    if (PieceCount() < 2) {
      inner = out ? Last() : Begin();
    } else {
      inner = out ? std::prev(Last()) : std::next(Begin());
    }
    const bool keep = (kept || corner) && ((noDirect && !ok) || (!noDirect && inner->IsCentre()));
    if (!keep && R > 0.0) {
      if (out) {
        ErasePiece(Last());
        endGuard_ = Last();
      } else {
        ErasePiece(Begin());
        startGuard_ = Begin();
      }
    }
  }
  return guard->Position();
}

double CLinkMovementConnect::RampHeightOffset(EvaToolpathFrag& frag, bool noDirectArc) const {
  const double offset = Context().linker->link.linkRampHeightOffset;
  const std::int32_t type = frag.Frag().sourceType;
  if ((type != ToolpathType::AreaClear && type != ToolpathType::CoreRoughing) || noDirectArc)
    return offset > 0.0 ? offset : 0.0;
  if (!toolpathLevels_)
    ThrowAtSourceLocation("Machining\\LeadAlongFrag", __LINE__, MessageId::UnspecifiedException);
  const double o =
      toolpathLevels_->GetToolpathTopZ(frag.Frag().GetSourceKeyRef().Value(), 0.0f) + offset - frag.LevelZ();
  if (!(o > 0.0)) return 0.0;
  return o >= 1.0 ? o : 1.0;
}

double CLinkMovementConnect::RaiseUnderSafeHeight(double raise, double z) const {
  // The raised end is where the lead meets the link; above the safe height the link itself would feed down.
  if (!toolpathLevels_) return raise;
  const double room = toolpathLevels_->LinkSafeHeight() - z;
  return room < raise ? std::max(room, 0.0) : raise;
}

CVector3d CLinkMovementConnect::BuildLeadOut(EvaToolpathFrag& frag, bool noDirectArc, bool adjust,
                                             double heightOffset) {
  LinkMovementOutput& output = Output();
  const double R = Context().linker->link.linkVerticalLeadOutRadius;
  PlaceLeadEnds(&frag, nullptr, double(settings_.leadRadiusFactor) * R, 0.0, heightOffset, 0.0);
  const bool noDirect = noDirectArc || frag.GetLength() == 0.0;
  CVector3d P = FitLeadOut(frag, R, noDirect, adjust);
  const double raise = RaiseUnderSafeHeight(RampHeightOffset(frag, noDirectArc), P.z);
  if (raise > 0.0) {
    P.z += raise;
    InsertPiece(End(), PieceAt(P), PieceKind::Point, Last()->selector);
  }
  output.linkEnd = Last();
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
  CheckArcs(output.linkStart, output.linkEnd);
  return P;
}

CVector3d CLinkMovementConnect::BuildLeadIn(EvaToolpathFrag& frag, bool noDirectArc, bool adjust,
                                            double heightOffset) {
  LinkMovementOutput& output = Output();
  const double R = Context().linker->link.linkVerticalLeadInRadius;
  PlaceLeadEnds(nullptr, &frag, 0.0, double(settings_.leadRadiusFactor) * R, 0.0, heightOffset);
  const bool noDirect = noDirectArc || frag.GetLength() == 0.0;
  CVector3d P = FitLeadIn(frag, R, noDirect, adjust);
  const double raise = RaiseUnderSafeHeight(RampHeightOffset(frag, noDirectArc), P.z);
  if (raise > 0.0) {
    P.z += raise;
    InsertPiece(Begin(), PieceAt(P), PieceKind::Point, Begin()->selector);
  }
  output.linkStart = Begin();
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
  CheckArcs(output.linkStart, output.linkEnd);
  return P;
}

// ---------------------------------------------------------------------------------------------------------
// A whole connection: lead-out, link, lead-in

void CLinkMovementConnect::BuildLeadCurlLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut,
                                             bool noDirectIn, bool adjustOut, bool adjustIn, double offsetOut,
                                             double offsetIn) {
  BuildLeadLinkLead(from, to, noDirectOut, noDirectIn, adjustOut, adjustIn, offsetOut, offsetIn, false, false, 0.0);
}

void CLinkMovementConnect::BuildLeadRetractLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut,
                                                bool noDirectIn, bool adjustOut, bool adjustIn, bool useGivenHeight,
                                                double height, double offsetOut, double offsetIn) {
  BuildLeadLinkLead(from, to, noDirectOut, noDirectIn, adjustOut, adjustIn, offsetOut, offsetIn, true,
                    useGivenHeight, height);
}

void CLinkMovementConnect::BuildLeadLinkLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut,
                                             bool noDirectIn, bool adjustOut, bool adjustIn, double offsetOut,
                                             double offsetIn, bool retract, bool useGivenHeight, double height) {
  const LinkMovementContext& context = Context();
  LinkMovementOutput& output = Output();
  // The leads are built as this movement is, without wandering.
  const LinkConnectOptions options{.planOffset = context.options.offsetA,
                                   .linkOffset = context.options.offsetB,
                                   .clearSurfaceWithin = settings_.clearSurfaceWithin,
                                   .minArcAngle = settings_.minArcAngle,
                                   .guideBlend = context.options.chordTestEnabled,
                                   .chordTolerance = context.options.chordTolerance,
                                   .trimOverlapDiff = settings_.trimMinOverlapDiff,
                                   .smoothingRadius = settings_.smoothingRadius,
                                   .minSmoothingAngle = settings_.minSmoothingAngle,
                                   .thinningTolerance = settings_.thinningTolerance,
                                   .wanderOffset = context.options.wanderInitialOffset,
                                   .wanderRatios = CInterval{settings_.wanderRatioLo, settings_.wanderRatioHi},
                                   .dropFloor = context.options.auxHeight};
  auto lead = [&] {
    const LinkMovementContext& c = Context();
    auto m = std::make_unique<CLinkMovementConnect>(c.linker, c.levels, c.stepCriteria, c.linkInfo, options);
    m->SetToolpathLevels(toolpathLevels_);
    return m;
  };
  const std::unique_ptr<CLinkMovementConnect> LO = lead(), LI = lead();
  startPoint_ = LO->BuildLeadOut(from, noDirectOut, adjustOut, offsetOut);
  endPoint_ = LI->BuildLeadIn(to, noDirectIn, adjustIn, offsetIn);
  PushFront(PieceAt(startPoint_), PieceKind::Fixed, context.options.selectorA);
  PushBack(MakePieceAtPoint(endPoint_), PieceKind::Fixed, context.options.selectorA);
  output.linkStart = startGuard_ = Begin();
  output.linkEnd = endGuard_ = Last();
  startGuardSet_ = endGuardSet_ = true;
  if (retract) {
    RetractLink(useGivenHeight, height);
  } else {
    CurlLink(context.linker->link.linkCurlOverradius, context.linker->link.linkCurlDownRadius);
  }
  const LeadStatistics& out = LO->leadStats_;
  const LeadStatistics& in = LI->leadStats_;
  leadStats_.leadOutTrim = out.leadOutTrim;
  leadStats_.leadOutLengthError = out.leadOutLengthError;
  leadStats_.leadOutExtraLength = out.leadOutExtraLength;
  leadStats_.leadOutLaps = out.leadOutLaps;
  leadStats_.leadOutCurveKey = out.leadOutCurveKey;
  leadStats_.leadInTrim = in.leadInTrim;
  leadStats_.leadInLengthError = in.leadInLengthError;
  leadStats_.leadInExtraLength = in.leadInExtraLength;
  leadStats_.leadInLaps = in.leadInLaps;
  leadStats_.leadInCurveKey = in.leadInCurveKey;
  // The lead-out up to its last piece, which is this list's first.
  TakePieces(Begin(), *LO, LO->GetFirstNode(), LO->Last());
  // This list's last piece is the lead-in's first, which takes over the guard standing on it.
  const bool guardOnLast = endGuardSet_ && endGuard_ == Last();
  ErasePiece(Last());
  const PiecePos inFirst = LI->Begin();
  TakePieces(End(), *LI, inFirst, std::next(LI->GetLastNode()));
  if (guardOnLast) endGuard_ = inFirst;
  output.linkStart = Begin();
  output.linkEnd = Last();
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
  CheckArcs(output.linkStart, output.linkEnd);
}
