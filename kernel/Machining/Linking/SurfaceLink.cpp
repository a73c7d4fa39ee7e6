// The stay-on-surface link between two fragments of one area clearance level: routed inside the cleared area,
// or where the route fails along a connect movement between its end arcs.

#include "Machining/Linking/SurfaceLink.h"

#include <chrono>
#include <cmath>

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {

CVector2d Plan(const CVector3d& p) { return {p.x, p.y}; }

// A direction with no plan component, such as a vertical one, gives the vector (0, 0) instead of a
// division by zero.
CVector2d UnitXY(const CVector3d& d) {
  double l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l == 0.0) l = 1.0;
  return {d.x / l, d.y / l};
}

// Positive when v points to the left of u, negative to the right, and zero when they are parallel
// or either is zero.
double Cross(const CVector2d& u, const CVector2d& v) { return u.x * v.y - u.y * v.x; }

double Distance3(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}

// The frag's direction of travel at one of its positions.
CVector3d DirectionAt(EvaToolpathFrag& frag, const CToolpathFragEnd& at) {
  // The last position of an open frag takes the frag's end direction. On a closed frag that
  // position goes through the general query like the others.
  if (at.Equals(frag.Frag().GetEndEnd()) && !frag.Frag().closed) return frag.GetEndDirection();
  return frag.GetDirectionAt(at, true);
}

// Coinciding entry and exit count as no arc at all, not as a full turn.
double ArcLengthOf(const CLinkPathNode& node) {
  if (node.entry == node.exit) return 0.0;
  return node.SelectedCircle().radius * NodeSweep(node);
}

}  // namespace

// Picks the first pair of signed radii whose circles both pass the clearance test and have a
// common tangent for their senses of rotation. If no pair qualifies, the start radius becomes
// zero, and so does the end radius unless the caller gave an end circle.
CSurfaceLinkArcs SurfaceLink::ChooseSurfaceLinkArcs(EvaToolpathFrag& from, const CToolpathFragEnd& a,
                                                    EvaToolpathFrag& to, const CToolpathFragEnd& b,
                                                    EvaTessToolpathAreaClear& area,
                                                    const std::optional<SurfaceLinkCircle>& endCircle) {
  const bool givenCircle = endCircle.has_value();
  const SurfaceLinkCircle circle = endCircle.value_or(SurfaceLinkCircle{});
  CSurfaceLinkArcs arcs;
  arcs.A = Plan(a.point);
  arcs.B = Plan(b.point);
  arcs.dA = UnitXY(DirectionAt(from, a));
  arcs.dB = UnitXY(DirectionAt(to, b));
  const CVector2d AB = arcs.B - arcs.A;
  // True when B lies to the right of the travel at A or straight along it, so nA points to B's
  // side. With dA = (1, 0) and AB = (0, -5) the cross product is -5, the flag is true and nA is
  // (0, -1).
  arcs.startSide = Cross(arcs.dA, AB) <= 0.0;
  const CVector2d nA = arcs.startSide ? CVector2d(arcs.dA.y, -arcs.dA.x) : CVector2d(-arcs.dA.y, arcs.dA.x);
  if (!givenCircle) {
    // The comparison is reversed from the start's because AB points away from A here: nB has to
    // point back to A's side. With dB = (1, 0) and AB = (0, 5) the flag is true and nB is (0, -1),
    // towards A.
    arcs.endSide = Cross(arcs.dB, AB) > 0.0;
  } else {
    const CVector2d v = arcs.B - circle.centre;
    arcs.endSide = circle.sense ? Cross(v, AB) < 0.0 : Cross(v, AB) > 0.0;
  }
  const CVector2d nB = arcs.endSide ? CVector2d(arcs.dB.y, -arcs.dB.x) : CVector2d(-arcs.dB.y, arcs.dB.x);
  const double R = double(context_.Link().profileLinkRadius);
  const double m = double(static_cast<float>(area.tolerance));
  // Candidates run from the full radius to the half radius, each first on the normal's side and
  // then on the opposite one: R = 4 gives 4, -4, 2, -2.
  auto variant = [R](int k) { return R / (k >= 2 ? 2.0 : 1.0) * (k % 2 == 1 ? -1.0 : 1.0); };
  // Measures from a point the tolerance m beyond the candidate centre, on the same side of P. The
  // distance limit exceeds the reach by 1, so a result can still reach the radius it is compared
  // with.
  auto clearance = [&](const CVector2d& P, const CVector2d& n, double r) {
    const double reach = r > 0.0 ? r + m : r - m;
    return SignedDistanceToToolBoxSet(P + n * reach, std::fabs(reach) + 1.0, &area);
  };
  double rA[4], kA[4];
  for (int k = 0; k < 4; ++k) {
    rA[k] = variant(k);
    kA[k] = clearance(arcs.A, nA, rA[k]);
  }
  double rB = 0.0, kB = 0.0;
  CVector2d cB;
  // The end candidate j changes only after all four start candidates k have been tried against it,
  // so a large end arc is preferred over a large start arc. A given circle leaves just the four
  // start candidates.
  const int tries = givenCircle ? 4 : 16;
  for (int i = 0; i < tries; ++i) {
    const int j = i / 4, k = i % 4;
    if (k == 0) {
      if (givenCircle) {
        rB = circle.radius;
        cB = circle.centre;
        // Makes the clearance test below pass for the given circle, which is taken as it stands.
        kB = std::fabs(rB);
      } else {
        rB = variant(j);
        cB = arcs.B + nB * rB;
        kB = clearance(arcs.B, nB, rB);
      }
    }
    const CVector2d cA = arcs.A + nA * rA[k];
    const CVector2d g = cA - cB;
    const double d = std::sqrt(g.Dot(g));
    if (!(std::fabs(rB) <= kB && std::fabs(rA[k]) <= kA[k]) || d == 0.0) continue;
    // An arc turns clockwise exactly when its side flag equals the sign test of its radius. Equal
    // senses need an outer tangent, with the centres further apart than the difference of the
    // radii; opposite senses need an inner one, further apart than their sum. Two radii of 4 with
    // centres 6 apart pass with equal senses (0 / 6) but fail with opposite ones (8 / 6).
    const bool sameSense = (arcs.startSide == (rA[k] > 0.0)) == (arcs.endSide == (rB > 0.0));
    const double s = sameSense ? std::fabs(rA[k]) - std::fabs(rB) : std::fabs(rA[k]) + std::fabs(rB);
    if (-1.0 < s / d && s / d < 1.0) {
      arcs.startRadius = rA[k];
      arcs.startCentre = cA;
      arcs.endRadius = rB;
      arcs.endCentre = cB;
      return arcs;
    }
  }
  arcs.startRadius = 0.0;
  arcs.startCentre = arcs.A;
  if (!givenCircle) {
    arcs.endRadius = 0.0;
    arcs.endCentre = arcs.B;
  } else {
    arcs.endRadius = circle.radius;
    arcs.endCentre = circle.centre;
  }
  return arcs;
}

// On a false return neither `result` nor `arrival` has been changed, so the caller can go on to
// another kind of link.
bool SurfaceLink::LinkOnSurface(const SurfaceLinkRequest& request, EntityList& result, CVector2d& arrival) {
  EvaTessToolpathAreaClear* area = request.area;
  const CToolpathFragEnd &from = request.from, &to = request.to;
  const bool noLengthLimits = request.noLengthLimits, endOnCircle = request.endCircle.has_value();
  const SurfaceLinkCircle circle = request.endCircle.value_or(SurfaceLinkCircle{});
  if (!area) return false;
  EvaluatorHolder<EvaToolpathFrag> fromFrag = OpenLinkerFrag(context_.Database(), request.fromKey);
  EvaluatorHolder<EvaToolpathFrag> toFrag = OpenLinkerFrag(context_.Database(), request.toKey);
  const double Z = LinkContext::FragLevelZ(*fromFrag);
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  builder.SetConstantZ(Z);
  const CSurfaceLinkArcs arcs = ChooseSurfaceLinkArcs(*fromFrag, from, *toFrag, to, *area, request.endCircle);
  const double maxStay = context_.Link().linkMaxStayOnSurface;
  // Turns down ends that are too far apart before any routing is done.
  if (!noLengthLimits && Distance3(from.point, to.point) > maxStay) return false;
  bool endClockwise = arcs.endSide == (arcs.endRadius > 0.0);
  // The second attempt happens only for a link ending on a circle, when the first one arrives
  // against the circle's sense. Every other link leaves the loop in the first pass.
  for (int attempt = 0; attempt < 2; ++attempt) {
    CLinkPath path(arcs.A, arcs.startCentre, std::fabs(arcs.startRadius), arcs.startSide == (arcs.startRadius > 0.0),
                   arcs.endCentre, std::fabs(arcs.endRadius), endClockwise, arcs.B, *area);
    const auto started = std::chrono::steady_clock::now();
    (void)path.Route(*area);
    path.Simplify(*area, double(context_.Link().linkMinArcAngle));
    const int repaired = path.CheckClearance(*area);
    // Added before the outcome is looked at, so the time of routes that end in the connect
    // fallback is counted too.
    output_.Times().corridorSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (repaired == -1) return LinkOnSurfaceByConnect(builder, request, *fromFrag, *toFrag, result, arrival);
    if (!noLengthLimits) {
      const double L = path.Length();
      // Both lengths run from the start arc's exit to the end arc's entry, so the end arcs affect
      // neither. With D = 10 a path of 15 is still accepted and one of 16 is refused, even if
      // maxStay is larger.
      const CVector2d g = path.Last()->entry - path.First()->exit;
      const double D = std::sqrt(g.Dot(g));
      if (L > maxStay || 1.5 * D < L) return false;
    }
    if (!endOnCircle) {
      arrival = path.Emit(builder, false);
      break;
    }
    const CVector2d X = path.Last()->entry;
    const CVector2d v = X - circle.centre;
    // The circle's direction of travel at X: for a clockwise circle and v = (1, 0) it is (0, -1).
    // The link fits when the chord from the start arc's exit to X has a positive component along
    // it.
    const CVector2d along = circle.sense ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x);
    if (attempt == 1 || along.Dot(X - path.First()->exit) > 0.0) {
      // The end arc is left out, so the toolpath stops at X on the circle and `arrival` tells the
      // caller where to continue.
      path.Emit(builder, true);
      arrival = X;
      break;
    }
    // Turning the end circle the other way moves the tangent point, so the whole path is built and
    // routed again. That result is taken whichever way it arrives, provided it passes the
    // clearance and length tests.
    endClockwise = !endClockwise;
  }
  result.Add(output_.StoreBuilder(builder, ToolpathType::Mill));
  ++output_.Times().surfaceLinks;
  return true;
}

// Chooses the arcs again from the same request and replaces the routed middle with a connect
// movement between their tangent points. The builder receives points only after the last test that
// can refuse the link.
bool SurfaceLink::LinkOnSurfaceByConnect(ToolpathBuilder& builder, const SurfaceLinkRequest& request,
                                         EvaToolpathFrag& from, EvaToolpathFrag& to, EntityList& result,
                                         CVector2d& arrival) {
  EvaTessToolpathAreaClear& area = *request.area;
  const CToolpathFragEnd &a = request.from, &b = request.to;
  const bool endOnCircle = request.endCircle.has_value();
  const double maxStay = context_.Link().linkMaxStayOnSurface;
  // Reads `request.record`, so a request that can reach this fallback must have it set.
  if (!(request.record->Kind == 5 || request.noLengthLimits) && Distance3(a.point, b.point) > maxStay) return false;
  const double Z = LinkContext::FragLevelZ(from);
  builder.SetConstantZ(Z);
  const CSurfaceLinkArcs arcs = ChooseSurfaceLinkArcs(from, a, to, b, area, request.endCircle);
  // Never routed: it is built only for the common tangent, which gives the start arc's exit and
  // the end arc's entry. `first` and `last` refer into its nodes, so it has to outlive them.
  const CLinkPath path(arcs.A, arcs.startCentre, std::fabs(arcs.startRadius), arcs.startSide == (arcs.startRadius > 0.0),
                       arcs.endCentre, std::fabs(arcs.endRadius), arcs.endSide == (arcs.endRadius > 0.0), arcs.B, area);
  const CLinkPathNode& first = path.nodes.front();
  const CLinkPathNode& last = path.nodes.back();
  const CVector3d P0 = MakeVector3d(first.exit, Z), P1 = MakeVector3d(last.entry, Z);
  CLinkMovementConnect m(context_.Host(), context_.GetLinkToolBoxSet(), &context_.StepCriteria(), 0,
                         context_.ToolThicknessZ(), MovementRecordOf(LinkRecord(1)), Z, -1.0, true);
  m.Build(P0, P1, false);
  // The link has to stay at level Z, so a raised movement is refused.
  if (m.IsRaised()) return false;
  // Unlike the length tested for a routed path, this total includes the end arcs that have a
  // radius.
  double total = m.LinkResult();
  if (arcs.startRadius != 0.0) total += ArcLengthOf(first);
  if (arcs.endRadius != 0.0) total += ArcLengthOf(last);
  if (total > maxStay) return false;
  // The profile is written in travel order, because each arc is given only its end point and
  // starts where the previous piece stopped: start arc to P0, connect pieces to P1, then the end
  // arc.
  builder.AddPoint(MakeVector3d(first.entry, Z), true, 25, true);
  if (!(first.entry == first.exit)) {
    const CLinkCircle& c = first.SelectedCircle();
    builder.AddArcXY(P0, c.centre, c.radius, c.clockwise, 0, true, 0);
  }
  AppendLinkPieces(builder, m, m.GetFirstNode(), m.GetLastNode());
  if (!endOnCircle) {
    if (!(last.entry == last.exit)) {
      const CLinkCircle& c = last.SelectedCircle();
      builder.AddArcXY(MakeVector3d(last.exit, Z), c.centre, c.radius, c.clockwise, 0, true, 0);
    }
    arrival = last.exit;
  } else {
    // On an end circle the profile stops at the circle's tangent point, as the routed link does.
    arrival = last.entry;
  }
  builder.EndProfile();
  result.Add(output_.StoreBuilder(builder, ToolpathType::Mill));
  return true;
}
