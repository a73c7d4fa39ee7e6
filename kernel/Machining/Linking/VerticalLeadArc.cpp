/*
 * Works out vertical lead arcs by walking a piece cursor along the path and comparing plan (XY)
 * distance with what the circle needs. FitVerticalLeadArc drives the fit: one step walks to the
 * segment that holds the tangent point, one places the point in it, and one rewinds to find where
 * the arc begins. The steps share the cursor and rely on its current segment, so their order is
 * fixed. RunVerticalLeadArc does a walk of its own and carries the circle from segment to segment.
 * A path length of 0 tells the caller that no arc was placed.
 */
#include "Machining/Linking/VerticalLeadArc.h"

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/Linking/LinkMovementGeometry.h"
#include "Runtime/NumericHelpers.h"

using namespace linkgeo;

namespace {

// A closed portion whose segments have no plan length would wrap for ever.
constexpr int kMaxLaps = 1000;

CArc2d SegmentArc(const CLinkPieceCursor& cursor) {
  CArc2d arc(XY(cursor.ArcCentre()), cursor.ArcRadius(), cursor.ArcClockwise(cursor.Current()));
  arc.start = XY(cursor.SegmentStart());
  arc.end = XY(cursor.SegmentEnd());
  arc.Update();
  return arc;
}

// For an arc this is the tangent at the segment's end, got by a quarter turn of the radius vector.
// With the end at (1, 0) from the centre the result is (0, 1), or (0, -1) for a clockwise arc.
CVector2d SegmentDirection(const CLinkPieceCursor& cursor) {
  if (cursor.IsArc()) {
    const CVector3d v = cursor.SegmentEnd() - cursor.ArcCentre();
    CVector2d d = UnitOr1(CVector2d(-v.y, v.x));
    if (cursor.ArcClockwise(cursor.Current())) d = -d;
    return d;
  }
  return UnitOr1(XY(cursor.SegmentEnd()) - XY(cursor.SegmentStart()));
}

void VerticalPair(const CVector3d& W0, double a, bool forward, CVector3d& entryA, CVector3d& entryB) {
  const CVector3d up(W0.x, W0.y, W0.z + a);
  entryA = forward ? up : W0;
  entryB = forward ? W0 : up;
}

}  // namespace

// Walks until the plan distance reaches limit and leaves the cursor on that segment. accH enters
// as the distance from the vertical line to the walk start; on success it and pathLength leave out
// the found segment, whose share LocateTangentPoint adds. A closed walk may go round again.
bool FindTangentSegment(CLinkPieceCursor& cursor, double& pathLength, CVector3d& p0, CVector3d& p1, int& laps,
                        double a, double& accH, double& limit, double& horiz2, bool forward) {
  pathLength = 0.0;
  for (;;) {
    const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
    p0 = forward ? S : E;
    p1 = forward ? E : S;
    const CVector3d d = p1 - p0;
    double segLength;
    if (cursor.IsArc()) {
      const double L = cursor.HorizontalLength();
      horiz2 = L * L;
      segLength = cursor.SpaceLength();
    } else {
      horiz2 = d.x * d.x + d.y * d.y;
      segLength = Length(d);
    }
    const double sign = forward ? 1.0 : -1.0;
    // On a slope of angle t the circle touches the path at plan distance a * (1 + sin t). With a =
    // 10, a segment 4 long in plan that climbs 3 has limit 16, and one that falls 3 has limit 4.
    // d.z * sign is the rise from start to end in both directions, as p0 and p1 swap with forward.
    limit = d.z == 0.0 ? a : a + d.z * sign * a / segLength;
    const double h = std::sqrt(horiz2) + accH;
    if (!(h < limit)) return horiz2 > 0.0;
    accH = h;
    pathLength += segLength;
    if (cursor.Advance()) continue;
    if (cursor.WalkStartPoint() == cursor.WalkEndPoint() && laps < kMaxLaps) {
      ++laps;
      cursor.Rewind();
      continue;
    }
    pathLength = 0.0;
    return false;
  }
}

bool LocateTangentPoint(CLinkPieceCursor& cursor, const CVector3d&, const CVector3d&, CVector3d& point,
                        double& pathLength, double limit, double accH, double horiz2, bool) {
  const double d = limit - accH;
  const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
  if (cursor.IsArc()) {
    const CArc2d arc = SegmentArc(cursor);
    const double L = arc.Length(), dz = E.z - S.z;
    const double f = d / L;
    const CVector2d xy = arc.PointAtFraction(f);
    point = {xy, S.z == E.z ? S.z : S.z * (1.0 - f) + E.z * f};
    pathLength += L == 0.0 || dz == 0.0 ? d : d * std::sqrt(dz * dz + L * L) / L;
    return true;
  }
  // The limit can drop between segments and put the tangent point before this one. With a = 10 and
  // y0 = 0, a climb of sine 0.6 and plan length 12 is passed since 12 < 16, but a level segment
  // after it has limit 10. The corner serves instead, and false makes LeadArcEntryPoint shift the
  // beginning.
  if (limit < accH) {
    point = S;
    return false;
  }
  const double f = d / std::sqrt(horiz2);
  point = S == E ? S : S + (E - S) * f;
  pathLength += Distance(point, S);
  if (pathLength == 0.0) pathLength = Distance(E, S);
  return true;
}

// Finds where the arc begins, over the walk start or a little way along the path. An entry point
// equal to tangentPoint means that no arc fits. The length g must be measured before Rewind takes
// the cursor off the tangent segment.
CLeadArcEntry LeadArcEntryPoint(CLinkPieceCursor& cursor, bool ok, const CVector3d& p0, const CVector3d& p1,
                                const CVector3d& tangentPoint, double& offset, CVector3d& corner, double y0,
                                double accH, double a, double s, double cz, double& extraLength, bool forward) {
  // How far the tangent point lies into its segment.
  double g;
  if (cursor.IsArc()) {
    CArc2d arc = SegmentArc(cursor);
    arc.end = XY(tangentPoint);
    arc.Update();
    g = arc.Length();
  } else {
    g = DistanceXY(cursor.SegmentStart(), tangentPoint);
  }
  cursor.Rewind();
  CVector2d direction = SegmentDirection(cursor);
  if (cursor.IsArc()) direction = SegmentDirection(cursor);
  if (direction.x == 0.0 && direction.y == 0.0) return {tangentPoint, direction};
  const double hd = g + accH;
  double sign = p1.z < p0.z ? 1.0 : -1.0;
  if (!forward) sign = -sign;
  // hd runs from the vertical line to the tangent point and s from there to the centre, both in
  // plan, so offset is how far the circle's vertical tangent lies past the wanted line. On a climb
  // with a = 10, s = 6 and hd = 16 it is 0.
  offset = sign * s + hd - a;
  const CVector3d W0 = cursor.WalkStartPoint();
  CLeadArcEntry entry{tangentPoint, direction};
  if (ok) {
    offset = 0.0;
    // Over the walk start, a - y0 from the centre in plan, the arc is J below centre height: a =
    // 10 and y0 = 4 give 8.
    const double J = SafeSqrt(a * a - (a - y0) * (a - y0));
    entry.point = {W0.x, W0.y, cz - J};
    corner = W0;
    return entry;
  }
  cursor.Rewind();
  double A = cursor.HorizontalLength();
  while (A == 0.0 && cursor.Advance()) A = cursor.HorizontalLength();
  if (y0 == 0.0 && offset > 0.0) {
    double f = offset / A, rest = offset;
    // The entry moves offset along the path. An offset of 2 over a first segment of 1.5 leaves
    // rest = 0.5 for the next. A vertical segment leaves f above 1, so the walk goes on past it.
    while (f > 1.0 && cursor.NotAtEnd()) {
      extraLength += cursor.SpaceLength();
      rest -= A;
      cursor.Advance();
      A = cursor.HorizontalLength();
      if (A > 0.0) {
        direction = SegmentDirection(cursor);
        f = rest / A;
      }
    }
    const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
    const CVector3d P = S == E ? S : S * (1.0 - f) + E * f;
    corner = P;
    extraLength += Distance(P, S);
    entry.point = {P.x, P.y, cz};
    offset = 0.0;
  } else {
    const double f = offset / A, q = y0 - offset;
    if (q < 0.0) return {tangentPoint, direction};
    if (f < 0.0 || f > 1.0) {
      double R = a * a - (q - a) * (q - a);
      // R is negative when the walk start lies more than 2a from the vertical tangent, off the
      // circle; the other sign of the slope term is then tried.
      if (R < 0.0) {
        sign = -sign;
        offset = sign * s + hd - a;
        R = a * a - (y0 - offset - a) * (y0 - offset - a);
      }
      entry.point = {W0.x, W0.y, cz - SafeSqrt(R)};
      corner = W0;
    } else {
      const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
      const CVector3d P = S * (1.0 - f) + E * f;
      corner = P;
      extraLength += Distance(P, S);
      entry.point = {P.x, P.y, cz - SafeSqrt(a * a - (a - y0) * (a - y0))};
      offset = 0.0;
    }
  }
  entry.direction = direction;
  return entry;
}

CLeadArcLengths FitVerticalLeadArc(CLinkPieceCursor& cursor, double a, CVerticalLeadFit& fit, bool forward,
                                   double y0) {
  CLeadArcLengths lengths;
  fit.laps = 0;
  const CVector3d W0 = cursor.WalkStartPoint();
  if (a == 0.0) {
    fit.tangentPoint = fit.entryA = fit.entryB = W0;
    return lengths;
  }
  double pathLength = 0.0, accH = y0, limit = 0.0, horiz2 = 0.0;
  CVector3d p0, p1;
  if (!FindTangentSegment(cursor, pathLength, p0, p1, fit.laps, a, accH, limit, horiz2, forward)) {
    fit.tangentPoint = W0;
    VerticalPair(W0, a, forward, fit.entryA, fit.entryB);
    return lengths;
  }
  const bool ok = LocateTangentPoint(cursor, p0, p1, fit.tangentPoint, pathLength, limit, accH, horiz2, forward);
  const CVector3d d = p1 - p0;
  const double h = std::sqrt(horiz2);
  double s = 0.0, c = a;
  if (d.z != 0.0) {
    // s and c are the plan and height distances from the tangent point to the centre: 6 and 8 for
    // a = 10 on a segment 4 long in plan and 3 high.
    s = a / std::sqrt(horiz2 / (d.z * d.z) + 1.0);
    c = h * s / std::abs(d.z);
  }
  const double cz = fit.tangentPoint.z + c;
  double extra = 0.0;
  const CLeadArcEntry entry = LeadArcEntryPoint(cursor, ok, p0, p1, fit.tangentPoint, fit.offset, fit.corner, y0,
                                                accH, a, s, cz, extra, forward);
  if (entry.point == fit.tangentPoint) {
    fit.tangentPoint = W0;
    VerticalPair(W0, a, forward, fit.entryA, fit.entryB);
    return lengths;
  }
  if (y0 == 0.0) {
    fit.entryA = fit.entryB = entry.point;
  } else {
    // The entry point lies y0 - offset past the vertical tangent V. With a = 10, y0 = 4 and offset
    // 0, k is -6: the centre is 6 beyond the entry point and V is 4 before it.
    const double k = y0 - fit.offset - a;
    const CVector3d dir(entry.direction, 0.0);
    const CVector3d X = entry.point - dir * k;
    fit.centre = {X.x, X.y, cz};
    const CVector3d V = fit.centre - dir * a;
    fit.entryA = forward ? entry.point : V;
    fit.entryB = forward ? V : entry.point;
  }
  lengths.pathLength = pathLength;
  lengths.extraLength = extra;
  return lengths;
}

// The tangent length is a * (length + rise) / plan length. With a = 10, plan length 4 and rise 3
// it is 20, which puts V 16 from the corner in plan, the limit FindTangentSegment has for that
// slope. A vertical segment leaves V on the corner.
CLeadPointPair FilletTangentPoints(CLinkPieceCursor& cursor, double a, bool fromStart) {
  const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
  const CVector3d d = E - S;
  const double hl = Length(XY(d));
  const CVector3d u = UnitOr1(-d);
  const double k = hl == 0.0 ? 0.0 : a * (Length(d) + d.z) / hl;
  const CVector3d corner = fromStart ? cursor.WalkStartPoint() : cursor.WalkEndPoint();
  const CVector3d V = corner + u * k;
  return fromStart ? CLeadPointPair{S, V} : CLeadPointPair{V, S};
}

void VerticalStub(CLinkPieceCursor& cursor, CVector3d& first, CVector3d& second, CVector3d& start, double h,
                  bool upperFirst) {
  start = cursor.WalkStartPoint();
  const CVector3d up(start.x, start.y, start.z + h);
  first = upperFirst ? up : start;
  second = upperFirst ? start : up;
}

// rest is the plan distance still to go to the vertical tangent, and start is the circle's point
// over the current segment's start, so the centre height stays the same while the circle's plane
// turns with the path. With unchecked set, the tests for the path reaching into the circle are
// skipped, except the one at segment ends.
double RunVerticalLeadArc(CLinkPieceCursor& cursor, double a, double r, CVector3d& top, CVector3d& base, int& laps,
                          bool endSide, bool unchecked) {
  const CVector3d W0 = cursor.WalkStartPoint();
  auto fail = [&] {
    base = W0;
    top = endSide ? W0 : CVector3d(W0.x, W0.y, W0.z + r);
    laps = 0;
    return 0.0;
  };
  CVector3d start = cursor.SegmentStart();
  double total = 0.0, accH = 0.0, accE = 0.0, rest = a;
  int i = 0;
  laps = 0;
  if (r == 0.0 || a == 0.0) return fail();
  CVector3d C = W0;
  bool haveCentre = false;
  for (bool firstPass = true;; firstPass = false) {
    if (!firstPass && !cursor.Advance()) {
      if (cursor.WalkStartPoint() == cursor.WalkEndPoint() && laps < kMaxLaps) {
        ++laps;
        cursor.Rewind();
      } else {
        return fail();
      }
    }
    const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
    const double L3 = cursor.SpaceLength();
    const double g = cursor.HorizontalLength();
    const double Ep = accE + g;
    if (Ep > a) break;
    const double hl = DistanceXY(S, E);
    if (hl == 0.0) return fail();
    const CVector2d u = (XY(S) - XY(E)) / hl;
    // With r = 10 and rest = 8 the centre is 2 behind start and 9.80 above it. A segment of plan
    // length 3 puts Q 1.14 above start, so a level path passes the test below.
    const double w = r - rest;
    C = {XY(start) + u * w, start.z + SafeSqrt(r * r - w * w)};
    haveCentre = true;
    const double restNext = rest - g;
    const double q = r - restNext;
    const CVector3d Q(E.x, E.y, C.z - SafeSqrt(r * r - q * q));
    if (Q.z < E.z) return fail();
    if (!unchecked) {
      // On a climbing segment Cp is the circle's point whose tangent is parallel to the path, so
      // it is where the circle reaches deepest. Seen from S it must not lie at a lower slope than
      // the segment.
      const double m = g * r / L3;
      const double n = SafeSqrt(r * r - m * m);
      const CVector3d Cp = C - CVector3d(u * n, m);
      const double dxy = DistanceXY(E, S);
      const double sp = dxy == 0.0 ? 0.0 : (E - S).z / dxy;
      const double cxy = DistanceXY(Cp, S);
      const double sc = cxy == 0.0 ? 0.0 : (Cp - S).z / cxy;
      if (cxy >= 1e-10 && sc < sp) return fail();
    }
    accE = Ep;
    total += L3;
    start = Q;
    accH += g;
    rest = restNext;
    ++i;
  }
  const CVector3d S = cursor.SegmentStart(), E = cursor.SegmentEnd();
  const double g = cursor.HorizontalLength();
  const double o = accE + g - a;
  if (cursor.IsArc()) {
    CArc2d arc(XY(cursor.ArcCentre()), cursor.ArcRadius(), cursor.ArcClockwise(cursor.Current()));
    const double L = g;
    CVector2d xy;
    if (!endSide) {
      arc.start = XY(S);
      arc.end = XY(E);
      arc.Update();
      xy = arc.PointAtFraction(L == 0.0 ? 0.0 : (L - o) / L);
    } else {
      arc.clockwise = !arc.clockwise;
      arc.start = XY(E);
      arc.end = XY(S);
      arc.Update();
      xy = arc.PointAtFraction(L == 0.0 ? 0.0 : o / L);
    }
    base = {xy, cursor.Current()->Position().z};
    CArc2d part(XY(cursor.ArcCentre()), cursor.ArcRadius(), cursor.ArcClockwise(cursor.Current()));
    part.start = XY(S);
    part.end = xy;
    part.Update();
    total += part.Length();
    accH += part.Length();
    if (i == 0 && !haveCentre) {
      // The run ends inside a first segment that is an arc: the circle's centre lies r - a along the walk's
      // first direction from the walk start.
      const double hl = DistanceXY(S, E);
      const CVector2d u = hl == 0.0 ? CVector2d() : (XY(S) - XY(E)) / hl;
      C = {XY(W0) + u * (r - a), W0.z + SafeSqrt(r * r - (r - a) * (r - a))};
      haveCentre = true;
    }
  } else {
    const double f = g == 0.0 ? 0.0 : o / g;
    base = S == E ? E : E * (1.0 - f) + S * f;
    total += Distance(base, S);
    accH += DistanceXY(base, S);
    if (i == 0) {
      const double hl = DistanceXY(S, E);
      if (!unchecked && hl == 0.0) return fail();
      const CVector2d u = hl == 0.0 ? CVector2d() : (XY(S) - XY(E)) / hl;
      const double w = r - a;
      C = {XY(start) + u * w, start.z + SafeSqrt(r * r - w * w)};
      haveCentre = true;
      if (!unchecked && CSegment3d(S, E).Closest(C).distanceSquared < r * r) return fail();
    }
  }
  top = {base.x, base.y, W0.z + SafeSqrt(r * r - (a - r) * (a - r))};
  if (!unchecked) {
    CVector3d p;
    // Past r the run has gone under the centre, so the circle's lowest point is tested; before
    // that, the lower of the walk start and top.
    if (accH > r) {
      p = {C.x, C.y, C.z - r};
    } else {
      p = W0.z >= top.z ? top : W0;
    }
    const CClosestParam closest = CSegment3d(S, E).Closest(p);
    const CVector3d onPath = S + (E - S) * closest.t;
    if (p.z - onPath.z < 0.0) {
      CVector3d first, second, ignored;
      VerticalStub(cursor, first, second, ignored, r, false);
      base = W0;
      top = endSide ? W0 : CVector3d(W0.x, W0.y, W0.z + r);
      laps = 0;
      return 0.0;
    }
  }
  return total;
}
