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

std::unique_ptr<CLinkMovementConnect> LeadBuilder::SurfaceLineMovement(const LinkRecord& record) const {
  const LinkParameters& link = linker_.evaluator->link;
  auto m = std::make_unique<CLinkMovementConnect>(linker_.evaluator, linker_.GetLinkToolBoxSet(), &linker_.stepCriteria,
                                                  MovementRecordOf(record),
                                                  LinkConnectOptions{.planOffset = linker_.toolThicknessZ,
                                                                     .linkOffset = linker_.linkClearance,
                                                                     .clearSurfaceWithin = link.clearSurfaceWithin,
                                                                     .minArcAngle = link.minArcAngle,
                                                                     .trimOverlapDiff = 0.01});
  m->SetToolpathLevels(&linker_);
  return m;
}

bool LeadBuilder::BuildLeads(HorizontalLeadRequest& r) {
  const LinkParameters& link = linker_.evaluator->link;
  const std::int32_t kind = linker_.evaluator->passKind;
  const bool kind612 = kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing;
  EvaToolpathFrag* A = r.from.frag;
  EvaToolpathFrag* B = r.to.frag;
  const int outCountBefore = r.outKeys->GetCount(), inCountBefore = r.inKeys->GetCount();
  ToolpathBuilder outBuilder, inBuilder;
  SetUpLinkerBuilder(outBuilder, linker_.plainBuilderParameters);
  SetUpLinkerBuilder(inBuilder, linker_.plainBuilderParameters);
  std::unique_ptr<CLinkMovementConnect> K = SurfaceLineMovement(*r.record);

  const bool planar = A ? A->IsFlatKind() : (B ? B->IsFlatKind() : false);
  CVector2d Y = XY(r.from.point), U = r.from.centre, W = XY(r.to.point), S = r.to.centre;
  const double Q = r.from.radius;
  double L = r.to.radius;
  double fromEndZ = r.from.z, toStartZ = r.to.z;
  bool fromCheck = r.from.check, toCheck = r.to.check;
  const bool fromSide = r.from.side, toSide = r.to.side;
  const double Rvo = link.verticalLeadOutRadius, Rvi = link.verticalLeadInRadius;

  // The lead-in's top and where it starts.
  const double tanB = std::tan(r.to.angle);
  double M = toStartZ;
  CVector3d I;
  if (B) {
    if (!B->IsFlatKind()) {
      M = L * tanB * kPi / 2.0 + toStartZ;
    } else if (r.to.angle != 0.0 && L != 0.0) {
      M = linker_.GetToolpathTopZ(B->Frag().GetSourceKeyRef().Value(), linker_.rampStartOffset);
    }
    I = {W, M};
  } else if (A) {
    const CVector3d d = A->GetEndDirection();
    const double l = std::sqrt(d.Dot(d));
    I = r.from.point + (l == 0.0 ? d : d / l) * (1.1 * Q);
  }
  const bool circlesClose = A && B && planar && (Q + L) * (Q + L) >= SquaredLength(S - U);
  const double tanA = std::tan(r.from.angle);
  const bool exactTouch = (Q + L) * (Q + L) == SquaredLength(S - U) && Q != 0.0 && L != 0.0;

  CVector2d X = Y;
  int n = 0;
  if (B && r.to.angle > 0.0 && L > 0.0) {
    CVector2d H = HelixStartPoint(n, tanB, M, S, W, toStartZ, L, toSide);
    if (circlesClose && n == 0) {
      H = CircleTangentPoint(Y, W, S, L, toSide);
      X = Y;
    } else if (A) {
      X = CircleTangentPoint(H, Y, U, Q, fromSide);
    }
    I = {H, M};
  } else if (A) {
    if (B) {
      const bool sides[4][2] = {{fromSide, toSide}, {!fromSide, !toSide}, {fromSide, !toSide}, {!fromSide, toSide}};
      double bestA = -1.0, bestB = -1.0;
      bool taken = false;
      for (int i = 0; i < 4; ++i) {
        CVector2d pa, pb;
        if (!CircleTangentOrClosestPoints(pa, pb, U, Q, sides[i][0], S, L, sides[i][1], exactTouch)) continue;
        if (i == 0) {
          X = pa;
          I = {pb, M};
          taken = true;
          break;
        }
        const double da = Distance(pa, Y), db = Distance(pb, W);
        if (da > bestA && db > bestB) {
          bestA = da;
          bestB = db;
          X = pa;
          I = {pb, M};
          taken = true;
        }
      }
      if (!taken) {
        X = Y;
        I = {W, M};
      }
    } else {
      const CVector2d v = Y - U;
      X = U + (fromSide ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x));
    }
  }

  double Zout = fromEndZ;
  double a0 = 0.0, angleStep = 0.0;
  if (A) {
    if (!A->IsFlatKind()) Zout = fromEndZ + HorizontalLeadPathLength(tanA, Y, U, X, fromSide);
    if (Q > 0.0) {
      a0 = WrappedAngle(Y - U);
      angleStep = std::abs(WrappedAngle(X - U) - a0) / 6.0;
    }
  }

  // The fitting loop.
  int retries = 0;
  bool outArcGouge = true, inArcGouge = true;
  bool previousInGouge = false, inGouge = false, outGouge = false;
  bool rampLead = false, approachFallback = false, tangentJoined = false, fromTangent = false;
  // The trim before the first round counts as the previous one: a vertical lead-out that gouges with the trim
  // unchanged from the start is tried six times, the first try and five retries.
  double outTrimLen = 0.0, inTrimLen = 0.0, previousOutTrimLen = 0.0;
  RampPointList rampPoints;
  CVector2d rampDirection;
  CVector2d dirOut, dirIn;
  CVector3d Cout, Cin, outPoint = r.from.point, inPoint = I;
  for (int round = 0; round < kMaxFitRounds; ++round) {
    if (A && fromCheck) {
      HorizontalLeadArcFit fit{.start = Y,
                               .startZ = fromEndZ,
                               .targetZ = Zout,
                               .slope = tanA,
                               .centre = U,
                               .radius = Q,
                               .tangent = X,
                               .side = fromSide,
                               .exact = circlesClose,
                               .seenFrom = XY(I),
                               .gouge = outArcGouge,
                               .trim = outTrimLen,
                               .rising = !A->IsFlatKind()};
      fromCheck = FitHorizontalLeadArc(*A, fit);
      Y = fit.start;
      fromEndZ = fit.startZ;
      Zout = fit.targetZ;
      U = fit.centre;
      X = fit.tangent;
      outArcGouge = fit.gouge;
      outTrimLen = fit.trim;
    } else {
      outArcGouge = false;
    }
    if (B && r.to.angle > 0.0 && !rampPoints.empty()) {
      rampLead = true;
      inArcGouge = true;
    } else {
      rampLead = false;
      if (B && toCheck) {
        HorizontalLeadLineFit fit{.end = W,
                                  .top = M,
                                  .endZ = toStartZ,
                                  .turns = n,
                                  .centre = S,
                                  .radius = L,
                                  .start = I,
                                  .slope = tanB,
                                  .side = toSide,
                                  .seenFrom = X,
                                  .gouge = inArcGouge,
                                  .trim = inTrimLen,
                                  .rising = !B->IsFlatKind()};
        toCheck = FitHorizontalLeadLine(*B, fit);
        W = fit.end;
        M = fit.top;
        toStartZ = fit.endZ;
        n = fit.turns;
        S = fit.centre;
        I = fit.start;
        inArcGouge = fit.gouge;
        inTrimLen = fit.trim;
      } else {
        inArcGouge = false;
      }
    }
    if (B && (inArcGouge || previousInGouge)) {
      if (!kind612 || inArcGouge) {
        bool ramped = false;
        if (B->IsFlatKind() && !linker_.evaluator->toolDiffers && tanB > 0.0 && rampPoints.empty()) {
          const CToolpathFrag& fb = B->Frag();
          const CTypedDtbObjectPtrR<CTessToolpath> source(linker_.database, fb.sourceKey, true);
          const int subpath = fb.GetSubpathIndex();
          if (subpath >= 0 && subpath < static_cast<int>(source->polylines.size())) {
            CGridCCursor codes(source->polylines[std::size_t(subpath)]);
            CRampEnd top;
            ramped = BuildRampAlongPath(top, rampPoints, source->points.View(), codes, fb.GetStartEnd(), M, tanB,
                                        fb.reversed);
            if (ramped) {
              I = top.point;
              rampDirection = top.direction;
              rampLead = true;
            }
          }
        } else if (!rampPoints.empty()) {
          ramped = true;
          rampLead = true;
        }
        if (!ramped) {
          // The lead-in gives up its arc and comes straight down onto the fragment's start.
          W = XY(B->Frag().GetStartPoint());
          I = {W, toStartZ};
          L = 0.0;
        }
        inTrimLen = 0.0;
      } else {
        approachFallback = true;
      }
    } else if (A && B && !outArcGouge && !link.retractStyleTwo) {
      // The direct tangent link between the two circles.
      CVector2d TA = Y, TB = W;
      fromTangent = false;
      if (planar && CircleTangentOrClosestPoints(TA, TB, U, Q, fromSide, S, L, toSide, exactTouch)) {
        fromTangent = true;
      } else {
        TA = Y;
        TB = W;
      }
      bool attempt = true;
      if (!SameXY(TA, TB)) {
        K->Build({TA, fromEndZ}, {TB, M}, false);
        if (K->raised) {
          K = SurfaceLineMovement(*r.record);
          attempt = false;
        }
      }
      if (attempt && L != 0.0) {
        CVector2d Yc = Y, Uc = U, Wc = W, Sc = S;
        double zc = fromEndZ, Zc = Zout, trimOc = outTrimLen, Mc = M, zic = toStartZ, trimIc = inTrimLen;
        int nc = n;
        CVector3d Ic(TB, M);
        bool gougeOc = true, gougeIc = false;
        HorizontalLeadArcFit fit{.start = Yc,
                                 .startZ = zc,
                                 .targetZ = Zc,
                                 .slope = tanA,
                                 .centre = Uc,
                                 .radius = Q,
                                 .tangent = TA,
                                 .side = fromSide,
                                 .exact = false,
                                 .seenFrom = TB,
                                 .gouge = gougeOc,
                                 .trim = trimOc,
                                 .rising = !A->IsFlatKind()};
        FitHorizontalLeadArc(*A, fit);
        Yc = fit.start;
        zc = fit.startZ;
        Zc = fit.targetZ;
        Uc = fit.centre;
        gougeOc = fit.gouge;
        trimOc = fit.trim;
        if (toCheck) {
          gougeIc = true;
          HorizontalLeadLineFit inFit{.end = Wc,
                                      .top = Mc,
                                      .endZ = zic,
                                      .turns = nc,
                                      .centre = Sc,
                                      .radius = L,
                                      .start = Ic,
                                      .slope = tanB,
                                      .side = toSide,
                                      .seenFrom = TA,
                                      .gouge = gougeIc,
                                      .trim = trimIc,
                                      .rising = !B->IsFlatKind()};
          FitHorizontalLeadLine(*B, inFit);
          Wc = inFit.end;
          Mc = inFit.top;
          zic = inFit.endZ;
          nc = inFit.turns;
          Sc = inFit.centre;
          gougeIc = inFit.gouge;
          trimIc = inFit.trim;
        }
        bool take = !gougeOc && !gougeIc && trimIc == inTrimLen && trimOc <= outTrimLen;
        if (take) {
          if (!SameXY(TA, TB)) {
            K = SurfaceLineMovement(*r.record);
            K->Build({TA, fromEndZ}, {TB, M}, true);
            if (K->raised) {
              K = SurfaceLineMovement(*r.record);
              take = false;
            }
          } else {
            take = round == 0;
          }
        }
        if (take) {
          X = TA;
          Y = Yc;
          fromEndZ = zc;
          Zout = Zc;
          U = Uc;
          W = Wc;
          S = Sc;
          M = Mc;
          toStartZ = zic;
          n = nc;
          outTrimLen = trimOc;
          inTrimLen = trimIc;
          I = {TB, M};
          outPoint = inPoint = I;
          tangentJoined = true;
          break;
        }
      }
    }
    // The directions at the two ends of the horizontal leads, and the vertical lead arcs there: the lead-out's
    // rises ahead of its exit, the lead-in's comes down from behind its entry.
    if (A) {
      dirOut = LeadDirection(Q > 0.0 && !outArcGouge, X, U, fromSide, A->GetEndDirection());
      Zout = fromEndZ + HorizontalLeadPathLength(tanA, Y, U, X, fromSide);
      VerticalLeadArcAt({X, Zout}, dirOut, Zout != fromEndZ ? r.from.angle : 0.0, Rvo, Cout, outPoint);
    }
    if (B) {
      if (rampLead && !(L > 0.0 && !inArcGouge && !previousInGouge)) {
        dirIn = Unit(rampDirection);
      } else {
        dirIn = LeadDirection(L > 0.0 && !inArcGouge && !previousInGouge, XY(I), S, toSide, B->GetStartDirection());
      }
      VerticalLeadArcAt(I, dirIn * -1.0, r.to.angle, Rvi, Cin, inPoint);
    }
    outGouge = A && Rvo > 0.0 && TestVerticalLeadArc({X, Zout}, Cout, outPoint);
    inGouge = !approachFallback && B && Rvi > 0.0 && TestVerticalLeadArc(inPoint, Cin, I);
    if (inGouge && previousInGouge) break;
    if (!outGouge) {
      if (!inGouge) break;
      previousInGouge = inGouge;
      continue;
    }
    if (!inGouge && outTrimLen == previousOutTrimLen) {
      if (++retries == 6) {
        outTrimLen = 0.0;
        break;
      }
    }
    // The exit point steps back toward the fragment's end.
    const double oldAngle = WrappedAngle(X - U);
    double newAngle = oldAngle + (fromSide ? angleStep : -angleStep);
    if (newAngle >= kTwoPi) newAngle -= kTwoPi;
    if (newAngle < 0.0) newAngle += kTwoPi;
    if ((oldAngle - a0 < 0.0) != (newAngle - a0 < 0.0)) {
      outTrimLen = 0.0;
      outPoint = CVector3d(X + dirOut * Rvo, Zout + Rvo);
      break;
    }
    if (SameXY(X, Y)) fromCheck = true;
    if (outArcGouge) X = U + CVector2d(std::cos(newAngle), std::sin(newAngle)) * Q;
    previousOutTrimLen = outTrimLen;
    previousInGouge = inGouge;
  }
  if (outArcGouge || outGouge) outTrimLen = 0.0;

  // The lead-out.
  if (A && !tangentJoined) {
    if (Q > 0.0 && !outArcGouge && !outGouge && !SameXY(X, Y))
      AddHorizontalLeadArc(outBuilder, {Y, fromEndZ}, {X, Zout}, U, Q, fromSide);
    if (Rvo > 0.0) {
      const double len =
          BuildVerticalLeadOut(*A, *r.record, outBuilder, {X, Zout}, Cout, outPoint, false, outArcGouge || outGouge);
      if (len != 0.0) outTrimLen = std::abs(len);
    }
  }
  // The lead-in.
  if (B) {
    if (!tangentJoined && Rvi > 0.0 && !approachFallback) {
      const double len = BuildVerticalLeadIn(*B, *r.record, inBuilder, I, Cin, inPoint, false, inGouge);
      if (len != 0.0) inTrimLen = std::abs(len);
    }
    const auto straight = [&](EntityList& keys) {
      if (K->Begin() == K->End()) {
        AppendSurfaceLine(inBuilder, {X, Zout}, I);
      } else {
        linker_.StoreLinkMovement(inBuilder, *K, keys);
      }
    };
    if (!rampLead) {
      if (tangentJoined && !SameXY(X, XY(I))) {
        if (fromTangent && !SameXY(X, Y)) AddHorizontalLeadArc(inBuilder, {Y, fromEndZ}, {X, Zout}, U, Q, fromSide);
        straight(*r.inKeys);
      }
      if (L > 0.0) {
        if (n < 1) {
          AddHorizontalLeadArc(inBuilder, I, {W, toStartZ}, S, L, toSide);
        } else {
          inBuilder.AddHelix(XY(I), M, W, toStartZ, S, L, toSide, (M - toStartZ) / n, true);
        }
      }
    } else if (!inGouge && r.to.angle > 0.0) {
      if (tangentJoined) {
        EntityList keys(false);
        straight(keys);
        for (const CEntityKey key : keys) linker_.SpoolFrag(key, *r.progress);
      }
      if (!rampPoints.empty()) AddRampPoints(inBuilder, rampPoints);
    }
  }
  if (!outBuilder.firstSet.empty()) r.outKeys->Add(linker_.StoreBuilder(outBuilder, ToolpathType::RampUp));
  if (!inBuilder.firstSet.empty()) r.inKeys->Add(linker_.StoreBuilder(inBuilder, ToolpathType::RampDown));
  if (r.outTrim) *r.outTrim = -outTrimLen;
  if (r.inTrim) *r.inTrim = inTrimLen;
  r.outPoint = outPoint;
  r.inPoint = inPoint;
  const bool outEmpty = r.outKeys->GetCount() == outCountBefore, inEmpty = r.inKeys->GetCount() == inCountBefore;
  if (A && B) return outEmpty && inEmpty;
  return A ? outEmpty : inEmpty;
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
