// The curl link: out of its start in a vertical arc, across on the common tangent of the two end arcs, and down
// into its end in another arc; far points climb where the cutter would cut into the part.

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/VerticalArcTangent.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Runtime/NumericHelpers.h"

using namespace linkgeo;

// Lays a vertical arc at each end, its centre level with that end and its far point 2r along the
// line to the other end. With L = 10 and r = 3 the far point is 6 away and the centre 3. With r =
// 8 the fraction 1.6 is cut to 1 and the radius becomes 5, so neither arc reaches past the other
// end.
void ComputeCurlArcEnds(const CVector3d& A, CVector3d& centreA, CVector3d& farA, double& radiusA, CVector3d& farB,
                        CVector3d& centreB, const CVector3d& B, const double& rA, const double& rB,
                        double& radiusB) {
  const double L = std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y));
  const bool sameXY = A.x == B.x && A.y == B.y;
  auto lay = [&](const CVector3d& from, const CVector3d& to, double r, CVector3d& centre, CVector3d& far,
                 double& radius) {
    double t = 2.0 * r / L;
    radius = r;
    if (t > 1.0) {
      t = 1.0;
      radius = L / 2.0;
    }
    // Ends above one another have no horizontal direction and L is 0, so far and centre both fall
    // on the end and the division's result is not used.
    far = sameXY ? from : CVector3d(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z);
    centre = far == from ? from : (from + far) / 2.0;
  };
  lay(A, B, rA, centreA, farA, radiusA);
  lay(B, A, rB, centreB, farB, radiusB);
}

// Finds where the straight across leaves the first arc and meets the second. Both radii must be
// positive, as the plane of the link is taken from S - CA. With S = (-3,0,0), centres (0,0,0) and
// (10,0,0) and both radii 3, the normal N is (0,0,1) and the points are (0,0,3) and (10,0,3).
std::pair<CVector3d, CVector3d> CommonTangentPoints(const CVector3d& S, const CVector3d& centreA,
                                                    const CVector3d& farA, double rA, const CVector3d& farB,
                                                    const CVector3d& centreB, const CVector3d& E, double rB) {
  const CVector3d CA = centreA, CB = centreB;
  // s runs from the higher centre to the lower one, so it never points up, and the stacked case
  // below needs to test only the downward direction.
  const bool flipped = !(CA.z >= CB.z);
  const CVector3d s = flipped ? CA - CB : CB - CA;
  const double len = Length(s);
  // Coinciding centres give no direction to divide by; both points become the top of the first
  // arc.
  if (len < 1e-10) {
    const CVector3d top(CA.x, CA.y, CA.z + rA);
    return {top, top};
  }
  const double sinA = (rB - rA) / len;
  const CVector3d u = s / len;
  // Equal arcs stacked above one another have a vertical tangent: climbing, it runs from S to
  // farB; descending, from farA to E.
  if (u == CVector3d(0.0, 0.0, -1.0) && sinA == 0.0) return flipped ? std::pair{S, farB} : std::pair{farA, E};
  const CVector3d w = S - CA;
  CVector3d n = UnitVector3d(CVector3d(w.y, -w.x, 0.0) * rA);
  if (!flipped) n = -n;
  const CVector3d a(-n.y, n.x, 0.0), b(0.0, 0.0, 1.0);
  const double cosA = SafeSqrt(1.0 - sinA * sinA);
  const double sa = s.Dot(a), sb = s.Dot(b), sn = s.Dot(n);
  const CVector3d M = (a * -sinA + b * cosA) * sa + (b * -sinA - a * cosA) * sb + n * sn;
  const CVector3d N = UnitVector3d(M);
  return {CA + N * rA, CB + N * rB};
}

void CLinkMovementConnect::BuildCurl(const CVector3d& S, const CVector3d& E) {
  LinkMovementOutput& output = Output();
  BeginLink(S, E);
  CurlLink(Context().linker->link.linkCurlOverradius, Context().linker->link.linkCurlDownRadius);
  // The length is taken after CurlLink, which still moves, merges and removes pieces.
  output.linkResult = LinkLength(output.linkStart, output.linkEnd);
  CheckArcs(output.linkStart, output.linkEnd);
}

void CLinkMovementConnect::CurlLink(double rOver, double rDown) {
  LinkMovementOutput& output = Output();
  const CVector3d S = startPoint_, E = endPoint_;
  // Ends too close for arcs get a plain link. With minArcAngle 0.1 and radii 5 and 3, a distance
  // of 0.3 or less goes straight.
  if (!(DistanceXY(S, E) > double(settings_.minArcAngle) * std::min(rOver, rDown))) {
    ClearPieces();
    Build(S, E, true);
    return;
  }
  CVector3d centreA, farA, farB, centreB;
  double rA = 0.0, rB = 0.0;
  ComputeCurlArcEnds(S, centreA, farA, rA, farB, centreB, E, rOver, rDown, rB);
  if (rA > 0.0 || rB > 0.0) CurlFarPoints(S, centreA, farA, rA, farB, centreB, E, rB);
  BuildCurlPieces(S, centreA, farA, rA, farB, centreB, E, rB);
  Refine(output.linkStart, output.linkEnd);
  RemovePendingPieces(output.linkStart, output.linkEnd);
  MergeArcs(Begin(), Last());
  RemoveShortArcs(Begin(), Last());
  RemoveCoincidentPieces();
  if (!IsPlainShape(output.linkStart, output.linkEnd)) Smooth(output.linkStart, output.linkEnd);
  ThinRuns(output.linkStart, output.linkEnd);
  if (settings_.smoothingRadius > 0.0 &&
      RoundCorners(output.linkStart, output.linkEnd, settings_.smoothingRadius) > 0) {
    // Rounding has changed the piece list, so merging and smoothing run once more, but only when
    // at least one corner was rounded.
    MergeArcs(Begin(), Last());
    Smooth(output.linkStart, output.linkEnd);
  }
  RemoveRedundantPieces(output.linkStart, output.linkEnd);
  ClearSurfaceWithin();
}

// Moves the far points from the arcs' full width back to where the straight across touches them.
// If only one end has an arc, the tangent is drawn from it to the bare end point.
void CLinkMovementConnect::CurlFarPoints(const CVector3d& S, const CVector3d& centreA, CVector3d& farA, double rA,
                                         CVector3d& farB, const CVector3d& centreB, const CVector3d& E, double rB) {
  if (rA > 0.0 && rB > 0.0) {
    const auto points = CommonTangentPoints(S, centreA, farA, rA, farB, centreB, E, rB);
    farA = points.first;
    farB = points.second;
  } else if (rA > 0.0) {
    CVector3d T;
    VerticalArcTangentFraction(T, centreA, S, farA, 1, E);
    farA = T;
  } else if (rB > 0.0) {
    CVector3d T;
    VerticalArcTangentFraction(T, centreB, E, farB, 1, S);
    farB = T;
  }
}

bool CLinkMovementConnect::ClimbCurlArc(std::vector<CVector3d>& points, int32_t selector, float h,
                                        const CVector3d& C, const CVector3d& P, CVector3d& F) {
  if (F == P) return false;
  CVector3d D = F;
  double v = 1.0;
  // Starts y away from the first probe height, so the unchanged-height test below does not stop
  // the first pass: for h = 0.5 and D.z = 10, y is 7 and z0 is 9.5.
  double y = D.z - 2.0 * (double(h) + 1.0);
  bool climbed = false;
  for (int i = 0; i < 999; ++i) {
    const double z0 = D.z - h;
    if (z0 == y) break;
    y = z0;
    CSCutLConnect probe = PieceAt({XY(D), z0});
    ComputeHeight(probe, selector);
    const double zc = probe.Position().z;
    Output().maxRaise = std::max(Output().maxRaise, std::abs(zc - z0));
    if (!(zc > z0)) break;
    climbed = true;
    const CVector3d T(D.x, D.y, zc + h);
    points.push_back(T);
    const double next = VerticalArcTangentFraction(D, C, P, F, 1, T);
    // The tangent point may only move back towards P. Once it would pass P or move outwards again,
    // the arc is given up and F becomes P.
    if ((D.x == P.x && D.y == P.y) || next <= 0.0 || next > 1.0 || next > v) {
      D = P;
      break;
    }
    v = next;
  }
  F = D;
  return climbed;
}

void CLinkMovementConnect::BuildCurlPieces(const CVector3d& S, const CVector3d& centreA, const CVector3d& farA,
                                           double rA, const CVector3d& farB, const CVector3d& centreB,
                                           const CVector3d& E, double rB) {
  const LinkMovementContext& context = Context();
  if (settings_.clearSurfaceWithin == 0.0) return;
  const int32_t sel = settings_.clearSurfaceWithin > 0.0 ? endGuard_->selector : context.options.selectorB;
  const float h = sel == context.options.selectorA ? context.options.offsetA : context.options.offsetB;
  std::vector<CVector3d> listA, listB;
  CVector3d fA = farA, fB = farB;
  const bool climbedA = ClimbCurlArc(listA, sel, h, centreA, S, fA);
  const bool climbedB = ClimbCurlArc(listB, sel, h, centreB, E, fB);
  PiecePos P = startGuard_, Q = endGuard_;
  if (climbedA && !(startGuard_->Position() == S)) P = InsertPiece(endGuard_, PieceAt(S), PieceKind::Tangent, sel);
  if (climbedB && !(endGuard_->Position() == E)) Q = InsertPiece(endGuard_, PieceAt(E), PieceKind::Tangent, sel);
  const int32_t qs = Q->selector;
  auto add = [&](const CVector3d& at, int kind) { return InsertPiece(Q, PieceAt(at), kind, qs); };
  // Far points that meet leave no straight between them, so one centre piece makes the whole link
  // a single arc.
  if (fA == fB) {
    add(centreB, PieceKind::ArcUp);
    return;
  }
  if (rA > 0.0 && !(P->Position() == fA)) {
    const PiecePos far = add(fA, PieceKind::Point);
    InsertPiece(far, PieceAt(centreA), PieceKind::ArcUp, qs);
  }
  if (climbedA) {
    if (!(P->Position() == fA)) {
      // Points were recorded from the far point back towards S, so the way out of S takes them in
      // reverse; the way into E below takes them as recorded.
      for (auto it = listA.rbegin(); it != listA.rend(); ++it) add(*it, PieceKind::Point);
    } else {
      add(listA.back(), PieceKind::Point);
    }
  }
  if (climbedB) {
    if (!(fB == Q->Position())) {
      // The first recorded points of both climbs end up next to each other, so an equal pair is
      // written once.
      const bool skipFirst = climbedA && listA.front() == listB.front();
      for (std::size_t i = skipFirst ? 1 : 0; i < listB.size(); ++i) add(listB[i], PieceKind::Point);
    } else {
      add(listB.back(), PieceKind::Point);
    }
  }
  if (rB > 0.0 && !(fB == Q->Position())) {
    add(fB, PieceKind::Point);
    add(centreB, PieceKind::ArcUp);
  }
}

// Reduces each run of neighbouring pieces at one position to a single piece. The reference stays
// put after a removal, so three equal pieces collapse in two passes.
void CLinkMovementConnect::RemoveCoincidentPieces() {
  LinkMovementOutput& output = Output();
  if (Pieces().empty()) return;
  PiecePos ref = Begin();
  while (std::next(ref) != End()) {
    const PiecePos next = std::next(ref);
    if (!(next->Position() == ref->Position())) {
      ref = next;
      continue;
    }
    if (CanRemovePiece(next)) {
      ErasePiece(next);
    } else if (CanRemovePiece(ref)) {
      ErasePiece(ref);
      // next was fetched before the erase and takes over as reference, since ref no longer names a
      // piece.
      ref = next;
    } else {
      // Every marker on the piece moves to the reference, so none is left on a removed node.
      if (startGuardSet_ && startGuard_ == next) startGuard_ = ref;
      if (endGuardSet_ && endGuard_ == next) endGuard_ = ref;
      if (output.linkStart == next) output.linkStart = ref;
      if (output.linkEnd == next) output.linkEnd = ref;
      ErasePiece(next);
    }
  }
}
