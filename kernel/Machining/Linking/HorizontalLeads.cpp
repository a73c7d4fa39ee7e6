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

// A horizontal lead build as it goes round by round: the lead-out arc and the lead-in as they are fitted and
// whether each is still to be checked, the lead-in's ramp along the fragment when it ramps instead, the surface
// line of a tangent join, and the vertical lead arcs that close the leads with whether the part reaches into them.
struct HorizontalLeadFitState {
  HorizontalLeadArcFit out;
  HorizontalLeadLineFit in;
  bool checkOut = false;
  bool checkIn = false;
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

bool LeadBuilder::BuildLeads(HorizontalLeadRequest& r) {
  const LinkParameters& link = context_.Link();
  const std::int32_t kind = context_.PassKind();
  const bool kind612 = kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing;
  EvaToolpathFrag* from = r.from.frag;
  EvaToolpathFrag* to = r.to.frag;
  const int outCountBefore = r.outKeys->GetCount(), inCountBefore = r.inKeys->GetCount();
  ToolpathBuilder outBuilder, inBuilder;
  SetUpLinkerBuilder(outBuilder, context_.PlainBuilderParameters());
  SetUpLinkerBuilder(inBuilder, context_.PlainBuilderParameters());
  HorizontalLeadFitState state;
  state.surfaceLine = SurfaceLineMovement(*r.record);
  HorizontalLeadArcFit& out = state.out;
  HorizontalLeadLineFit& in = state.in;

  const bool planar = from ? from->IsFlatKind() : (to ? to->IsFlatKind() : false);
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
  state.checkOut = r.from.check;
  state.checkIn = r.to.check;
  const double outArcRadius = link.linkVerticalLeadOutRadius, inArcRadius = link.linkVerticalLeadInRadius;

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
  const bool circlesClose = from && to && planar && radii * radii >= centresApart;
  out.exact = circlesClose;
  out.slope = std::tan(r.from.angle);
  const bool exactTouch = radii * radii == centresApart && out.radius != 0.0 && in.radius != 0.0;

  out.tangent = out.start;
  if (to && r.to.angle > 0.0 && in.radius > 0.0) {
    CVector2d H = HelixStartPoint(in.turns, in.slope, in.top, in.centre, in.end, in.endZ, in.radius, in.side);
    if (circlesClose && in.turns == 0) {
      H = CircleTangentPoint(out.start, in.end, in.centre, in.radius, in.side);
      out.tangent = out.start;
    } else if (from) {
      out.tangent = CircleTangentPoint(H, out.start, out.centre, out.radius, out.side);
    }
    in.start = {H, in.top};
  } else if (from) {
    if (to) {
      const bool sides[4][2] = {{out.side, in.side}, {!out.side, !in.side}, {out.side, !in.side}, {!out.side, in.side}};
      double bestA = -1.0, bestB = -1.0;
      bool taken = false;
      for (int i = 0; i < 4; ++i) {
        CVector2d pa, pb;
        if (!CircleTangentOrClosestPoints(pa, pb, out.centre, out.radius, sides[i][0], in.centre, in.radius,
                                          sides[i][1], exactTouch))
          continue;
        if (i == 0) {
          out.tangent = pa;
          in.start = {pb, in.top};
          taken = true;
          break;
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
    } else {
      const CVector2d v = out.start - out.centre;
      out.tangent = out.centre + (out.side ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x));
    }
  }

  out.targetZ = out.startZ;
  double a0 = 0.0, angleStep = 0.0;
  if (from) {
    if (!from->IsFlatKind())
      out.targetZ = out.startZ + HorizontalLeadPathLength(out.slope, out.start, out.centre, out.tangent, out.side);
    if (out.radius > 0.0) {
      a0 = WrappedAngle(out.start - out.centre);
      angleStep = std::abs(WrappedAngle(out.tangent - out.centre) - a0) / 6.0;
    }
  }

  // The fitting loop. The trim before the first round counts as the previous one: a vertical lead-out that
  // gouges with the trim unchanged from the start is tried six times, the first try and five retries.
  out.gouge = in.gouge = true;
  state.outPoint = r.from.point;
  state.inPoint = in.start;
  for (int round = 0; round < kMaxFitRounds; ++round) {
    if (from && state.checkOut) {
      out.seenFrom = XY(in.start);
      state.checkOut = FitHorizontalLeadArc(*from, out);
    } else {
      out.gouge = false;
    }
    if (to && r.to.angle > 0.0 && !state.rampPoints.empty()) {
      state.rampLead = true;
      in.gouge = true;
    } else {
      state.rampLead = false;
      if (to && state.checkIn) {
        in.seenFrom = out.tangent;
        state.checkIn = FitHorizontalLeadLine(*to, in);
      } else {
        in.gouge = false;
      }
    }
    if (to && (in.gouge || state.inGougedBefore)) {
      if (!kind612 || in.gouge) {
        bool ramped = false;
        if (to->IsFlatKind() && !context_.Host()->toolDiffers && in.slope > 0.0 && state.rampPoints.empty()) {
          const CToolpathFrag& fb = to->Frag();
          const CTypedDtbObjectPtrR<CTessToolpath> source(context_.Database(), fb.sourceKey, true);
          const int subpath = fb.GetSubpathIndex();
          if (subpath >= 0 && subpath < static_cast<int>(source->polylines.size())) {
            CGridCCursor codes(source->polylines[std::size_t(subpath)]);
            CRampEnd top;
            ramped = BuildRampAlongPath(top, state.rampPoints, source->points.View(), codes, fb.GetStartEnd(), in.top,
                                        in.slope, fb.reversed);
            if (ramped) {
              in.start = top.point;
              state.rampDirection = top.direction;
              state.rampLead = true;
            }
          }
        } else if (!state.rampPoints.empty()) {
          ramped = true;
          state.rampLead = true;
        }
        if (!ramped) {
          // The lead-in gives up its arc and comes straight down onto the fragment's start.
          in.end = XY(to->Frag().GetStartPoint());
          in.start = {in.end, in.endZ};
          in.radius = 0.0;
        }
        in.trim = 0.0;
      } else {
        state.approachFallback = true;
      }
    } else if (from && to && !out.gouge && !link.retractStyleTwo) {
      // The direct tangent link between the two circles.
      CVector2d tangentOut = out.start, tangentIn = in.end;
      state.fromTangent = false;
      if (planar && CircleTangentOrClosestPoints(tangentOut, tangentIn, out.centre, out.radius, out.side, in.centre,
                                                 in.radius, in.side, exactTouch)) {
        state.fromTangent = true;
      } else {
        tangentOut = out.start;
        tangentIn = in.end;
      }
      bool attempt = true;
      if (!SameXY(tangentOut, tangentIn)) {
        state.surfaceLine->Build({tangentOut, out.startZ}, {tangentIn, in.top}, false);
        if (state.surfaceLine->IsRaised()) {
          state.surfaceLine = SurfaceLineMovement(*r.record);
          attempt = false;
        }
      }
      if (attempt && in.radius != 0.0) {
        // Both leads fitted again to the tangent's ends; taken only when neither gouges nor trims more.
        HorizontalLeadArcFit outTry = out;
        outTry.tangent = tangentOut;
        outTry.exact = false;
        outTry.seenFrom = tangentIn;
        outTry.gouge = true;
        FitHorizontalLeadArc(*from, outTry);
        HorizontalLeadLineFit inTry = in;
        inTry.start = {tangentIn, in.top};
        inTry.seenFrom = tangentOut;
        inTry.gouge = false;
        if (state.checkIn) {
          inTry.gouge = true;
          FitHorizontalLeadLine(*to, inTry);
        }
        bool take = !outTry.gouge && !inTry.gouge && inTry.trim == in.trim && outTry.trim <= out.trim;
        if (take) {
          if (!SameXY(tangentOut, tangentIn)) {
            state.surfaceLine = SurfaceLineMovement(*r.record);
            state.surfaceLine->Build({tangentOut, out.startZ}, {tangentIn, in.top}, true);
            if (state.surfaceLine->IsRaised()) {
              state.surfaceLine = SurfaceLineMovement(*r.record);
              take = false;
            }
          } else {
            take = round == 0;
          }
        }
        if (take) {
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
          state.outPoint = state.inPoint = in.start;
          state.tangentJoined = true;
          break;
        }
      }
    }
    // The directions at the two ends of the horizontal leads, and the vertical lead arcs there: the lead-out's
    // rises ahead of its exit, the lead-in's comes down from behind its entry.
    if (from) {
      state.outDirection =
          LeadDirection(out.radius > 0.0 && !out.gouge, out.tangent, out.centre, out.side, from->GetEndDirection());
      out.targetZ = out.startZ + HorizontalLeadPathLength(out.slope, out.start, out.centre, out.tangent, out.side);
      VerticalLeadArcAt({out.tangent, out.targetZ}, state.outDirection, out.targetZ != out.startZ ? r.from.angle : 0.0,
                        outArcRadius, state.outArcCentre, state.outPoint);
    }
    if (to) {
      const bool onCircle = in.radius > 0.0 && !in.gouge && !state.inGougedBefore;
      if (state.rampLead && !onCircle) {
        state.inDirection = Unit(state.rampDirection);
      } else {
        state.inDirection = LeadDirection(onCircle, XY(in.start), in.centre, in.side, to->GetStartDirection());
      }
      VerticalLeadArcAt(in.start, state.inDirection * -1.0, r.to.angle, inArcRadius, state.inArcCentre, state.inPoint);
    }
    state.outArcGouges = from && outArcRadius > 0.0 &&
                         TestVerticalLeadArc({out.tangent, out.targetZ}, state.outArcCentre, state.outPoint);
    state.inArcGouges = !state.approachFallback && to && inArcRadius > 0.0 &&
                        TestVerticalLeadArc(state.inPoint, state.inArcCentre, in.start);
    if (state.inArcGouges && state.inGougedBefore) break;
    if (!state.outArcGouges) {
      if (!state.inArcGouges) break;
      state.inGougedBefore = state.inArcGouges;
      continue;
    }
    if (!state.inArcGouges && out.trim == state.previousOutTrim) {
      if (++state.retries == 6) {
        out.trim = 0.0;
        break;
      }
    }
    // The exit point steps back toward the fragment's end.
    const double oldAngle = WrappedAngle(out.tangent - out.centre);
    double newAngle = oldAngle + (out.side ? angleStep : -angleStep);
    if (newAngle >= kTwoPi) newAngle -= kTwoPi;
    if (newAngle < 0.0) newAngle += kTwoPi;
    if ((oldAngle - a0 < 0.0) != (newAngle - a0 < 0.0)) {
      out.trim = 0.0;
      state.outPoint = CVector3d(out.tangent + state.outDirection * outArcRadius, out.targetZ + outArcRadius);
      break;
    }
    if (SameXY(out.tangent, out.start)) state.checkOut = true;
    if (out.gouge) out.tangent = out.centre + CVector2d(std::cos(newAngle), std::sin(newAngle)) * out.radius;
    state.previousOutTrim = out.trim;
    state.inGougedBefore = state.inArcGouges;
  }
  if (out.gouge || state.outArcGouges) out.trim = 0.0;

  // The lead-out.
  if (from && !state.tangentJoined) {
    if (out.radius > 0.0 && !out.gouge && !state.outArcGouges && !SameXY(out.tangent, out.start))
      AddHorizontalLeadArc(outBuilder, {out.start, out.startZ}, {out.tangent, out.targetZ}, out.centre, out.radius,
                           out.side);
    if (outArcRadius > 0.0) {
      const double len = BuildVerticalLeadOut(*from, *r.record, outBuilder, {out.tangent, out.targetZ},
                                              state.outArcCentre, state.outPoint, false,
                                              out.gouge || state.outArcGouges);
      if (len != 0.0) out.trim = std::abs(len);
    }
  }
  // The lead-in.
  if (to) {
    if (!state.tangentJoined && inArcRadius > 0.0 && !state.approachFallback) {
      const double len = BuildVerticalLeadIn(*to, *r.record, inBuilder, in.start, state.inArcCentre, state.inPoint,
                                             false, state.inArcGouges);
      if (len != 0.0) in.trim = std::abs(len);
    }
    const auto straight = [&](EntityList& keys) {
      if (state.surfaceLine->Begin() == state.surfaceLine->End()) {
        AppendSurfaceLine(inBuilder, {out.tangent, out.targetZ}, in.start);
      } else {
        output_.StoreLinkMovement(inBuilder, *state.surfaceLine, keys);
      }
    };
    if (!state.rampLead) {
      if (state.tangentJoined && !SameXY(out.tangent, XY(in.start))) {
        if (state.fromTangent && !SameXY(out.tangent, out.start))
          AddHorizontalLeadArc(inBuilder, {out.start, out.startZ}, {out.tangent, out.targetZ}, out.centre, out.radius,
                               out.side);
        straight(*r.inKeys);
      }
      if (in.radius > 0.0) {
        if (in.turns < 1) {
          AddHorizontalLeadArc(inBuilder, in.start, {in.end, in.endZ}, in.centre, in.radius, in.side);
        } else {
          inBuilder.AddHelix(XY(in.start), in.top, in.end, in.endZ, in.centre, in.radius, in.side,
                             (in.top - in.endZ) / in.turns, true);
        }
      }
    } else if (!state.inArcGouges && r.to.angle > 0.0) {
      if (state.tangentJoined) {
        EntityList keys(false);
        straight(keys);
        for (const CEntityKey key : keys) output_.SpoolFrag(key, *r.progress);
      }
      if (!state.rampPoints.empty()) AddRampPoints(inBuilder, state.rampPoints);
    }
  }
  if (!outBuilder.firstSet.empty()) r.outKeys->Add(output_.StoreBuilder(outBuilder, ToolpathType::RampUp));
  if (!inBuilder.firstSet.empty()) r.inKeys->Add(output_.StoreBuilder(inBuilder, ToolpathType::RampDown));
  if (r.outTrim) *r.outTrim = -out.trim;
  if (r.inTrim) *r.inTrim = in.trim;
  r.outPoint = state.outPoint;
  r.inPoint = state.inPoint;
  const bool outEmpty = r.outKeys->GetCount() == outCountBefore, inEmpty = r.inKeys->GetCount() == inCountBefore;
  if (from && to) return outEmpty && inEmpty;
  return from ? outEmpty : inEmpty;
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
