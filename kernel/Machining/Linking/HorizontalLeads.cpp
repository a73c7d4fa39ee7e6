// The horizontal leads of a link: a lead-out that turns off a fragment's track on its lead circle while it
// lifts, a lead-in that reaches the next fragment on its circle while it descends (as a helix when the height
// needs more than a turn), each closed by a vertical lead arc; two planar fragments whose circles allow it are
// joined directly along the circles' common tangent.

#include <algorithm>
#include <cmath>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/RampAlongPath.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// More fitting rounds than this mean the leads cannot settle; the last round's leads are used.
constexpr int kMaxFitRounds = 1000;

bool SameXY(const CVector2d& a, const CVector2d& b) { return a.x == b.x && a.y == b.y; }
CVector2d XY(const CVector3d& v) { return {v.x, v.y}; }
CVector2d Unit(const CVector2d& v) {
  const double l = std::sqrt(v.Dot(v));
  return l == 0.0 ? v : v / l;
}
double SquaredLength(const CVector2d& v) { return v.Dot(v); }
double Distance(const CVector2d& a, const CVector2d& b) { return std::sqrt(SquaredLength(a - b)); }
double WrappedAngle(const CVector2d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0.0) a += kTwoPi;
  return a;
}
// The unit tangent of the circle around C at P in the turning sense.
CVector2d CircleTangent(const CVector2d& P, const CVector2d& C, bool clockwise) {
  const CVector2d v = P - C;
  return Unit(clockwise ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x));
}

// The unit direction a horizontal lead leaves its circle in at P, or the fragment's own direction there.
CVector2d LeadDirection(bool onCircle, const CVector2d& P, const CVector2d& C, bool clockwise,
                        const CVector3d& fragDirection) {
  return onCircle ? CircleTangent(P, C, clockwise) : Unit({fragDirection.x, fragDirection.y});
}

// The vertical lead arc of radius R at the foot P of a horizontal lead, rising away from it along the unit
// direction `away` and tilted by the lead's slope angle: its centre and the far end where it meets the link.
void VerticalLeadArcAt(const CVector3d& P, const CVector2d& away, double angle, double R, CVector3d& centre,
                       CVector3d& far) {
  const double s = std::sin(angle) * R;
  centre = {CVector2d(P.x, P.y) - away * s, P.z + std::sqrt(std::max(0.0, R * R - s * s))};
  far = centre + CVector3d(away.x, away.y, 0.0) * R;
}

}  // namespace

// A horizontal lead build as it goes round by round: the lead-out arc and the lead-in as they are fitted and
// whether each is still to be checked, the lead-in's ramp along the fragment when it ramps instead, the surface
// line of a tangent join, and the vertical lead arcs that close the leads with whether the part reaches into them.
struct HorizontalLeadFitState {
  HorizontalLeadArcFit out;
  HorizontalLeadLineFit in;
  bool checkOut = false;
  bool checkIn = false;
  // Both fragments are level, and their lead circles touch exactly.
  bool planar = false;
  bool exactTouch = false;
  double outArcRadius = 0.0, inArcRadius = 0.0;
  // The lead-out's exit starts at angle a0 on its circle and steps back by angleStep while its arc gouges.
  double a0 = 0.0, angleStep = 0.0;
  RampPointList rampPoints;
  CVector2d rampDirection;
  bool rampLead = false;
  // The lead-in keeps to the approach: its vertical arc is not tested.
  bool approachFallback = false;
  std::unique_ptr<CLinkMovementConnect> surfaceLine;
  bool tangentJoined = false;
  // The tangent join starts on the lead-out circle.
  bool fromTangent = false;
  CVector2d outDirection, inDirection;
  CVector3d outArcCentre, inArcCentre, outPoint, inPoint;
  bool outArcGouges = false, inArcGouges = false;
  bool inGougedBefore = false;
  double previousOutTrim = 0.0;
  int retries = 0;
};

namespace {

// The lead-out's tangent point and the lead-in's start before any fitting: on a helical lead-in the helix's
// start seen from the lead-out circle, else the best common tangent of the two circles, or the lead-out
// circle's quarter turn when there is no lead-in.
void PlaceFirstTangents(const HorizontalLeadRequest& r, HorizontalLeadFitState& s, bool circlesClose) {
  HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;
  out.tangent = out.start;
  if (r.to.frag && r.to.angle > 0.0 && in.radius > 0.0) {
    CVector2d H = HelixStartPoint(in.turns, in.slope, in.top, in.centre, in.end, in.endZ, in.radius, in.side);
    if (circlesClose && in.turns == 0) {
      H = CircleTangentPoint(out.start, in.end, in.centre, in.radius, in.side);
      out.tangent = out.start;
    } else if (r.from.frag) {
      out.tangent = CircleTangentPoint(H, out.start, out.centre, out.radius, out.side);
    }
    in.start = {H, in.top};
    return;
  }
  if (!r.from.frag) return;
  if (!r.to.frag) {
    const CVector2d v = out.start - out.centre;
    out.tangent = out.centre + (out.side ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x));
    return;
  }
  const bool sides[4][2] = {{out.side, in.side}, {!out.side, !in.side}, {out.side, !in.side}, {!out.side, in.side}};
  double bestA = -1.0, bestB = -1.0;
  bool taken = false;
  for (int i = 0; i < 4; ++i) {
    CVector2d pa, pb;
    if (!CircleTangentOrClosestPoints(pa, pb, out.centre, out.radius, sides[i][0], in.centre, in.radius, sides[i][1],
                                      s.exactTouch))
      continue;
    if (i == 0) {
      out.tangent = pa;
      in.start = {pb, in.top};
      return;
    }
    const double da = Distance(pa, out.start), db = Distance(pb, in.end);
    if (da > bestA && db > bestB) {
      bestA = da;
      bestB = db;
      out.tangent = pa;
      in.start = {pb, in.top};
      taken = true;
    }
  }
  if (!taken) {
    out.tangent = out.start;
    in.start = {in.end, in.top};
  }
}

// Moves the lead-out's exit one angle step back toward the fragment's end after its vertical arc gouged; true
// when the fit ends here, with the trim given up when the exit cannot move or has stopped shortening.
bool StepExitBack(HorizontalLeadFitState& s) {
  HorizontalLeadArcFit& out = s.out;
  if (!s.inArcGouges && out.trim == s.previousOutTrim) {
    if (++s.retries == 6) {
      out.trim = 0.0;
      return true;
    }
  }
  const double oldAngle = WrappedAngle(out.tangent - out.centre);
  double newAngle = oldAngle + (out.side ? s.angleStep : -s.angleStep);
  if (newAngle >= kTwoPi) newAngle -= kTwoPi;
  if (newAngle < 0.0) newAngle += kTwoPi;
  if ((oldAngle - s.a0 < 0.0) != (newAngle - s.a0 < 0.0)) {
    out.trim = 0.0;
    s.outPoint = CVector3d(out.tangent + s.outDirection * s.outArcRadius, out.targetZ + s.outArcRadius);
    return true;
  }
  if (SameXY(out.tangent, out.start)) s.checkOut = true;
  if (out.gouge) out.tangent = out.centre + CVector2d(std::cos(newAngle), std::sin(newAngle)) * out.radius;
  s.previousOutTrim = out.trim;
  s.inGougedBefore = s.inArcGouges;
  return false;
}

// Takes the tangent join between the two circles with the leads refitted to its ends.
void TakeTangentJoin(HorizontalLeadFitState& s, const HorizontalLeadArcFit& outTry, const HorizontalLeadLineFit& inTry,
                     const CVector2d& tangentOut, const CVector2d& tangentIn) {
  HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;
  out.tangent = tangentOut;
  out.start = outTry.start;
  out.startZ = outTry.startZ;
  out.targetZ = outTry.targetZ;
  out.centre = outTry.centre;
  out.trim = outTry.trim;
  in.end = inTry.end;
  in.centre = inTry.centre;
  in.top = inTry.top;
  in.endZ = inTry.endZ;
  in.turns = inTry.turns;
  in.trim = inTry.trim;
  in.start = {tangentIn, in.top};
  s.outPoint = s.inPoint = in.start;
  s.tangentJoined = true;
}

}  // namespace

std::unique_ptr<CLinkMovementConnect> LeadBuilder::SurfaceLineMovement(const LinkRecord& record) const {
  const LinkParameters& link = context_.Link();
  auto m = std::make_unique<CLinkMovementConnect>(context_.Host(), context_.GetLinkToolBoxSet(),
                                                  &context_.StepCriteria(), MovementRecordOf(record),
                                                  LinkConnectOptions{.planOffset = context_.ToolThicknessZ(),
                                                                     .linkOffset = context_.LinkClearance(),
                                                                     .clearSurfaceWithin = link.linkClearSurfaceWithin,
                                                                     .minArcAngle = link.linkMinArcAngle,
                                                                     .trimOverlapDiff = 0.01});
  m->SetToolpathLevels(&context_);
  return m;
}

void LeadBuilder::StartHorizontalLeadFit(const HorizontalLeadRequest& r, HorizontalLeadFitState& s) const {
  const LinkParameters& link = context_.Link();
  const EvaToolpathFrag* from = r.from.frag;
  const EvaToolpathFrag* to = r.to.frag;
  s.surfaceLine = SurfaceLineMovement(*r.record);
  HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;

  s.planar = from ? from->IsFlatKind() : (to ? to->IsFlatKind() : false);
  out.start = XY(r.from.point);
  out.centre = r.from.centre;
  out.radius = r.from.radius;
  out.startZ = r.from.z;
  out.side = r.from.side;
  out.rising = from && !from->IsFlatKind();
  in.end = XY(r.to.point);
  in.centre = r.to.centre;
  in.radius = r.to.radius;
  in.endZ = r.to.z;
  in.side = r.to.side;
  in.rising = to && !to->IsFlatKind();
  s.checkOut = r.from.check;
  s.checkIn = r.to.check;
  s.outArcRadius = link.linkVerticalLeadOutRadius;
  s.inArcRadius = link.linkVerticalLeadInRadius;

  // The lead-in's top and where it starts.
  in.slope = std::tan(r.to.angle);
  in.top = in.endZ;
  if (to) {
    if (!to->IsFlatKind()) {
      in.top = in.radius * in.slope * kPi / 2.0 + in.endZ;
    } else if (r.to.angle != 0.0 && in.radius != 0.0) {
      in.top = context_.GetToolpathTopZ(to->Frag().GetSourceKeyRef().Value(), context_.RampStartOffset());
    }
    in.start = {in.end, in.top};
  } else if (from) {
    const CVector3d d = from->GetEndDirection();
    const double l = std::sqrt(d.Dot(d));
    in.start = r.from.point + (l == 0.0 ? d : d / l) * (1.1 * out.radius);
  }
  const double radii = out.radius + in.radius, centresApart = SquaredLength(in.centre - out.centre);
  const bool circlesClose = from && to && s.planar && radii * radii >= centresApart;
  out.exact = circlesClose;
  out.slope = std::tan(r.from.angle);
  s.exactTouch = radii * radii == centresApart && out.radius != 0.0 && in.radius != 0.0;
  PlaceFirstTangents(r, s, circlesClose);

  out.targetZ = out.startZ;
  if (from) {
    if (!from->IsFlatKind())
      out.targetZ = out.startZ + HorizontalLeadPathLength(out.slope, out.start, out.centre, out.tangent, out.side);
    if (out.radius > 0.0) {
      s.a0 = WrappedAngle(out.start - out.centre);
      s.angleStep = std::abs(WrappedAngle(out.tangent - out.centre) - s.a0) / 6.0;
    }
  }
  out.gouge = in.gouge = true;
  s.outPoint = r.from.point;
  s.inPoint = in.start;
}

void LeadBuilder::RefitHorizontalLeads(const HorizontalLeadRequest& r, HorizontalLeadFitState& s) {
  HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;
  if (r.from.frag && s.checkOut) {
    out.seenFrom = XY(in.start);
    s.checkOut = FitHorizontalLeadArc(*r.from.frag, out);
  } else {
    out.gouge = false;
  }
  if (r.to.frag && r.to.angle > 0.0 && !s.rampPoints.empty()) {
    s.rampLead = true;
    in.gouge = true;
    return;
  }
  s.rampLead = false;
  if (r.to.frag && s.checkIn) {
    in.seenFrom = out.tangent;
    s.checkIn = FitHorizontalLeadLine(*r.to.frag, in);
  } else {
    in.gouge = false;
  }
}

void LeadBuilder::FallBackLeadIn(const EvaToolpathFrag& to, HorizontalLeadFitState& s) const {
  HorizontalLeadLineFit& in = s.in;
  bool ramped = false;
  if (to.IsFlatKind() && !context_.Host()->toolDiffers && in.slope > 0.0 && s.rampPoints.empty()) {
    const CToolpathFrag& fb = to.Frag();
    const CTypedDtbObjectPtrR<CTessToolpath> source(context_.Database(), fb.sourceKey, true);
    const int subpath = fb.GetSubpathIndex();
    if (subpath >= 0 && subpath < static_cast<int>(source->polylines.size())) {
      CGridCCursor codes(source->polylines[std::size_t(subpath)]);
      CRampEnd top;
      ramped = BuildRampAlongPath(top, s.rampPoints, source->points.View(), codes, fb.GetStartEnd(), in.top, in.slope,
                                  fb.reversed);
      if (ramped) {
        in.start = top.point;
        s.rampDirection = top.direction;
        s.rampLead = true;
      }
    }
  } else if (!s.rampPoints.empty()) {
    ramped = true;
    s.rampLead = true;
  }
  if (!ramped) {
    // The lead-in gives up its arc and comes straight down onto the fragment's start.
    in.end = XY(to.Frag().GetStartPoint());
    in.start = {in.end, in.endZ};
    in.radius = 0.0;
  }
  in.trim = 0.0;
}

bool LeadBuilder::TryTangentJoin(const HorizontalLeadRequest& r, HorizontalLeadFitState& s, int round) {
  HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;
  CVector2d tangentOut = out.start, tangentIn = in.end;
  s.fromTangent = false;
  if (s.planar && CircleTangentOrClosestPoints(tangentOut, tangentIn, out.centre, out.radius, out.side, in.centre,
                                               in.radius, in.side, s.exactTouch)) {
    s.fromTangent = true;
  } else {
    tangentOut = out.start;
    tangentIn = in.end;
  }
  if (!SameXY(tangentOut, tangentIn)) {
    s.surfaceLine->Build({tangentOut, out.startZ}, {tangentIn, in.top}, false);
    if (s.surfaceLine->IsRaised()) {
      s.surfaceLine = SurfaceLineMovement(*r.record);
      return false;
    }
  }
  if (in.radius == 0.0) return false;
  // Both leads fitted again to the tangent's ends; taken only when neither gouges nor trims more.
  HorizontalLeadArcFit outTry = out;
  outTry.tangent = tangentOut;
  outTry.exact = false;
  outTry.seenFrom = tangentIn;
  outTry.gouge = true;
  FitHorizontalLeadArc(*r.from.frag, outTry);
  HorizontalLeadLineFit inTry = in;
  inTry.start = {tangentIn, in.top};
  inTry.seenFrom = tangentOut;
  inTry.gouge = false;
  if (s.checkIn) {
    inTry.gouge = true;
    FitHorizontalLeadLine(*r.to.frag, inTry);
  }
  const bool noWorse = !outTry.gouge && !inTry.gouge && inTry.trim == in.trim && outTry.trim <= out.trim;
  if (!noWorse) return false;
  if (SameXY(tangentOut, tangentIn)) {
    if (round != 0) return false;
  } else {
    s.surfaceLine = SurfaceLineMovement(*r.record);
    s.surfaceLine->Build({tangentOut, out.startZ}, {tangentIn, in.top}, true);
    if (s.surfaceLine->IsRaised()) {
      s.surfaceLine = SurfaceLineMovement(*r.record);
      return false;
    }
  }
  TakeTangentJoin(s, outTry, inTry, tangentOut, tangentIn);
  return true;
}

void LeadBuilder::PlaceVerticalLeadArcs(const HorizontalLeadRequest& r, HorizontalLeadFitState& s) {
  const HorizontalLeadArcFit& out = s.out;
  const HorizontalLeadLineFit& in = s.in;
  // The lead-out's arc rises ahead of its exit, the lead-in's comes down from behind its entry.
  if (const EvaToolpathFrag* from = r.from.frag) {
    s.outDirection =
        LeadDirection(out.radius > 0.0 && !out.gouge, out.tangent, out.centre, out.side, from->GetEndDirection());
    s.out.targetZ = out.startZ + HorizontalLeadPathLength(out.slope, out.start, out.centre, out.tangent, out.side);
    VerticalLeadArcAt({out.tangent, out.targetZ}, s.outDirection, out.targetZ != out.startZ ? r.from.angle : 0.0,
                      s.outArcRadius, s.outArcCentre, s.outPoint);
  }
  if (const EvaToolpathFrag* to = r.to.frag) {
    const bool onCircle = in.radius > 0.0 && !in.gouge && !s.inGougedBefore;
    if (s.rampLead && !onCircle) {
      s.inDirection = Unit(s.rampDirection);
    } else {
      s.inDirection = LeadDirection(onCircle, XY(in.start), in.centre, in.side, to->GetStartDirection());
    }
    VerticalLeadArcAt(in.start, s.inDirection * -1.0, r.to.angle, s.inArcRadius, s.inArcCentre, s.inPoint);
  }
  s.outArcGouges =
      r.from.frag && s.outArcRadius > 0.0 && TestVerticalLeadArc({out.tangent, out.targetZ}, s.outArcCentre, s.outPoint);
  s.inArcGouges = !s.approachFallback && r.to.frag && s.inArcRadius > 0.0 &&
                  TestVerticalLeadArc(s.inPoint, s.inArcCentre, in.start);
}

bool LeadBuilder::FitHorizontalLeadRound(const HorizontalLeadRequest& r, HorizontalLeadFitState& s, int round) {
  RefitHorizontalLeads(r, s);
  if (r.to.frag && (s.in.gouge || s.inGougedBefore)) {
    const std::int32_t kind = context_.PassKind();
    const bool kind612 = kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing;
    if (!kind612 || s.in.gouge) {
      FallBackLeadIn(*r.to.frag, s);
    } else {
      s.approachFallback = true;
    }
  } else if (r.from.frag && r.to.frag && !s.out.gouge && !context_.Link().retractStyleTwo) {
    if (TryTangentJoin(r, s, round)) return true;
  }
  PlaceVerticalLeadArcs(r, s);
  if (s.inArcGouges && s.inGougedBefore) return true;
  if (!s.outArcGouges) {
    if (!s.inArcGouges) return true;
    s.inGougedBefore = s.inArcGouges;
    return false;
  }
  return StepExitBack(s);
}

void LeadBuilder::StoreHorizontalLeadOut(EvaToolpathFrag& from, const LinkRecord& record, HorizontalLeadFitState& s,
                                         ToolpathBuilder& builder) {
  HorizontalLeadArcFit& out = s.out;
  if (out.radius > 0.0 && !out.gouge && !s.outArcGouges && !SameXY(out.tangent, out.start))
    AddHorizontalLeadArc(builder, {out.start, out.startZ}, {out.tangent, out.targetZ}, out.centre, out.radius,
                         out.side);
  if (s.outArcRadius > 0.0) {
    const double len = BuildVerticalLeadOut(from, record, builder, {out.tangent, out.targetZ}, s.outArcCentre,
                                            s.outPoint, false, out.gouge || s.outArcGouges);
    if (len != 0.0) out.trim = std::abs(len);
  }
}

void LeadBuilder::StoreTangentLine(HorizontalLeadFitState& s, ToolpathBuilder& builder, EntityList& keys) {
  if (s.surfaceLine->Begin() == s.surfaceLine->End()) {
    AppendSurfaceLine(builder, {s.out.tangent, s.out.targetZ}, s.in.start);
  } else {
    output_.StoreLinkMovement(builder, *s.surfaceLine, keys);
  }
}

void LeadBuilder::StoreHorizontalLeadIn(EvaToolpathFrag& to, const HorizontalLeadRequest& r, HorizontalLeadFitState& s,
                                        ToolpathBuilder& builder) {
  const HorizontalLeadArcFit& out = s.out;
  HorizontalLeadLineFit& in = s.in;
  if (!s.tangentJoined && s.inArcRadius > 0.0 && !s.approachFallback) {
    const double len =
        BuildVerticalLeadIn(to, *r.record, builder, in.start, s.inArcCentre, s.inPoint, false, s.inArcGouges);
    if (len != 0.0) in.trim = std::abs(len);
  }
  if (!s.rampLead) {
    if (s.tangentJoined && !SameXY(out.tangent, XY(in.start))) {
      if (s.fromTangent && !SameXY(out.tangent, out.start))
        AddHorizontalLeadArc(builder, {out.start, out.startZ}, {out.tangent, out.targetZ}, out.centre, out.radius,
                             out.side);
      StoreTangentLine(s, builder, *r.inKeys);
    }
    if (in.radius > 0.0) {
      if (in.turns < 1) {
        AddHorizontalLeadArc(builder, in.start, {in.end, in.endZ}, in.centre, in.radius, in.side);
      } else {
        builder.AddHelix(XY(in.start), in.top, in.end, in.endZ, in.centre, in.radius, in.side,
                         (in.top - in.endZ) / in.turns, true);
      }
    }
  } else if (!s.inArcGouges && r.to.angle > 0.0) {
    if (s.tangentJoined) {
      EntityList keys(false);
      StoreTangentLine(s, builder, keys);
      for (const CEntityKey key : keys) output_.SpoolFrag(key, *r.progress);
    }
    if (!s.rampPoints.empty()) AddRampPoints(builder, s.rampPoints);
  }
}

bool LeadBuilder::BuildLeads(HorizontalLeadRequest& r) {
  const int outCountBefore = r.outKeys->GetCount(), inCountBefore = r.inKeys->GetCount();
  ToolpathBuilder outBuilder, inBuilder;
  SetUpLinkerBuilder(outBuilder, context_.PlainBuilderParameters());
  SetUpLinkerBuilder(inBuilder, context_.PlainBuilderParameters());
  HorizontalLeadFitState state;
  StartHorizontalLeadFit(r, state);
  // The trim before the first round counts as the previous one: a vertical lead-out that gouges with the trim
  // unchanged from the start is tried six times, the first try and five retries.
  for (int round = 0; round < kMaxFitRounds; ++round)
    if (FitHorizontalLeadRound(r, state, round)) break;
  if (state.out.gouge || state.outArcGouges) state.out.trim = 0.0;

  if (r.from.frag && !state.tangentJoined) StoreHorizontalLeadOut(*r.from.frag, *r.record, state, outBuilder);
  if (r.to.frag) StoreHorizontalLeadIn(*r.to.frag, r, state, inBuilder);
  if (!outBuilder.FirstSet().empty()) r.outKeys->Add(output_.StoreBuilder(outBuilder, ToolpathType::RampUp));
  if (!inBuilder.FirstSet().empty()) r.inKeys->Add(output_.StoreBuilder(inBuilder, ToolpathType::RampDown));
  if (r.outTrim) *r.outTrim = -state.out.trim;
  if (r.inTrim) *r.inTrim = state.in.trim;
  r.outPoint = state.outPoint;
  r.inPoint = state.inPoint;
  const bool outEmpty = r.outKeys->GetCount() == outCountBefore, inEmpty = r.inKeys->GetCount() == inCountBefore;
  if (r.from.frag && r.to.frag) return outEmpty && inEmpty;
  return r.from.frag ? outEmpty : inEmpty;
}

bool LeadBuilder::BuildLeadOut(const HorizontalLeadEnd& end, const LinkRecord& record, EntityList& keys,
                               double& trim, CVector3d& point, CProgressScope& progress) {
  // The other side's keys and trim go to scratch lists.
  EntityList scratchKeys(false);
  double scratchTrim = 0.0;
  HorizontalLeadRequest r{.from = end,
                          .outKeys = &keys,
                          .inKeys = &scratchKeys,
                          .outTrim = &trim,
                          .inTrim = &scratchTrim,
                          .record = &record,
                          .progress = &progress};
  const bool result = BuildLeads(r);
  point = r.outPoint;
  return result;
}

bool LeadBuilder::BuildLeadIn(const HorizontalLeadEnd& start, const LinkRecord& record, EntityList& keys,
                              double& trim, CVector3d& point, CProgressScope& progress) {
  EntityList scratchKeys(false);
  double scratchTrim = 0.0;
  HorizontalLeadRequest r{.to = start,
                          .outKeys = &scratchKeys,
                          .inKeys = &keys,
                          .outTrim = &scratchTrim,
                          .inTrim = &trim,
                          .record = &record,
                          .progress = &progress};
  const bool result = BuildLeads(r);
  point = r.inPoint;
  return result;
}
