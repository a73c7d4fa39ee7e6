/*
 * Works out which stretches of a query arc or segment lie within a distance `a` of a path element,
 * itself a segment or an arc, whose start may be cut off flat. Three of the clippers build the
 * region's boundary as a closed clockwise ring, record where the query's circle or line enters and
 * leaves it, sort those crossings and pair them into intervals between 0 and 1. Without a
 * crossing, a distance test, plus a side test at a flat cap, decides between the whole query and
 * nothing. A segment against a segment's sweep needs no boundary: the strip or cylinder gives two
 * limits, and the end circles or spheres correct them. The circle and tangent functions serve arc
 * and hull code on their own.
 */
#include "Geometry/Polylines/SweptRegionClipping.h"

#include <algorithm>
#include <cmath>

namespace {

double Square(const CVector2d& v) { return v.Dot(v); }
// Rounding can push the radicand of a touching case just below zero; that then counts as a touch
// instead of giving NaN.
double RootOrZero(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }
// A point exactly on the circle counts as outside.
bool StrictlyInside(const CArc2d& disc, const CVector2d& p) { return Square(p - disc.centre) < disc.radius * disc.radius; }
bool InRange(const CInterval& r, double x) { return r.Contains(x); }

// Of two crossings at chord parameters k1 and k2, where the ends of an arc lie on opposite sides and so only
// one counts: the one in the arc's range when just one is, else the one nearer the middle of the range.
void TakeOneCrossing(const CInterval& range, double k1, double k2, bool& take1, bool& take2) {
  const bool in1 = InRange(range, k1), in2 = InRange(range, k2);
  if (in1 != in2) {
    take1 = in1;
    take2 = in2;
  } else {
    // Both or neither are in range. With a range of -0.5 to 0.5 and crossings at -0.6 and 0.9, the
    // middle is 0 and the first is taken. A tie goes to the second, so exactly one is taken in
    // either branch.
    const double middle = (range.lo + range.hi) / 2.0;
    take1 = std::fabs(k1 - middle) < std::fabs(k2 - middle);
    take2 = !take1;
  }
}

// One piece of a swept region's boundary, walked clockwise around the region.
struct CBoundaryPiece {
  // Selects which of `segment` and `arc` holds the piece; the other keeps its default value.
  bool isArc = false;
  CSegment2d segment;
  CArc2d arc;
  // Names the piece in the crossing records of a segment query, which adds the crossing's
  // direction in the lowest bit. Arc queries do not read it.
  int tag = 0;
};

CBoundaryPiece SegmentPiece(const CVector2d& a, const CVector2d& b, int tag = 0) {
  CBoundaryPiece p;
  p.segment = CSegment2d(a, b);
  p.tag = tag;
  return p;
}

CBoundaryPiece ArcPiece(const CVector2d& start, const CVector2d& centre, const CVector2d& end, bool clockwise,
                        int tag = 0) {
  CBoundaryPiece p;
  p.isArc = true;
  p.arc = CArc2d(start, centre, end, clockwise);
  p.tag = tag;
  return p;
}

// The ring runs forward along the left side, round p1, back along the right side and round or
// straight across p0. For a segment from (0,0) to (10,0) with a = 2 it goes (0,2), (10,2), (12,0),
// (10,-2), (0,-2), then through (-2,0) or directly back to (0,2). The region is therefore on the
// right of each piece, which the entering and leaving flags rely on. The segment must have a
// length, as its direction is normalised.
std::vector<CBoundaryPiece> SegmentSweepBoundary(const CSegment2d& s, double a, bool flatStart) {
  const CVector2d v = UnitVector2d(s.dir), l = PerpLeft(v) * a, f = v * a;
  std::vector<CBoundaryPiece> pieces;
  pieces.push_back(SegmentPiece(s.p0 + l, s.p1 + l));
  pieces.push_back(ArcPiece(s.p1 + l, s.p1, s.p1 + f, true));
  pieces.push_back(ArcPiece(s.p1 + f, s.p1, s.p1 - l, true));
  pieces.push_back(SegmentPiece(s.p1 - l, s.p0 - l));
  if (flatStart) {
    pieces.push_back(SegmentPiece(s.p0 - l, s.p0 + l));
  } else {
    pieces.push_back(ArcPiece(s.p0 - l, s.p0, s.p0 - f, true));
    pieces.push_back(ArcPiece(s.p0 - f, s.p0, s.p0 + l, true));
  }
  return pieces;
}

// The region swept along an arc: A is the end from which the arc runs clockwise to B.
struct CArcSweep {
  std::vector<CBoundaryPiece> pieces;
  CVector2d outerA;  // where the side values of a segment query start
  bool flatCap = false;
  CVector2d capNormal;  // away from the region
  // A point p lies beyond the flat cap when `capNormal.Dot(p)` exceeds this. Both cap fields mean
  // something only while `flatCap` is set.
  double capValue = 0.0;
  bool collapsed = false;
};

// Each piece starts where the one before it ends, beginning at outerA. The segment query carries
// side values from piece to piece, so this order must be kept.
CArcSweep ArcSweepBoundary(const CArc2d& other, double a, bool flatStart) {
  CArcSweep sweep;
  const CVector2d c = other.centre;
  // Swapping the ends of a counterclockwise arc lets the rest of the function treat both
  // directions as a clockwise run from A to B.
  const CVector2d pa = other.clockwise ? other.start : other.end;
  const CVector2d pb = other.clockwise ? other.end : other.start;
  const CVector2d ua = UnitVector2d(pa - c), ub = UnitVector2d(pb - c);
  const CVector2d outerA = pa + ua * a, outerB = pb + ub * a;
  CVector2d innerA = pa - ua * a, innerB = pb - ub * a;
  sweep.collapsed = a >= other.radius;
  if (sweep.collapsed) {
    // The inner arc shrinks to nothing: both caps meet at the apex on the centre's side of the chord.
    const CVector2d n = pb - pa;
    const CVector2d m = pa == pb ? pa : (pa + pb) / 2.0;
    // The apex is where the circles of radius a about both ends meet. For pa = (-3,0), pb = (3,0)
    // and a = 5, nn is 36, k is sqrt(16/36) = 2/3 and the apex is (0,-4), at distance 5 from both
    // ends. Coinciding ends give k = 0, which avoids the division.
    const double nn = Square(n);
    const double k = nn == 0.0 ? 0.0 : RootOrZero((a * a - nn / 4.0) / nn);
    innerA = innerB = m + CVector2d(n.y, -n.x) * k;
  }
  // The flat cap belongs to the arc's own start, which is B when the arc runs counterclockwise. A
  // collapsed sweep keeps both caps round even if `flatStart` is set.
  const bool flatAtB = flatStart && !sweep.collapsed && !other.clockwise;
  const bool flatAtA = flatStart && !sweep.collapsed && other.clockwise;
  sweep.outerA = outerA;
  auto& p = sweep.pieces;
  // The cap at `end` runs clockwise from `from` to `to`: flat across, or two quarter circles around `end`
  // meeting on the side `normal` points to.
  auto addCap = [&](bool flat, const CVector2d& from, const CVector2d& end, const CVector2d& to,
                    const CVector2d& normal, int flatTag, int firstTag, int secondTag) {
    if (flat) {
      p.push_back(SegmentPiece(from, to, flatTag));
      sweep.flatCap = true;
      sweep.capNormal = normal;
      sweep.capValue = normal.Dot(end);
    } else {
      const CVector2d side = end + normal * a;
      p.push_back(ArcPiece(from, end, side, true, firstTag));
      p.push_back(ArcPiece(side, end, to, true, secondTag));
    }
  };
  p.push_back(ArcPiece(outerA, c, outerB, true, SweepPiece::kOuterArc));
  addCap(flatAtB, outerB, pb, innerB, PerpRight(ub), SweepPiece::kFlatCapB, SweepPiece::kCapBFirst,
         SweepPiece::kCapBSecond);
  // The inner arc is walked counterclockwise, from B back to A, so that the region stays on the
  // right of the walk.
  if (!sweep.collapsed) p.push_back(ArcPiece(innerB, c, innerA, false, SweepPiece::kInnerArc));
  addCap(flatAtA, innerA, pa, outerA, PerpLeft(ua), SweepPiece::kFlatCapA, SweepPiece::kCapAFirst,
         SweepPiece::kCapASecond);
  return sweep;
}

void CrossBoundary(const CArc2d& query, CArcCrossingList& records, const std::vector<CBoundaryPiece>& pieces) {
  for (const auto& piece : pieces) {
    if (piece.isArc) CrossArc(query, records, piece.arc);
    else CrossSegment(query, records, piece.segment);
  }
}

// Proportional to the distance of p from a line through the origin along `s`, positive to the
// left. It has to be compared with the value of a point on `s`, not with zero.
double SideValue(const CSegment2d& s, const CVector2d& p) { return s.dir.x * p.y - s.dir.y * p.x; }

// Records where the boundary crosses the circle of `arc` at `point`, unless that lies at or beyond the chord's
// ends.
void RecordCrossing(const CArc2d& arc, CArcCrossingList& records, const CVector2d& point, bool leaving) {
  // The arc's whole circle is recorded here, not just the arc's own range; `InsideIntervals` does
  // the cutting.
  const double p = arc.ChordParameterOf(point);
  if (p > -1.0 && p < 1.0) records.push_back({p, static_cast<std::uint8_t>(leaving)});
}

}  // namespace

// d is the foot of the common chord as a fraction of the centre distance, s half that chord in the
// same unit. Two circles of radius 5 with centres 8 apart give d = 0.5 and s = 3/8, so the points
// lie 4 along and 3 to either side. p is the one to the left of the way from c1 to c2. Touching
// circles return the same point twice; concentric ones return false.
bool IntersectCircles(const CCircle2d& c1, const CCircle2d& c2, CVector2d& p, CVector2d& q) {
  const CVector2d u = c2.centre - c1.centre;
  const double uu = Square(u);
  if (uu == 0.0) return false;
  const double d = ((c1.radius * c1.radius - c2.radius * c2.radius) / uu + 1.0) / 2.0;
  const double s2 = c1.radius * c1.radius / uu - d * d;
  if (s2 < 0.0) return false;
  const double s = std::sqrt(s2);
  const CVector2d f = c1.centre + u * d;
  p = f + PerpLeft(u) * s;
  q = f - PerpLeft(u) * s;
  return true;
}

// Whole circles are intersected, so a fraction can belong to a point off the arc. The smaller one
// comes first, and a pair of -1 stands for no crossing.
std::pair<double, double> CircleCrossingFractions(const CArc2d& arc, const CVector2d& centre, double r) {
  CVector2d p, q;
  if (!IntersectCircles({arc.centre, arc.radius}, {centre, r}, p, q)) return {-1.0, -1.0};
  const double fp = arc.FractionOf(p), fq = arc.FractionOf(q);
  return {std::min(fp, fq), std::max(fp, fq)};
}

bool CommonTangentPoints(const CCircle2d& c1, bool side1, const CCircle2d& c2, bool side2, bool touching,
                         CVector2d& p1, CVector2d& p2) {
  if (c1.radius == 0.0 && c2.radius == 0.0) {
    p1 = c1.centre;
    p2 = c2.centre;
    return true;
  }
  const CVector2d u = c2.centre - c1.centre;
  const double l = std::sqrt(Square(u));
  if (l == 0.0) return false;
  // A negative second radius turns the outer tangent into the inner one, which passes between the
  // circles.
  const double rho = side1 != side2 ? -c2.radius : c2.radius;
  // t is the cosine of the angle between the centre line and the tangent's unit normal n. With
  // radii 7 and 1 and centres at (0,0) and (10,0), t is 0.6; for two false sides n is (0.6,-0.8),
  // and the tangent points are (4.2,-5.6) and (10.6,-0.8).
  double t = (c1.radius - rho) / l;
  // Circles known to touch have their normal along the centre line, so t is snapped to it and both
  // points coincide. Otherwise a cosine beyond 1 means that no such tangent exists.
  if (touching) t = t > 0.0 ? 1.0 : -1.0;
  else if (t < -1.0 || t > 1.0) return false;
  double w = RootOrZero(1.0 - t * t) / l;
  if (side1) w = -w;
  const CVector2d n = u * (t / l) + CVector2d(u.y, -u.x) * w;
  p1 = c1.centre + n * c1.radius;
  p2 = touching ? p1 : c2.centre + n * rho;
  return true;
}

// Records where a boundary segment crosses the query's circle. The region is on the segment's
// right, so where the segment enters the circle a clockwise query leaves the region, and a
// counterclockwise one enters it. Where the segment comes out again the flag is the opposite.
void CrossSegment(const CArc2d& arc, CArcCrossingList& records, const CSegment2d& segment) {
  const auto [tc, h] = segment.CircleParameters(arc.centre, arc.radius);
  const bool in0 = StrictlyInside(arc, segment.p0), in1 = StrictlyInside(arc, segment.p1);
  if (h <= 0.0 && ((!in0 && !in1) || segment.IsDegenerate())) return;
  // With both ends outside and the point nearest the centre off the segment, only the segment's
  // extension can meet the circle.
  if (!in0 && !in1 && (tc < 0.0 || tc > 1.0)) return;
  const double half = RootOrZero(h);
  auto record = [&](double t, bool leaving) { RecordCrossing(arc, records, segment.p0 + segment.dir * t, leaving); };
  // An end inside the circle has no crossing on its side. For an end outside, the clamp to 0 or 1
  // holds a crossing that rounding moved past the end on the segment.
  if (!in0) record(std::max(tc - half, 0.0), arc.clockwise);
  if (!in1) record(std::min(tc + half, 1.0), !arc.clockwise);
}

void CrossArc(const CArc2d& arc, CArcCrossingList& records, const CArc2d& other) {
  // Concentric circles yield no crossing, even when they coincide, and the division by qq below
  // needs distinct centres.
  if (arc.centre == other.centre) return;
  const CVector2d q = other.centre - arc.centre;
  const double qq = Square(q), r = arc.radius, big = other.radius;
  const double d = ((r * r - big * big) / qq + 1.0) / 2.0;
  const double e = r * r / qq - d * d;
  const bool startIn = StrictlyInside(arc, other.start), endIn = StrictlyInside(arc, other.end);
  const bool sameSide = startIn == endIn;
  // When the ends lie on different sides there must be a crossing, so a radicand that rounded to
  // zero or less does not end the search then.
  if (e <= 0.0 && sameSide) return;
  const CVector2d f = arc.centre + q * d;
  // The direction is chosen so that `other` enters the query's circle at point1 and leaves it at
  // point2. The flags recorded at the end depend on this.
  const CVector2d perp = other.clockwise ? PerpLeft(q) : PerpRight(q);
  CVector2d point1 = f - perp * RootOrZero(e), point2 = f + perp * RootOrZero(e);
  double k1 = other.ChordParameterOf(point1), k2 = other.ChordParameterOf(point2);
  const CInterval& range = other.chordRange;
  bool take1 = true, take2 = true;
  if (sameSide) {
    // The other arc dips into (or out of) this circle and back: both crossings or none.
    const CVector2d g = other.centre + UnitVector2d(f - other.centre) * big;
    // g is the point of the other circle midway between the crossings. If it is on the arc and on
    // the opposite side from the ends, both crossings must exist, so one that falls just outside
    // the range is moved to the arc's start or end. The sign test keeps a crossing from being
    // moved to the wrong end.
    if (InRange(range, other.ChordParameterOf(g)) && StrictlyInside(arc, g) != startIn) {
      if (!InRange(range, k1) && (k1 < 0.0) == (range.lo < 0.0)) {
        k1 = range.lo;
        point1 = other.start;
      }
      if (!InRange(range, k2) && (k2 < 0.0) == (range.hi < 0.0)) {
        k2 = range.hi;
        point2 = other.end;
      }
    }
    if (!InRange(range, k1) || !InRange(range, k2)) return;
  } else {
    TakeOneCrossing(range, k1, k2, take1, take2);
  }
  if (take1) RecordCrossing(arc, records, point1, arc.clockwise);
  if (take2) RecordCrossing(arc, records, point2, !arc.clockwise);
}

// Needs records that alternate between entering and leaving once sorted. The results are fractions
// of the arc's chord range: for a range of -0.5 to 0.5, entering at 0 and leaving at 0.25 gives
// 0.5 to 0.75.
void InsideIntervals(const CArc2d& arc, CIntervalList& intervals, CArcCrossingList& records) {
  std::sort(records.begin(), records.end());
  const int count = static_cast<int>(records.size());
  if (count == 0) return;
  const double e = arc.chordRange.lo, f = arc.chordRange.hi;
  // A range of zero width would divide by zero below.
  const double g = f - e == 0.0 ? 1.0 : f - e;
  // If the first crossing leaves, the query began inside, and the walk starts at a missing entry
  // placed at -1. An entry without a later exit likewise runs to 1. Crossings outside the arc's
  // range still take part, since they fix which stretches are inside.
  for (int i = records[0].leaving ? -1 : 0; i < count; i += 2) {
    const double lo = i == -1 ? -1.0 : records[static_cast<std::size_t>(i)].chordParameter;
    const double hi = i + 1 == count ? 1.0 : records[static_cast<std::size_t>(i + 1)].chordParameter;
    if (hi > e && lo < f) intervals.push_back({lo > e ? (lo - e) / g : 0.0, hi >= f ? 1.0 : (hi - e) / g});
  }
}

void ClipToSegmentSweep(const CArc2d& arc, CIntervalList& intervals, const CSegment2d& segment, double a,
                        bool flatStart) {
  if (segment.IsDegenerate()) return;
  CArcCrossingList records{HeapAllocator<CArcCrossing>(GetThreadHeap())};
  CrossBoundary(arc, records, SegmentSweepBoundary(segment, a, flatStart));
  if (!records.empty()) {
    InsideIntervals(arc, intervals, records);
    return;
  }
  // No crossing: the arc lies wholly inside or wholly outside.
  const double a2 = a * a;
  // The comparison is strict, so an arc with an end at exactly distance a is taken as outside. The
  // negated form also rejects NaN distances.
  if (!(segment.Closest(arc.start).distanceSquared < a2 && segment.Closest(arc.end).distanceSquared < a2)) return;
  // Points behind a flat start can still be within a of p0, so their position along the segment
  // decides. If the arc starts on the cut line its end decides; if both ends are on it, a centre
  // ahead of the line puts the arc behind it.
  if (flatStart) {
    const CVector2d& w = segment.dir;
    const double s = w.Dot(arc.start), p0 = w.Dot(segment.p0), en = w.Dot(arc.end), c = w.Dot(arc.centre);
    if (s < p0 || (s == p0 && (en < p0 || (en == p0 && c > p0)))) return;
  }
  intervals.push_back({0.0, 1.0});
}

void ClipToArcSweep(const CArc2d& arc, CIntervalList& intervals, const CArc2d& other, double a, bool flatStart) {
  const CArcSweep sweep = ArcSweepBoundary(other, a, flatStart);
  CArcCrossingList records{HeapAllocator<CArcCrossing>(GetThreadHeap())};
  CrossBoundary(arc, records, sweep.pieces);
  if (!records.empty()) {
    InsideIntervals(arc, intervals, records);
    return;
  }
  const double a2 = a * a;
  if (!(other.Closest(arc.start).distanceSquared < a2 && other.Closest(arc.end).distanceSquared < a2)) return;
  if (sweep.flatCap) {
    const CVector2d& n = sweep.capNormal;
    const double c = sweep.capValue, s = n.Dot(arc.start), en = n.Dot(arc.end), m = n.Dot(arc.centre);
    // The signs are reversed from the segment case because the cap normal points out of the
    // region.
    if (s > c || (s == c && (en > c || (en == c && m < c)))) return;
  }
  intervals.push_back({0.0, 1.0});
}

void CrossArcRecords(const CSegment2d& query, CSegmentCrossingList& records, const CArc2d& arc, int tag, double level,
                     double& prevSide, double& side) {
  // Both side values move on before the early return; otherwise the next piece would start from a
  // stale value.
  prevSide = side;
  side = SideValue(query, arc.end);
  const auto [tc, h] = query.CircleParameters(arc.centre, arc.radius);
  const double half = RootOrZero(h);
  double t1 = tc - half, t2 = tc + half;
  const double k1 = arc.ChordParameterOf(query.p0 + query.dir * t1);
  const double k2 = arc.ChordParameterOf(query.p0 + query.dir * t2);
  // A point on the query's line counts as lying on the lower side, as in `CrossSegmentRecord`, so
  // neighbouring pieces agree about a corner on the line.
  const bool endsApart = (SideValue(query, arc.start) <= level) != (SideValue(query, arc.end) <= level);
  const bool sharesP0 = query.p0 == arc.start || query.p0 == arc.end;
  const bool sharesEnd = sharesP0 || query.p1 == arc.start || query.p1 == arc.end;
  if (!(h > 0.0) && !endsApart && !sharesEnd) return;
  const CInterval& range = arc.chordRange;
  bool take1 = false, take2 = false;
  // A shared end point is a known crossing, so the nearer computed parameter is replaced by
  // exactly 0 or 1 and taken without a range test. The other crossing still has to lie on the arc.
  if (sharesEnd) {
    const double shared = sharesP0 ? 0.0 : 1.0;
    if (t1 == t2) {
      t1 = shared;
      take1 = true;
    } else if (std::fabs(t1 - shared) < std::fabs(t2 - shared)) {
      t1 = shared;
      take1 = true;
      take2 = InRange(range, k2) && t2 != t1;
    } else {
      t2 = shared;
      take2 = true;
      take1 = InRange(range, k1) && t1 != t2;
    }
  } else if (!endsApart) {
    const bool in1 = InRange(range, k1), in2 = InRange(range, k2);
    if (in1 && in2) {
      take1 = take2 = true;
    } else if (in1 != in2) {
      // Ends on one side of the line allow two crossings or none. When only one tests as in range,
      // the point halfway between them in chord parameter decides for both.
      const double mid = (k1 + k2) / 2.0;
      take1 = take2 = InRange(range, mid) && std::fabs(k1) != 1.0 && std::fabs(k2) != 1.0;
    }
  } else {
    TakeOneCrossing(range, k1, k2, take1, take2);
  }
  // The lowest bit is 0 where the query enters the region and 1 where it leaves. The line enters
  // the circle at t1; inside a clockwise piece lies the region, but inside the counterclockwise
  // inner arc lies the hole, so the bits swap.
  const int bit1 = arc.clockwise ? 0 : 1;
  if (take1) records.push_back({t1, tag + bit1});
  if (take2) records.push_back({t2, tag + (1 - bit1)});
}

void CrossSegmentRecord(const CSegment2d& query, CSegmentCrossingList& records, const CSegment2d& segment, int tag,
                        double level, double& prevSide, double& side) {
  prevSide = side;
  side = SideValue(query, segment.p1);
  const double before = prevSide, after = side;
  if ((before > level) == (after > level)) return;
  // The side value changes linearly along the piece: 3 before, -1 after and a level of 1 give f =
  // 2/4, the piece's middle. The values cannot be equal here, as they lie on different sides of
  // the level.
  const double f = (before - level) / (before - after);
  records.push_back({query.ProjectParameter(segment.PointAt(f)), tag + (before > level ? 1 : 0)});
}

void ClipToArcSweep(const CSegment2d& segment, CIntervalList& intervals, const CArc2d& arc, double a, bool flatStart) {
  const CArcSweep sweep = ArcSweepBoundary(arc, a, flatStart);
  CSegmentCrossingList records{HeapAllocator<CValueIndexPair>(GetThreadHeap())};
  const double level = SideValue(segment, segment.p0);
  // The first piece starts at outerA, so its side value seeds the chain that each piece then
  // passes on.
  double prevSide = 0.0, side = SideValue(segment, sweep.outerA);
  for (const auto& piece : sweep.pieces) {
    if (piece.isArc) CrossArcRecords(segment, records, piece.arc, piece.tag, level, prevSide, side);
    else CrossSegmentRecord(segment, records, piece.segment, piece.tag, level, prevSide, side);
  }
  const double a2 = a * a;
  if (records.empty()) {
    if (!(arc.Closest(segment.p0).distanceSquared < a2)) return;
    if (sweep.flatCap) {
      const CVector2d& n = sweep.capNormal;
      const bool startBeyond = n.Dot(segment.p0) >= sweep.capValue;
      const bool endBeyond = n.Dot(segment.p1) >= sweep.capValue;
      const bool endClose = arc.Closest(segment.p1).distanceSquared < a2;
      // A start on or beyond the flat cap rules the query out only if its end is also beyond the
      // cap or too far from the arc.
      if (startBeyond && (!endClose || endBeyond)) return;
    }
    intervals.push_back({0.0, 1.0});
    return;
  }
  std::sort(records.begin(), records.end());
  // A crossing through a corner comes once from each piece meeting there; keep one of the two.
  auto tagOf = [](const CValueIndexPair& r) { return r.index & ~1; };
  auto sideOf = [](const CValueIndexPair& r) { return r.index & 1; };
  for (std::size_t i = 1; i < records.size();) {
    const int t0 = tagOf(records[i - 1]), t1 = tagOf(records[i]);
    // Differing tags with a bit in common are treated as adjoining pieces.
    if ((t0 & t1) != 0 && t0 != t1) {
      const int together = t0 | t1;
      int removeWhen = 1;
      // For these two tag unions, if the record before the pair is an entry, a pair that begins
      // with another entry is removed, rather than one that begins with an exit.
      if ((together == 0xE00 || together == 0x1C00) && i >= 2 && sideOf(records[i - 2]) == 0) removeWhen = 0;
      if (sideOf(records[i - 1]) == removeWhen) {
        // Both records of the pair go, and the scan starts over because the removal makes new
        // neighbours.
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i - 1), records.begin() + static_cast<std::ptrdiff_t>(i + 1));
        i = 1;
        continue;
      }
    }
    ++i;
  }
  if (sweep.collapsed && records.size() == 4) {
    const int t1 = tagOf(records[1]), t2 = tagOf(records[2]);
    const bool apexPair = (t1 == SweepPiece::kCapBSecond && t2 == SweepPiece::kCapAFirst) ||
                          (t1 == SweepPiece::kCapAFirst && t2 == SweepPiece::kCapBSecond);
    // The caps of a collapsed sweep overlap near the apex. Directions 0, 0, 1, 1 become 0, 1,
    // leaving one unbroken stretch from the first crossing to the last.
    if (apexPair && sideOf(records[1]) == 0) records.erase(records.begin() + 1, records.begin() + 3);
  }
  const int count = static_cast<int>(records.size());
  if (count == 0) return;
  // Pairs up crossings as `InsideIntervals` does, but cuts them to the segment's 0 to 1. A pair at
  // -0.5 and -0.2 becomes 0 and -0.2 and is dropped.
  for (int i = sideOf(records[0]) == 1 ? -1 : 0; i < count; i += 2) {
    const double lo = i == -1 ? 0.0 : std::max(records[static_cast<std::size_t>(i)].value, 0.0);
    const double hi = i + 1 == count ? 1.0 : std::min(records[static_cast<std::size_t>(i + 1)].value, 1.0);
    if (hi > lo) intervals.push_back({lo, hi});
  }
}

namespace {

// Where the line of A enters and leaves the circle about an end of a 2D sweep. A line that only touches the
// circle crosses it at one parameter: the plan-view region keeps that point.
bool CrossingOfEndCircle(const CSegment2d& A, const CVector2d& centre, double a, double& in, double& out) {
  const auto [tc, hh] = A.CircleParameters(centre, a);
  if (hh < 0.0) return false;
  in = tc - std::sqrt(hh);
  out = tc + std::sqrt(hh);
  return true;
}

// Where the line of A enters and leaves the sphere about an end of a 3D sweep. A line that only touches the
// sphere does not cross it: the capsule holds no length of it there.
bool CrossingOfEndSphere(const CSegment3d& A, const CVector3d& centre, double a, double& in, double& out) {
  const auto [tc, hh] = A.SphereParameters(centre, a);
  if (!(hh > 0.0)) return false;
  in = tc - std::sqrt(hh);
  out = tc + std::sqrt(hh);
  return true;
}

}  // namespace

// Finds the query's limits in the endless strip around the sweep's line, then replaces a limit
// that projects beyond an end of the sweep by the crossing there. `interval` is meaningful only
// when the result is true.
bool IntervalInSegmentSweep(const CSegment2d& query, CInterval& interval, const CSegment2d& sweep, double a,
                            bool flatStart) {
  const CSegment2d& A = query;
  const CSegment2d& S = sweep;
  const double c = S.dir.x * A.dir.y - S.dir.y * A.dir.x;
  const CVector2d gap = S.p0 - A.p0;
  const double h = S.dir.x * gap.y - S.dir.y * gap.x;
  const double width = a * std::sqrt(S.lengthSquared);
  double v, u;
  if (c != 0.0) {
    // For a sweep from (0,0) to (10,0) with a = 2 and a query from (5,-4) to (5,4), c is 80, h is
    // 40 and width is 20, so the limits are 0.25 and 0.75, at heights -2 and 2. A negative c
    // yields them in reverse order, hence the swap.
    v = (h - width) / c;
    u = (h + width) / c;
    if (v > u) std::swap(v, u);
    if (u < 0.0 || v > 1.0) return false;
  } else {
    if (a * a * S.lengthSquared < h * h) return false;
    // A parallel query has no strip limits, so parameters on either side of 0 to 1 stand in until
    // an end or the final clamp replaces them.
    v = -1.0;
    u = 2.0;
  }
  // A sweep without length has no direction to project on. These values send both limits to the
  // circle about its start, or reject the query when the start is flat.
  const double gv = S.IsDegenerate() ? -1.0 : S.ProjectParameter(A.p0 + A.dir * v);
  const double gu = S.IsDegenerate() ? -2.0 : S.ProjectParameter(A.p0 + A.dir * u);
  if (flatStart && gv <= 0.0 && gu <= 0.0) return false;
  double startIn = 0.0, startOut = 0.0, endIn = 0.0, endOut = 0.0;
  if (gv <= 0.0 || gu <= 0.0) {
    if (flatStart) {
      const double w = S.dir.Dot(A.dir);
      if (w == 0.0) return false;
      startIn = startOut = S.dir.Dot(S.p0 - A.p0) / w;
    } else {
      if (!CrossingOfEndCircle(A, S.p0, a, startIn, startOut)) return false;
    }
  }
  if (gv >= 1.0 || gu >= 1.0) {
    if (!CrossingOfEndCircle(A, S.p1, a, endIn, endOut)) return false;
  }
  if (gv <= 0.0) v = startIn;
  else if (gv >= 1.0) v = endIn;
  if (gu <= 0.0) u = startOut;
  else if (gu >= 1.0) u = endOut;
  if (v > 1.0 || u < 0.0) return false;
  v = std::max(v, 0.0);
  u = std::min(u, 1.0);
  interval = {v, u};
  // Contact at nothing but the query's end point is refused, while contact at its start point, {0,
  // 0}, is accepted.
  return !(v == 1.0 && u == 1.0);
}

bool IntervalInSegmentSweep(const CSegment3d& query, CInterval& interval, const CSegment3d& sweep, double a,
                            bool flatStart) {
  const CSegment3d& A = query;
  const CSegment3d& S = sweep;
  // Removes the part along the sweep's axis, which reduces the cylinder to a circle problem in the
  // plane across it.
  auto across = [&](const CVector3d& x) {
    return S.IsDegenerate() ? x : x - S.dir * (x.Dot(S.dir) / S.lengthSquared);
  };
  const CVector3d d = across(A.dir), p = across(A.p0 - S.p0);
  const double b = d.Dot(d);
  double v, u, gv, gu;
  if (b != 0.0) {
    const double half = p.Dot(d), disc = half * half - b * (p.Dot(p) - a * a);
    // A line that only touches the cylinder is rejected here, and so is a NaN.
    if (!(disc > 0.0)) return false;
    const double root = std::sqrt(disc);
    v = (-half - root) / b;
    u = (-half + root) / b;
    if ((v < 0.0 && u < 0.0) || (v > 1.0 && u > 1.0)) return false;
    gv = S.ProjectParameter(A.p0 + A.dir * v);
    gu = S.ProjectParameter(A.p0 + A.dir * u);
    if (S.IsDegenerate()) {
      gv = -1.0;
      gu = -2.0;
    }
  } else {
    if (p.Dot(p) > a * a) return false;
    // Parallel to the axis: the end spheres (or the flat start) decide.
    v = -1.0;
    u = 2.0;
    const bool sameWay = A.dir.Dot(S.dir) >= 0.0;
    gv = sameWay ? -1.0 : 2.0;
    gu = sameWay ? 2.0 : -1.0;
  }
  if (flatStart && gv <= 0.0 && gu <= 0.0) return false;
  double startIn = 0.0, startOut = 0.0, endIn = 0.0, endOut = 0.0;
  if (gv <= 0.0 || gu <= 0.0) {
    if (flatStart) {
      const double w = S.dir.Dot(A.dir);
      if (w == 0.0) return false;
      // The parameter at which the query passes through the plane across the axis at the sweep's
      // start.
      startIn = startOut = -S.dir.Dot(A.p0 - S.p0) / w;
    } else {
      if (!CrossingOfEndSphere(A, S.p0, a, startIn, startOut)) return false;
    }
  }
  if (gv >= 1.0 || gu >= 1.0) {
    if (!CrossingOfEndSphere(A, S.p1, a, endIn, endOut)) return false;
  }
  if (gv <= 0.0) v = startIn;
  else if (gv >= 1.0) v = endIn;
  if (gu <= 0.0) u = startOut;
  else if (gu >= 1.0) u = endOut;
  // Unlike the 2D overload, this accepts an interval reduced to the query's end point, {1, 1}.
  if (!(v <= 1.0 && u >= 0.0)) return false;
  interval = {std::max(v, 0.0), std::min(u, 1.0)};
  return true;
}
