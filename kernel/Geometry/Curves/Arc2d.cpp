/*
 * Computes a directed circular arc from its ends, centre and direction, and measures positions on
 * it in two ways: by angle from the start, and by the sine of the angle from the arc's middle.
 * Update derives the vectors, the sine and cosine terms and the chord range that the other methods
 * read, so it has to run again after a change to the ends, centre, radius or direction. Sweep
 * turns the two terms into an angle, on which the angular methods and the segment count rest.
 */
#include "Geometry/Curves/Arc2d.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/DiamondAngles.h"

CArc2d::CArc2d(const CVector2d& start_, const CVector2d& centre_, const CVector2d& end_, bool clockwise_)
    : centre(centre_), clockwise(clockwise_), start(start_), end(end_) {
  const CVector2d r = start_ - centre_;
  radius = std::sqrt(r.Dot(r));
  Update();
}

CVector2d CArc2d::TurnedStart() const { return clockwise ? PerpRight(startVector) : PerpLeft(startVector); }

CVector2d CArc2d::ChordAxis() const { return clockwise ? PerpRight(midVector) : PerpLeft(midVector); }

void CArc2d::Update() {
  startVector = start - centre;
  endVector = end - centre;
  // For ends on the circle these are the squared radius times the cosine and sine of the sweep,
  // the sine counted in the arc's direction.
  cosTerm = startVector.Dot(endVector);
  sinTerm = endVector.Dot(TurnedStart());
  const CVector2d chord = end - start;
  const CVector2d across = clockwise ? CVector2d(-chord.y, chord.x) : CVector2d(chord.y, -chord.x);
  double chordLength = std::sqrt(chord.Dot(chord));
  // Coincident ends leave midVector zero and give a sweep of 0, not a full circle.
  if (chordLength == 0.0) chordLength = 1.0;
  midVector = across / chordLength * radius;
  // Must follow midVector, which ChordAxis reads. A quarter arc from (1, 0) to (0, 1) about the
  // origin gives about -0.707 to 0.707.
  chordRange = CInterval(ChordParameterOf(start), ChordParameterOf(end));
}

double CArc2d::Sweep() const {
  double sweep = std::atan2(sinTerm, cosTerm);
  if (sweep < 0.0) sweep += kTwoPi;
  // A tiny negative angle plus 2 pi can round to 2 pi itself, which must become 0.
  if (sweep >= kTwoPi) sweep -= kTwoPi;
  return sweep;
}

CVector2d CArc2d::PointAtFraction(double t) const {
  const double a = Sweep() * t;
  return centre + startVector * std::cos(a) + TurnedStart() * std::sin(a);
}

double CArc2d::FractionOf(const CVector2d& q) const {
  const CVector2d d = q - centre;
  double cross = startVector.x * d.y - startVector.y * d.x;
  if (clockwise) cross = -cross;
  const double phi = std::atan2(cross, startVector.Dot(d));
  const double sweep = Sweep();
  // phi and phi + 2 pi are the same direction, and the one nearer the sweep wins. On a quarter
  // arc, -45 degrees is 45 off and 315 is 225 off, so the fraction is -0.5.
  const double excess = phi < 0.0 ? -phi : (phi > sweep ? phi - sweep : 0.0);
  const double wrapped = phi + kTwoPi;
  const double wrappedExcess = wrapped > sweep ? wrapped - sweep : 0.0;
  const double angle = excess <= wrappedExcess ? phi : wrapped;
  if (sweep != 0.0) return angle / sweep;
  // With no sweep to divide by, 2 and -1 stand for beyond either end, so Closest measures to an
  // end point.
  if (angle > 0.0) return 2.0;
  return angle == 0.0 ? 0.5 : -1.0;
}

CClosestParam CArc2d::Closest(const CVector2d& q) const {
  const double f = FractionOf(q);
  if (f >= 0.0 && f <= 1.0) {
    const CVector2d d = q - centre;
    const double off = std::sqrt(d.Dot(d)) - radius;
    return {f, off * off};
  }
  const CVector2d toStart = q - start, toEnd = q - end;
  const double ds = toStart.Dot(toStart), de = toEnd.Dot(toEnd);
  return ds >= de ? CClosestParam{1.0, de} : CClosestParam{0.0, ds};
}

double CArc2d::ChordParameterOf(const CVector2d& q) const {
  const CVector2d d = q - centre;
  double divisor = radius * radius;
  if (divisor == 0.0) divisor = 1.0;
  // The axis has length radius, so for a point on the circle this is the sine of its angle from
  // the middle.
  const double p = d.Dot(ChordAxis()) / divisor;
  if (d.Dot(midVector) > 0.0) return p;
  // Behind the middle: beyond the ends of the chord range.
  if (p > 0.0) return std::max(p, 1.0);
  return std::min(p, -1.0);
}

CVector2d CArc2d::PointAtChordFraction(double t) const {
  // b is the sine and s the cosine of the angle from the middle; rounding may push b just past 1.
  const double b = chordRange.lo == chordRange.hi ? chordRange.lo : chordRange.lo * (1.0 - t) + chordRange.hi * t;
  const double across = 1.0 - b * b;
  const double s = across < 0.0 ? 0.0 : std::sqrt(across);
  return centre + ChordAxis() * b + midVector * s;
}

double CArc2d::ChordFractionAtFraction(double t) const {
  if (chordRange.lo == chordRange.hi) return 0.0;
  return (ChordParameterOf(PointAtFraction(t)) - chordRange.lo) / (chordRange.hi - chordRange.lo);
}

CRect2d CArc2d::Bounds() const {
  CRect2d r{std::min(start.x, end.x), std::max(start.x, end.x), std::min(start.y, end.y), std::max(start.y, end.y)};
  const double a0 = startVector.DiamondAngle(), a1 = endVector.DiamondAngle();
  // Diamond angles 0, 1, 2 and 3 are the +x, +y, -x and -y directions; the box grows where the arc
  // passes one.
  if (DiamondAngleBetween(a0, a1, 0.0, clockwise)) r.xmax = centre.x + radius;
  if (DiamondAngleBetween(a0, a1, 2.0, clockwise)) r.xmin = centre.x - radius;
  if (DiamondAngleBetween(a0, a1, 1.0, clockwise)) r.ymax = centre.y + radius;
  if (DiamondAngleBetween(a0, a1, 3.0, clockwise)) r.ymin = centre.y - radius;
  return r;
}

int CArc2d::SegmentCount(double tolerance) const { return ArcSegmentCount(radius, Sweep(), tolerance); }

int ArcSegmentCount(double radius, double sweep, double tolerance) {
  if (std::isnan(tolerance)) return kMaxArcSegments;
  double count;
  if (!(radius > tolerance)) {
    count = std::trunc(sweep / kHalfPi) + 1.0;
  } else {
    // A chord whose middle lies `tolerance` inside the circle spans twice this half angle. Radius
    // 10, tolerance 0.1 and a quarter turn give 5.5, so 6 chords.
    const double inside = radius - tolerance;
    double half = std::atan2(std::sqrt(radius * radius - inside * inside), inside);
    if (half < 0.0) half += kTwoPi;
    count = std::trunc(sweep / (2.0 * half)) + 1.0;
  }
  // A tolerance of zero or below asks for infinitely many chords; never convert such a count to int.
  if (std::isnan(count)) return sweep == 0.0 ? 1 : kMaxArcSegments;
  if (!(count < kMaxArcSegments)) return kMaxArcSegments;
  return static_cast<int>(count);
}

CArc2d CArc2d::FromThreePoints(const CVector2d& start, const CVector2d& through, const CVector2d& end,
                               double minDistance) {
  CArc2d arc;
  arc.start = start;
  arc.end = end;
  auto fail = [&arc] {
    arc.radius = -1.0;
    return arc;
  };
  const double minSquared = minDistance * minDistance;
  const CVector2d a = start - through, b = end - through, chord = start - end;
  if (a.Dot(a) < minSquared || b.Dot(b) < minSquared || chord.Dot(chord) < minSquared) return fail();
  const double degree = kPi / 180.0;
  const double cosine = a.Dot(b) / (std::sqrt(a.Dot(a)) * std::sqrt(b.Dot(b)));
  // The angle at `through` is 180 degrees less half the sweep. The negated test also rejects the
  // NaN from coincident points when minDistance is 0.
  if (!(cosine > std::cos(kPi - 0.5 * degree) && cosine < std::cos(kPi - 87.5 * degree))) return fail();
  const CVector2d first = through - start, second = end - through;
  const double turn = first.x * second.y - first.y * second.x;
  if (turn == 0.0) return fail();
  arc.clockwise = turn < 0.0;
  const CVector2d m1 = (start + through) / 2.0, m2 = (through + end) / 2.0;
  const CVector2d d1 = PerpLeft(first), d2 = PerpLeft(second);
  // The centre is where the perpendicular bisectors of the two chords meet.
  const double t = ClosestLineParameters(m1, m1 + d1, m2, m2 + d2).second;
  arc.centre = m2 + d2 * t;
  const CVector2d r = start - arc.centre;
  arc.radius = std::sqrt(r.Dot(r));
  if (!(minDistance <= 2.0 * arc.radius)) return fail();
  arc.Update();
  return arc;
}
