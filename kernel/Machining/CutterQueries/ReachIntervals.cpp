/*
 * Cuts a query segment or arc where it can enter or leave the region around an element, and finds
 * where the element crosses the query. The interval functions share one path: helpers gather
 * candidate parameters into a list of breaks, KeepInsidePieces clamps and sorts them, and a
 * membership test such as IsNearSegment decides each piece by its midpoint. A surplus break is
 * therefore harmless, while a missing one lets one midpoint speak for both sides of a boundary.
 * Arc queries are cut by angular fraction and reported by chord fraction. The crossing functions
 * use no pieces; they solve for the points directly and filter them.
 */
#include "Machining/CutterQueries/ReachIntervals.h"

#include <algorithm>
#include <cmath>

namespace ReachDetail {

// The two roots lie symmetrically about tc and are not limited to [0, 1]. A tangent line gives the
// same value twice, which the crossing functions recognise by comparing the two roots.
void LineCircleParameters(std::vector<double>& out, const CSegment2d& query, const CVector2d& centre, double radius) {
  const auto [tc, h] = query.CircleParameters(centre, radius);
  if (h < 0.0 || query.IsDegenerate()) return;
  const double s = std::sqrt(h);
  out.push_back(tc - s);
  out.push_back(tc + s);
}

void LineLineParameter(std::vector<double>& out, const CSegment2d& query, const CVector2d& point,
                       const CVector2d& direction) {
  // Cross products eliminate the position along the other line. For a query from (0, 0) along (4,
  // 0) and a line through (1, 5) along (0, 1), the denominator is 4, w is (1, 5) and the parameter
  // is 1/4. Parallel lines give a zero denominator and no break.
  const double denominator = query.dir.x * direction.y - query.dir.y * direction.x;
  if (denominator == 0.0) return;
  const CVector2d w = point - query.p0;
  out.push_back((w.x * direction.y - w.y * direction.x) / denominator);
}

namespace {
// Fractions along the arc of the points where its circle meets a line through p along d.
void CircleLineFractions(std::vector<double>& out, const CArc2d& arc, const CVector2d& p, const CVector2d& d) {
  // The length of d does not matter, because the parameters are turned straight back into points.
  // A zero d gives a degenerate line and adds nothing.
  const CSegment2d line(p, p + d);
  const auto [tc, h] = line.CircleParameters(arc.centre, arc.radius);
  if (h < 0.0 || line.IsDegenerate()) return;
  const double s = std::sqrt(h);
  out.push_back(arc.FractionOf(line.PointAt(tc - s)));
  out.push_back(arc.FractionOf(line.PointAt(tc + s)));
}

// Fractions along the arc where its circle meets another circle.
void CircleCircleFractions(std::vector<double>& out, const CArc2d& arc, const CVector2d& centre, double radius) {
  // An inner boundary of radius minus distance shrinks to nothing once the distance reaches the
  // element's radius.
  if (!(radius > 0.0)) return;
  const CArc2d other(centre, radius, false);
  CVector2d a, b;
  if (!CircleCircleCrossings(a, b, arc, other)) return;
  out.push_back(arc.FractionOf(a));
  out.push_back(arc.FractionOf(b));
}

// The chord fractions of the pieces of `move` (by angular fraction) that are inside.
template <class Inside>
void ArcPieces(IntervalList& out, const CArc2d& move, std::vector<double>& breaks, Inside inside) {
  // The pieces are collected separately because they are still angular fractions, whereas out
  // holds chord fractions.
  std::vector<CInterval> pieces;
  KeepInsidePieces(breaks, [&](double f) { return inside(move.PointAtFraction(f)); }, pieces);
  // The arc's ends are the ends of its chord range exactly.
  auto chordFraction = [&](double f) { return f == 0.0 ? 0.0 : (f == 1.0 ? 1.0 : move.ChordFractionAtFraction(f)); };
  for (const CInterval& piece : pieces) {
    double lo = chordFraction(piece.lo), hi = chordFraction(piece.hi);
    // Chord fractions may run against the angular ones, so the bounds are put back in order.
    if (lo > hi) std::swap(lo, hi);
    out.push_back({std::clamp(lo, 0.0, 1.0), std::clamp(hi, 0.0, 1.0)});
  }
}
}  // namespace

}  // namespace ReachDetail

using namespace ReachDetail;

CArc2d ElementArc(bool clockwise, const CVector2d& start, const CVector2d& centre, const CVector2d& end) {
  CArc2d arc(centre, 0.0, clockwise);
  // The start alone fixes the radius; the end is stored as given, even if rounding puts it
  // slightly off that circle.
  arc.radius = std::sqrt((start - centre).Dot(start - centre));
  arc.start = start;
  arc.end = end;
  arc.chordRange = CInterval(kEmptyRangeLo, kEmptyRangeHi);
  arc.Update();
  return arc;
}

bool IsNearSegment(const CVector2d& p, const CSegment2d& element, double distance, bool continuesPrevious) {
  const double d2 = distance * distance;
  const CVector2d toEnd = p - element.p1;
  // The disc at the end counts in both modes, so it is tested first. Only the start cap depends on
  // continuesPrevious: for an element from (0, 0) to (10, 0) and distance 2, the point (-1, 0) is
  // near without the flag, but with it u is -0.1 and the point is refused.
  if (toEnd.Dot(toEnd) <= d2) return true;
  if (!continuesPrevious) return element.Closest(p).distanceSquared <= d2;
  if (element.IsDegenerate()) return false;
  const double u = element.ProjectParameter(p);
  if (u < 0.0 || u > 1.0) return false;
  const CVector2d foot = element.p0 + element.dir * u;
  return (p - foot).Dot(p - foot) <= d2;
}

bool IsNearArc(const CVector2d& p, const CArc2d& element, double distance, bool continuesPrevious) {
  const double d2 = distance * distance;
  const CVector2d toEnd = p - element.end;
  if (toEnd.Dot(toEnd) <= d2) return true;
  if (!continuesPrevious) return element.Closest(p).distanceSquared <= d2;
  // A fraction outside [0, 1] lies past an end of the arc. Between the ends, the distance to the
  // arc is the difference between the point's distance from the centre and the radius, on either
  // side of the curve.
  const double f = element.FractionOf(p);
  if (f < 0.0 || f > 1.0) return false;
  const CVector2d r = p - element.centre;
  const double off = std::sqrt(r.Dot(r)) - element.radius;
  return off * off <= d2;
}

namespace {
// The lines at the distance on both sides of an element and across its ends, and the circles at its ends.
template <class AddLine, class AddCircle>
void SegmentBoundaries(const CSegment2d& element, double distance, AddLine addLine, AddCircle addCircle) {
  addCircle(element.p0, distance);
  addCircle(element.p1, distance);
  // A degenerate element leaves just its circles, and returning here also avoids dividing by a
  // zero length.
  if (element.IsDegenerate()) return;
  const double length = std::sqrt(element.lengthSquared);
  const CVector2d normal = PerpLeft(element.dir) / length;
  addLine(element.p0 + normal * distance, element.dir);
  addLine(element.p0 - normal * distance, element.dir);
  // These lines across the ends matter when the start cap is dropped, since the region then stops
  // at a straight cut that no circle or side line marks.
  addLine(element.p0, normal);
  addLine(element.p1, normal);
}
}  // namespace

bool IntervalNearSegment(CInterval& out, const CSegment2d& query, const CSegment2d& element, double distance,
                         bool continuesPrevious) {
  std::vector<double> breaks;
  SegmentBoundaries(
      element, distance, [&](const CVector2d& p, const CVector2d& d) { LineLineParameter(breaks, query, p, d); },
      [&](const CVector2d& c, double r) { LineCircleParameters(breaks, query, c, r); });
  std::vector<CInterval> pieces;
  KeepInsidePieces(
      breaks, [&](double t) { return IsNearSegment(query.PointAt(t), element, distance, continuesPrevious); }, pieces);
  if (pieces.empty()) return false;
  // The result is a single interval, from the start of the first piece to the end of the last.
  out = {pieces.front().lo, pieces.back().hi};
  return !(out.lo == 1.0 && out.hi == 1.0);
}

bool SegmentCrossing(HitList& hits, const CSegment2d& query, const CSegment2d& element) {
  const CVector2d n = PerpLeft(query.dir);
  const double c = n.Dot(query.p0), s0 = n.Dot(element.p0), s1 = n.Dot(element.p1);
  // An end exactly on the line counts as below it, so a chain through that point is hit once: with
  // the line y = 0 directed along +x, (4, -1) to (4, 0) gives no hit and (4, 0) to (4, 2) gives
  // one. Differing sides also guarantee that s1 - s0 is not zero below.
  if ((s0 > c) == (s1 > c)) return false;
  const CVector2d x = element.p0 + element.dir * ((c - s0) / (s1 - s0));
  // The parameter belongs to the whole line and may fall outside [0, 1].
  hits.push_back({query.ProjectParameter(x), 0});
  return true;
}

void ArcCrossings(HitList& hits, const CSegment2d& query, const CArc2d& element) {
  if (query.IsDegenerate()) return;
  const CVector2d n = PerpLeft(query.dir);
  const double c = n.Dot(query.p0);
  const bool startAbove = n.Dot(element.start) > c, endAbove = n.Dot(element.end) > c;
  std::vector<double> roots;
  LineCircleParameters(roots, query, element.centre, element.radius);
  // Counts crossings strictly between the arc's ends. An arc whose ends lie on different sides
  // must cross an odd number of times, otherwise an even number; a mismatch means that a crossing
  // sits on an end, where the strict test left it out.
  int interior = 0;
  // Equal roots mean the line only touches the circle and does not change sides.
  if (roots.size() == 2 && roots[0] != roots[1]) {
    for (const double t : roots) {
      const double f = element.FractionOf(query.PointAt(t));
      if (f > 0.0 && f < 1.0) {
        hits.push_back({t, 0});
        ++interior;
      }
    }
  }
  // An end exactly on the line counts as below it, as a segment's end does.
  if ((interior % 2 == 1) != (startAbove != endAbove)) {
    const CVector2d& onLine = n.Dot(element.end) == c ? element.end : element.start;
    hits.push_back({query.ProjectParameter(onLine), 0});
  }
}

bool CapsuleInterval(CInterval& out, const CSegment3d& query, const CSegment3d& element, double radius,
                     bool continuesPrevious) {
  if (element.IsDegenerate()) return false;
  const CVector3d D = query.dir, e = element.dir, w0 = query.p0 - element.p0;
  const double L = element.lengthSquared;
  std::vector<double> breaks;
  // Half-b quadratic for the distance to the element's axis line, with the part along e removed.
  // For a query from (0, -5, 0) along (0, 10, 0), an element from (-5, 0, 0) to (5, 0, 0) and
  // radius 2, a = 100, b = -50 and c = 21, so the roots are 0.3 and 0.7, where y is -2 and 2. A
  // query parallel to the axis has a = 0 and no such crossing.
  const double a = D.Dot(D) - D.Dot(e) * D.Dot(e) / L;
  const double b = w0.Dot(D) - w0.Dot(e) * D.Dot(e) / L;
  const double c = w0.Dot(w0) - w0.Dot(e) * w0.Dot(e) / L - radius * radius;
  if (a > 0.0) {
    const double disc = b * b - a * c;
    if (disc >= 0.0) {
      const double s = std::sqrt(disc);
      breaks.push_back((-b - s) / a);
      breaks.push_back((-b + s) / a);
    }
  }
  // u(t) = (w0 + t D).e / L crosses 0 and 1.
  if (D.Dot(e) != 0.0) {
    breaks.push_back(-w0.Dot(e) / D.Dot(e));
    breaks.push_back((L - w0.Dot(e)) / D.Dot(e));
  }
  for (const CVector3d& centre : {element.p0, element.p1}) {
    const auto [tc, h] = query.SphereParameters(centre, radius);
    if (h >= 0.0 && !query.IsDegenerate()) {
      breaks.push_back(tc - std::sqrt(h));
      breaks.push_back(tc + std::sqrt(h));
    }
  }
  const double r2 = radius * radius;
  // The rule of IsNearSegment in space: the end sphere always counts, the start sphere only when
  // the piece does not continue the previous one.
  auto inside = [&](double t) {
    const CVector3d p = query.p0 + D * t;
    const CVector3d toEnd = p - element.p1;
    if (toEnd.Dot(toEnd) <= r2) return true;
    const double u = (p - element.p0).Dot(e) / L;
    if (u < 0.0) {
      if (continuesPrevious) return false;
      const CVector3d toStart = p - element.p0;
      return toStart.Dot(toStart) <= r2;
    }
    if (u > 1.0) return false;
    const CVector3d foot = element.p0 + e * u;
    return (p - foot).Dot(p - foot) <= r2;
  };
  std::vector<CInterval> pieces;
  KeepInsidePieces(breaks, inside, pieces);
  if (pieces.empty()) return false;
  out = {pieces.front().lo, pieces.back().hi};
  return true;
}

bool CircleCircleCrossings(CVector2d& first, CVector2d& second, const CArc2d& a, const CArc2d& b) {
  const CVector2d d = b.centre - a.centre;
  const double g2 = d.Dot(d);
  if (g2 == 0.0) return false;
  const double g = std::sqrt(g2);
  // The circles lie apart, or one lies inside the other.
  if (g > a.radius + b.radius || g < std::fabs(a.radius - b.radius)) return false;
  // Distance from a's centre to the common chord: radii 5 and 5 with centres 6 apart give 36 / 12
  // = 3 and a half chord of 4. The clamp to zero below keeps rounding at a touch from producing
  // the root of a negative number.
  const double along = (a.radius * a.radius - b.radius * b.radius + g2) / (2.0 * g);
  const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
  const CVector2d u = d / g, mid = a.centre + u * along;
  // The first crossing lies to the left of the direction from a to b, so exchanging the arcs
  // exchanges the results.
  first = mid + PerpLeft(u) * h;
  second = mid - PerpLeft(u) * h;
  return true;
}

void ArcIntervalsNearSegment(IntervalList& out, const CArc2d& move, const CSegment2d& element, double distance,
                             bool continuesPrevious) {
  std::vector<double> breaks;
  SegmentBoundaries(
      element, distance, [&](const CVector2d& p, const CVector2d& d) { CircleLineFractions(breaks, move, p, d); },
      [&](const CVector2d& c, double r) { CircleCircleFractions(breaks, move, c, r); });
  ArcPieces(out, move, breaks,
            [&](const CVector2d& p) { return IsNearSegment(p, element, distance, continuesPrevious); });
}

void ArcIntervalsNearArc(IntervalList& out, const CArc2d& move, const CArc2d& element, double distance,
                         bool continuesPrevious) {
  std::vector<double> breaks;
  CircleCircleFractions(breaks, move, element.centre, element.radius + distance);
  CircleCircleFractions(breaks, move, element.centre, element.radius - distance);
  CircleCircleFractions(breaks, move, element.start, distance);
  CircleCircleFractions(breaks, move, element.end, distance);
  // Radial lines through the arc's ends, where its fraction leaves [0, 1]. Each also meets the
  // circle of the move on the far side of the centre; that extra break splits a piece whose halves
  // are joined again.
  CircleLineFractions(breaks, move, element.centre, element.start - element.centre);
  CircleLineFractions(breaks, move, element.centre, element.end - element.centre);
  ArcPieces(out, move, breaks, [&](const CVector2d& p) { return IsNearArc(p, element, distance, continuesPrevious); });
}

void ArcSegmentCrossings(std::vector<double>& out, const CArc2d& move, const CSegment2d& element) {
  std::vector<double> roots;
  // The element takes the query's place here, so the roots run along the element and are checked
  // against its own [0, 1] before being converted to the move's chord parameter.
  LineCircleParameters(roots, element, move.centre, move.radius);
  if (roots.size() != 2 || roots[0] == roots[1]) return;
  for (const double s : roots) {
    if (s < 0.0 || s > 1.0) continue;
    const double c = move.ChordParameterOf(element.PointAt(s));
    if (c > -1.0 && c < 1.0) out.push_back(c);
  }
}

void ArcArcCrossings(std::vector<double>& out, const CArc2d& move, const CArc2d& element) {
  CVector2d a, b;
  // A touch is no crossing and is dropped, as for a segment.
  if (!CircleCircleCrossings(a, b, move, element) || a == b) return;
  for (const CVector2d& p : {a, b}) {
    const double f = element.FractionOf(p);
    // The element's ends are included, so a crossing at a joint can be reported by both
    // neighbours.
    if (f < 0.0 || f > 1.0) continue;
    const double c = move.ChordParameterOf(p);
    if (c > -1.0 && c < 1.0) out.push_back(c);
  }
}
