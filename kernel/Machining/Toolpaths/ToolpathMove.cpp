/*
 * Models one toolpath move as a point, a line, an XY arc that may change height, or a 3D arc, and
 * measures how far a move strays from a segment or an arc. The factory functions fill the fields
 * that belong to the kind, and StartPoint and EndPoint hide where each kind keeps its ends. A
 * negative squared length means that it has not been computed. Distances are returned squared,
 * together with a parameter from 0 at the start to 1 at the end that tells where the value was
 * found.
 */
#include "Machining/Toolpaths/ToolpathMove.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Interpolation.h"

namespace {

// Compared with a squared radius, so it stands for a radius of about 0.0071.
constexpr float kDegenerateRadiusSquared = 5e-05f;
constexpr double kArcSegmentTolerance = 0.00003;

CVector2d XY(const CVector3d& p) { return {p.x, p.y}; }

double SquaredToSegment3d(const CVector3d& q, const CVector3d& p0, const CVector3d& p1) {
  return SquaredDistancePointToSegment(q, p0, p1);
}

// Squaring drops the sign, so the same and the opposite direction both give 1 and a right angle
// gives 0. For (1,0,0) and (1,1,0) it is 1 / (1 * 2) = 0.5. A zero vector has no direction, so the
// caller chooses that answer.
double SquaredCosine(const CVector3d& a, const CVector3d& b, double whenZero) {
  const double la = a.Dot(a), lb = b.Dot(b);
  if (la == 0.0 || lb == 0.0) return whenZero;
  const double d = a.Dot(b);
  return d * d / (la * lb);
}

// Pairs the larger value with its end, 0 for the first and 1 for the second. A tie goes to the
// second.
MoveDeviation Larger(double a, double b) { return a > b ? MoveDeviation{a, 0.0} : MoveDeviation{b, 1.0}; }

double Clamp01(double t) {
  // The negated test also catches NaN and turns it into 0.
  if (!(t >= 0.0)) return 0.0;
  return t > 1.0 ? 1.0 : t;
}

}  // namespace

ToolpathMove& ToolpathMove::operator=(const ToolpathMove& other) {
  if (this == &other) return *this;
  kind = other.kind;
  moveClass = other.moveClass;
  points = other.points;
  pointCount = other.pointCount;
  markerTag = other.markerTag;
  direction = other.direction;
  squaredLength = other.squaredLength;
  // A line has no use for the arc fields, so old values may remain in the target. Check the kind
  // before reading them.
  if (other.kind != MoveKind::Line) {
    sweep = other.sweep;
    arc = other.arc;
    startZ = other.startZ;
    endZ = other.endZ;
    arcDirection = other.arcDirection;
  }
  return *this;
}

ToolpathMove ToolpathMove::MakePoint(const CVector3d& point, std::int32_t markerTag, std::int32_t direction,
                                     std::int32_t moveClass, bool computeLength) {
  ToolpathMove m(MoveKind::Point, direction, moveClass);
  m.points[0] = point;
  m.pointCount = 1;
  m.markerTag = markerTag;
  m.squaredLength = computeLength ? 0.0 : -1.0;
  return m;
}

ToolpathMove ToolpathMove::MakeLine(const CVector3d& start, const CVector3d& end, std::int32_t direction,
                                    std::int32_t moveClass, bool computeLength) {
  ToolpathMove m(MoveKind::Line, direction, moveClass);
  m.points[0] = start;
  m.points[1] = end;
  m.pointCount = 2;
  if (computeLength) {
    const CVector3d d = end - start;
    m.squaredLength = d.Dot(d);
  }
  return m;
}

// The radius is taken from the start alone; the end is stored as given. An XY arc keeps its ends
// in arc, startZ and endZ and leaves points unfilled.
ToolpathMove ToolpathMove::MakeArcXY(const CVector3d& start, const CVector2d& centre, const CVector3d& end,
                                     bool clockwise, std::int32_t direction, std::int32_t moveClass,
                                     bool computeLength) {
  ToolpathMove m(MoveKind::ArcXY, direction, moveClass);
  const CVector2d toStart = XY(start) - centre;
  m.arc = CArc2d(centre, std::sqrt(toStart.Dot(toStart)), clockwise);
  m.arc.start = XY(start);
  m.arc.end = XY(end);
  m.arc.Update();
  const auto squaredFromCentre = [&](const CVector3d& p) {
    const float dx = static_cast<float>(p.x) - static_cast<float>(centre.x);
    const float dy = static_cast<float>(p.y) - static_cast<float>(centre.y);
    return dx * dx + dy * dy;
  };
  // With an end this close to the centre the arc has no usable direction there, so the move
  // becomes a line between the same ends.
  if (squaredFromCentre(start) < kDegenerateRadiusSquared || squaredFromCentre(end) < kDegenerateRadiusSquared)
    return MakeLine(start, end, direction, moveClass, computeLength);
  m.startZ = start.z;
  m.endZ = end.z;
  // Ends equal in all three coordinates make an arc of zero sweep, not a full circle.
  if (start == end) {
    m.sweep = 0.0;
    if (computeLength) m.squaredLength = 0.0;
    return m;
  }
  m.sweep = m.arc.Sweep();
  if (computeLength) {
    const double planar = m.sweep * m.arc.radius, rise = std::fabs(m.startZ - m.endZ);
    // With a change of height the arc is a helix, which unrolls to the long side of a right
    // triangle: planar 3 and rise 4 give length 5, stored as 25.
    const double length = planar > 0.0 && rise > 0.0 ? std::sqrt(rise * rise + planar * planar) : planar;
    m.squaredLength = length * length;
  }
  return m;
}

ToolpathMove ToolpathMove::MakeArc3D(const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                                     std::uint8_t arcDirection, std::int32_t direction, std::int32_t moveClass,
                                     bool computeLength) {
  ToolpathMove m(MoveKind::Arc3D, direction, moveClass);
  m.points = {start, centre, end};
  m.pointCount = 3;
  m.arcDirection = arcDirection;
  const CVector3d e = start - centre, h = end - centre;
  CVector3d n = CrossProduct(e, h);
  const double length = std::sqrt(n.Dot(n));
  // When start, centre and end lie on one line the cross product is zero; dividing by 1 then
  // avoids NaN.
  n = n / (length == 0.0 ? 1.0 : length);
  // A horizontal direction within the arc's plane, which together with Z gives 2D coordinates
  // around the centre. These are true to scale when the plane is vertical, as n.z is then 0 and u
  // has length 1.
  const CVector3d u{n.y, -n.x, 0.0};
  const CVector2d f{e.Dot(u), e.z}, g{h.Dot(u), h.z};
  // For start offset (1,0,0) and end offset (0,0,1), n is (0,-1,0) and u is (-1,0,0), so f is
  // (-1,0), g is (0,1), the cross product is -1 and the arc is clockwise.
  const bool clockwise = f.x * g.y - f.y * g.x < 0.0;
  m.arc = CArc2d(f, {0.0, 0.0}, g, clockwise);
  m.sweep = m.arc.Sweep();
  if (computeLength) m.squaredLength = (m.sweep * m.arc.radius) * (m.sweep * m.arc.radius);
  return m;
}

CVector3d ToolpathMove::StartPoint() const {
  if (kind == MoveKind::ArcXY) return {arc.start.x, arc.start.y, startZ};
  return points[0];
}

CVector3d ToolpathMove::EndPoint() const {
  if (kind == MoveKind::Point) return points[0];
  if (kind == MoveKind::ArcXY) return {arc.end.x, arc.end.y, endZ};
  // The centre sits at index 1, so the end of a 3D arc is at index 2.
  if (kind == MoveKind::Arc3D) return points[2];
  return points[1];
}

// Returns the stored value if there is one and otherwise computes and keeps it, which is why the
// method is not const. A 3D arc answers -1 unless its length was computed when it was made.
double ToolpathMove::SquaredLength() {
  if (squaredLength >= 0.0) return squaredLength;
  switch (kind) {
    case MoveKind::Point: squaredLength = 0.0; break;
    case MoveKind::Line: {
      const CVector3d d = points[1] - points[0];
      squaredLength = d.Dot(d);
      break;
    }
    case MoveKind::ArcXY: squaredLength = (arc.radius * sweep) * (arc.radius * sweep); break;
    default: squaredLength = -1.0;
  }
  return squaredLength;
}

// Parameters 0 and 1 return the stored ends exactly, free of interpolation rounding. In between,
// only lines and XY arcs have an answer; for other kinds out is left unchanged, so the caller
// should set it first.
void ToolpathMove::PointAtParameter(double t, CVector3d& out) const {
  const bool hasGeometry = kind >= MoveKind::Point && kind <= MoveKind::Arc3D;
  if (hasGeometry && t == 0.0) {
    out = StartPoint();
  } else if (hasGeometry && t == 1.0) {
    out = EndPoint();
  } else if (kind == MoveKind::Line) {
    out = points[0] == points[1] ? points[0] : points[0] * (1.0 - t) + points[1] * t;
  } else if (kind == MoveKind::ArcXY) {
    const CVector2d p = arc.PointAtFraction(t);
    // Height changes evenly with the fraction of the arc: from Z 10 to Z 20, a t of 0.25 gives
    // 12.5.
    out = {p.x, p.y, LerpScalar(t, startZ, endZ)};
  }
}

// The result is not limited to 0..1 here, and -1 means that the kind has no parameter.
// ClosestPoint does the clamping.
double ToolpathMove::ParameterOf(const CVector3d& p) const {
  if (kind == MoveKind::Line) return CSegment3d(points[0], points[1]).ProjectParameter(p);
  if (kind == MoveKind::ArcXY) return arc.FractionOf(XY(p));
  return -1.0;
}

MoveClosestPoint ToolpathMove::ClosestPoint(const CVector3d& p) const {
  MoveClosestPoint result;
  // Kinds without a parameter get 0 instead of -1, so PointAtParameter returns their start.
  result.parameter = kind == MoveKind::Line || kind == MoveKind::ArcXY ? Clamp01(ParameterOf(p)) : 0.0;
  PointAtParameter(result.parameter, result.point);
  return result;
}

// Cuts the move at p, keeping the first part here and putting the rest in second. The point is
// used as given and not projected, so it should lie on the move; for an arc it also sets the
// radius of the second part. Points and 3D arcs are not split, and second is then untouched.
void ToolpathMove::SplitAt(const CVector3d& p, ToolpathMove& second) {
  const bool computeLength = squaredLength >= 0.0;
  if (kind == MoveKind::Line) {
    // The ends are saved first because this object is overwritten below.
    const CVector3d start = points[0], end = points[1];
    second = MakeLine(p, end, direction, moveClass, computeLength);
    *this = MakeLine(start, p, direction, moveClass, computeLength);
  } else if (kind == MoveKind::ArcXY) {
    const CVector3d start = StartPoint(), end = EndPoint();
    const CVector2d centre = arc.centre;
    const bool clockwise = arc.clockwise;
    second = MakeArcXY(p, centre, end, clockwise, direction, moveClass, computeLength);
    *this = MakeArcXY(start, centre, p, clockwise, direction, moveClass, computeLength);
  }
}

MoveDeviation ToolpathMove::MaxDeviationFromSegment(const CVector3d& p0, const CVector3d& p1) const {
  switch (kind) {
    case MoveKind::Point: return {SquaredToSegment3d(points[0], p0, p1), 0.0};
    // Distance to a segment has its maximum over a line at one of the line's ends, so no inner
    // point needs testing.
    case MoveKind::Line: return Larger(SquaredToSegment3d(points[0], p0, p1), SquaredToSegment3d(points[1], p0, p1));
    case MoveKind::ArcXY: {
      const CVector3d s = StartPoint(), e = EndPoint();
      if (s == e) return {SquaredToSegment3d(s, p0, p1), 0.0};
      // The arc is compared in XY only; heights play no part.
      return ArcSegmentMaxDeviation(CSegment2d(XY(p0), XY(p1)), arc, kArcSegmentTolerance);
    }
    default: return {};
  }
}

MoveDeviation ToolpathMove::EndAlignmentWithSegment(const CVector3d& p0, const CVector3d& p1) const {
  if (kind == MoveKind::Point) return {SquaredToSegment3d(points[0], p0, p1), 0.0};
  if (kind != MoveKind::Line && kind != MoveKind::ArcXY) return {};
  // Compares the directions from p0 to the end and from the end to p1: 1 means in line with the
  // segment. With p0 (0,0,0), p1 (2,0,0) and end (1,1,0) the directions are (1,1,0) and (1,-1,0),
  // giving 0. An end lying on p0 or p1 counts as 1.
  const auto c = [&](const CVector3d& q) { return SquaredCosine(q - p0, p1 - q, 1.0); };
  return Larger(c(StartPoint()), c(EndPoint()));
}

MoveDeviation ToolpathMove::MaxDeviationFromArc(const CArc2d& a) const {
  if (kind == MoveKind::Point) return {SquaredDistancePointToSegment2d(XY(points[0]), a.start, a.end), 0.0};
  if (kind != MoveKind::Line && kind != MoveKind::ArcXY) return {};
  const CVector2d s = XY(StartPoint()), e = XY(EndPoint());
  const MoveDeviation best = Larger(a.Closest(s).distanceSquared, a.Closest(e).distanceSquared);
  // Finds the point between the ends that is nearest the arc's centre, where a chord lies deepest
  // inside the circle. Equal ends give -1, which skips the test below.
  const double t = s == e ? -1.0 : CSegment2d(s, e).ProjectParameter(a.centre);
  if (t >= 0.0 && t <= 1.0) {
    const CVector2d foot = s + (e - s) * t - a.centre;
    const double off = a.radius - std::sqrt(foot.Dot(foot));
    // With radius 5 around the origin and a move from (-3,4) to (3,4), the foot is (0,4), off is 5
    // - 4 = 1, and the result is 1 at parameter 0.5, provided that the arc passes through both
    // ends.
    if (off * off > best.value) return {off * off, t};
  }
  return best;
}

MoveDeviation ToolpathMove::EndAlignmentWithArc(const CArc2d& a) const {
  if (kind == MoveKind::Point) return {SquaredDistancePointToSegment2d(XY(points[0]), a.start, a.end), 0.0};
  if (kind != MoveKind::Line && kind != MoveKind::ArcXY) return {};
  const auto c = [&](const CVector3d& q3) {
    const CVector2d q = XY(q3);
    const CVector2d u = q - a.start, v = a.end - q;
    // An end that coincides with an end of the arc counts as 0 here, unlike the 1 used for
    // segments.
    return SquaredCosine({u.x, u.y, 0.0}, {v.x, v.y, 0.0}, 0.0);
  };
  return Larger(c(StartPoint()), c(EndPoint()));
}

// Looks for the arc's farthest point at the two places where its tangent is parallel to the
// segment. The arc's ends are considered only when neither place lies strictly inside the arc.
MoveDeviation ArcSegmentMaxDeviation(const CSegment2d& segment, const CArc2d& arc, double tolerance) {
  const CVector2d v = segment.dir;
  const double length = std::sqrt(v.Dot(v));
  const CVector2d n = CVector2d{-v.y, v.x} / (length == 0.0 ? 1.0 : length);
  // For a segment along X from 0 to 10 and an arc of radius 3 around (5,0), these are (5,3) and
  // (5,-3). An upper half arc contains only the first, so the result is 9.
  const CVector2d t1 = arc.centre + n * arc.radius, t2 = arc.centre - n * arc.radius;
  const double d = arc.FractionOf(t1), c = arc.FractionOf(t2);
  const bool in1 = d > 0.0 && d < 1.0, in2 = c > 0.0 && c < 1.0;
  const auto dist = [&](const CVector2d& q) { return SquaredDistancePointToSegment2d(q, segment.p0, segment.p1); };
  MoveDeviation result;
  if (in1 && !in2) {
    result = {dist(t1), d};
  } else if (in2 && !in1) {
    result = {dist(t2), c};
  } else if (in1 && in2) {
    const double a1 = dist(t1), a2 = dist(t2);
    result = a1 > a2 ? MoveDeviation{a1, d} : MoveDeviation{a2, c};
  } else {
    const CVector2d s = arc.start, e = arc.end;
    const bool sBefore = (s - segment.p0).Dot(v) <= 0.0, eBefore = (e - segment.p0).Dot(v) <= 0.0;
    const bool sBeyond = (segment.p1 - s).Dot(v) <= 0.0, eBeyond = (segment.p1 - e).Dot(v) <= 0.0;
    // Both ends lie off the same end of the segment, so nothing is compared and the default result
    // is returned.
    if ((sBefore && eBefore) || (sBeyond && eBeyond)) return {};
    const double a = dist(s), b = dist(e);
    const bool sInside = !sBefore && !sBeyond, eInside = !eBefore && !eBeyond;
    // When just one end projects inside the segment, it alone decides; the other may be far away
    // only because the arc runs on past the segment.
    if (sInside && !eInside) {
      result = {a, 0.0};
    } else if (eInside && !sInside) {
      result = {b, 1.0};
    } else {
      result = Larger(a, b);
    }
  }
  // A result within tolerance of an end is moved to exactly 0 or 1, where PointAtParameter returns
  // the stored end. Only the parameter changes; the measured value stays.
  if (result.parameter > 0.0 && result.parameter < 1.0) {
    const CVector2d q = arc.PointAtFraction(result.parameter);
    const CVector2d ds = q - arc.start, de = q - arc.end;
    if (ds.Dot(ds) < tolerance * tolerance) {
      result.parameter = 0.0;
    } else if (de.Dot(de) < tolerance * tolerance) {
      result.parameter = 1.0;
    }
  }
  return result;
}
