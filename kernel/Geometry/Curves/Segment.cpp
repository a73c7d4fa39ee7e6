/*
 * Answers closest-point, crossing and intersection queries on straight segments in the plane and
 * in space. The closest-segment queries solve for the two infinite lines first and accept that
 * answer only if it lies on both segments; otherwise they compare the ends of each segment against
 * the other. The templates at the top serve both dimensions, and the free functions at the end
 * expose them or place points and angles for callers.
 */
#include "Geometry/Curves/Segment.h"

#include <algorithm>
#include <cmath>

namespace {

// Closest parameters of two lines, shared by 2D and 3D; the parallel threshold on the determinant differs.
template <typename V>
std::pair<double, double> LineParameters(const V& a, const V& b, const V& c, const V& d, double threshold) {
  const V u = b - a, v = d - c, w = a - c;
  const double A = u.Dot(u), B = u.Dot(v), C = v.Dot(v), D = w.Dot(u), E = w.Dot(v);
  // G is A * C times the squared sine of the angle between the lines, so it shrinks with their
  // lengths too. Perpendicular lines of length 0.001 give about 1e-12, under the 2D threshold, yet
  // B = 0 passes the ratio test. That ratio is the squared cosine, and 0.9 corresponds to about 18
  // degrees.
  const double G = A * C - B * B;
  if (C == 0.0) return {A == 0.0 ? 0.5 : -D / A, 0.5};
  if (A == 0.0) return {0.5, E / C};
  // A small determinant alone means short lines, not parallel ones: perpendicular short lines still meet.
  if (std::fabs(G) > threshold || (G != 0.0 && B * B / (A * C) < 0.9))
    return {(B * E - C * D) / G, (A * E - B * D) / G};
  // Parallel: the middle of the overlap, or the end of the first line nearer to the second.
  if (B == 0.0) return {0.5, 0.5};
  // These are the parameters on the first line opposite c and d. For (0, 0) to (10, 0) against (5,
  // 1) to (15, 1) they are 0.5 and 1.5, the overlap is 0.5 to 1, and the result is s = 0.75, t =
  // 0.25.
  const double sc = (c - a).Dot(v) / B, sd = (d - a).Dot(v) / B;
  const double lo = std::min(sc, sd), hi = std::max(sc, sd);
  double s;
  if (hi < 0.0) {
    // Without an overlap s stays outside 0 to 1, which sends ClosestToSegment on to the end-point
    // candidates.
    s = hi;
  } else if (lo > 1.0) {
    s = lo;
  } else {
    const double from = std::max(lo, 0.0), to = std::min(hi, 1.0);
    s = from == to ? from : (from + to) / 2.0;
  }
  // Maps s back onto the second line. The divisor equals C / B, and C is not zero here.
  return {s, (s - sc) / (sd - sc)};
}

template <typename V>
double PointToSegment(const V& q, const V& a, const V& b) {
  const V w = q - a, v = b - a;
  const double vv = v.Dot(v);
  // For a zero-length segment u = 0 leads to the plain distance from a.
  const double u = vv != 0.0 ? w.Dot(v) / vv : 0.0;
  if (u >= 1.0) {
    const V e = q - b;
    return e.Dot(e);
  }
  if (u <= 0.0) return w.Dot(w);
  const V e = w - v * u;
  return e.Dot(e);
}

// The end-point candidates when the closest approach of the lines lies outside this segment.
template <typename Segment>
CClosestParam EndCandidates(const Segment& self, const Segment& other) {
  // Two segments that do not meet have a closest pair that includes an end of one of them, so
  // testing the four ends is enough. On a tie between this segment's own ends, p1 wins.
  const double d0 = PointToSegment(self.p0, other.p0, other.p1);
  const double d1 = PointToSegment(self.p1, other.p0, other.p1);
  CClosestParam best = d1 <= d0 ? CClosestParam{1.0, d1} : CClosestParam{0.0, d0};
  if (!self.IsDegenerate()) {
    for (const auto& q : {other.p0, other.p1}) {
      const double u = self.ProjectParameter(q);
      // Projections at or beyond an end add nothing, since both ends have been measured already.
      if (!(u > 0.0 && u < 1.0)) continue;
      const double d = PointToSegment(q, self.p0, self.p1);
      if (d < best.distanceSquared) best = {u, d};
    }
  }
  return best;
}

// Positive when p is to the left of direction d through r, negative to the right, 0 on the line.
double Side(const CVector2d& d, const CVector2d& r, const CVector2d& p) {
  return d.x * (p.y - r.y) - d.y * (p.x - r.x);
}

// A zero is never strictly on a side, so touching segments survive these tests.
bool StrictlySameSide(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// The ends may come in either order, and ranges that share just one value overlap.
bool RangesOverlap(double a0, double a1, double b0, double b1) {
  return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
}

}  // namespace

double CSegment2d::ProjectParameter(const CVector2d& q) const {
  if (IsDegenerate()) return 0.5;
  return (q - p0).Dot(dir) / lengthSquared;
}

CClosestParam CSegment2d::Closest(const CVector2d& q) const {
  const double t = IsDegenerate() ? 0.5 : std::clamp(ProjectParameter(q), 0.0, 1.0);
  const CVector2d e = q - (p0 + dir * t);
  return {t, e.Dot(e)};
}

CVector2d CSegment2d::PointAt(double t) const {
  if (p0 == p1) return p0;
  // Weighting both ends returns p1 exactly at t = 1, which p0 + dir * t need not do after
  // rounding.
  return p0 * (1.0 - t) + p1 * t;
}

bool CSegment2d::CrossingParameter(const CSegment2d& other, double& t) const {
  if (IsDegenerate()) return false;
  auto side = [this](const CVector2d& p) { return dir.x * p.y - dir.y * p.x; };
  const double c0 = side(other.p0), c1 = side(other.p1), s = side(p0);
  // The strict comparisons put an end on the line with those below, so a path through a vertex on
  // the line crosses once, not twice. Past this test c0 and c1 differ, which keeps the division
  // valid; on false, t is left untouched.
  if ((c0 > s) == (c1 > s)) return false;
  const double f = (c0 - s) / (c0 - c1);
  const CVector2d crossing = other.p0 == other.p1 ? other.p0 : other.p0 * (1.0 - f) + other.p1 * f;
  t = ProjectParameter(crossing);
  return true;
}

bool CSegment2d::Intersects(const CSegment2d& other, double* t) const {
  if (StrictlySameSide(Side(dir, p0, other.p0), Side(dir, p0, other.p1))) return false;
  if (StrictlySameSide(Side(dir, p1, other.p0), Side(dir, p1, other.p1))) return false;
  if (StrictlySameSide(Side(other.dir, other.p0, p0), Side(other.dir, other.p0, p1))) return false;
  if (StrictlySameSide(Side(other.dir, other.p1, p0), Side(other.dir, other.p1, p1))) return false;
  // Segments on one common line give zero in all the side tests, so only their extents can
  // separate them. Vertical, horizontal and sloping lines are handled in turn.
  if (p0.x == p1.x && p0.x == other.p0.x && p0.x == other.p1.x &&
      !RangesOverlap(p0.y, p1.y, other.p0.y, other.p1.y))
    return false;
  if (p0.y == p1.y && p0.y == other.p0.y && p0.y == other.p1.y &&
      !RangesOverlap(p0.x, p1.x, other.p0.x, other.p1.x))
    return false;
  // A point-like segment passes every side test on the other's line, inside or outside the other segment.
  if ((IsDegenerate() || other.IsDegenerate()) && (!RangesOverlap(p0.x, p1.x, other.p0.x, other.p1.x) ||
                                                   !RangesOverlap(p0.y, p1.y, other.p0.y, other.p1.y)))
    return false;
  const CVector2d toOtherEnd = other.p1 - p0;
  if (dir.x != 0.0 && dir.y != 0.0 && other.dir.x != 0.0 && other.dir.y != 0.0 && toOtherEnd.x != 0.0 &&
      toOtherEnd.y != 0.0) {
    // Equal slopes to the other segment and to its far end mean one shared line, and as that line
    // is not vertical the x ranges alone decide.
    const double slope = dir.y / dir.x;
    if (slope == other.dir.y / other.dir.x && slope == toOtherEnd.y / toOtherEnd.x &&
        !RangesOverlap(p0.x, p1.x, other.p0.x, other.p1.x))
      return false;
  }
  if (t == nullptr) return true;
  // For (0, 0) to (10, 0) and (5, -1) to (5, 1), r = 20 and t = 10 / 20 = 0.5. With r = 0 the
  // answer is where the shared part begins: against (4, 0) to (12, 0) the clamped projections are
  // 0.4 and 1, giving 0.4.
  const double r = dir.x * other.dir.y - dir.y * other.dir.x;
  if (r != 0.0) {
    *t = std::clamp(((p0.x - other.p0.x) * -other.dir.y + (p0.y - other.p0.y) * other.dir.x) / r, 0.0, 1.0);
  } else if (IsDegenerate()) {
    *t = 0.5;
  } else {
    *t = std::min(std::clamp(ProjectParameter(other.p0), 0.0, 1.0), std::clamp(ProjectParameter(other.p1), 0.0, 1.0));
  }
  return true;
}

CClosestParam CSegment2d::ClosestToSegment(const CSegment2d& other) const {
  // The lines' closest points answer only when both lie on the segments; clamping t alone would pair a point
  // of this segment with an end of the other that is not its nearest.
  const auto [s, t] = LineParameters(p0, p1, other.p0, other.p1, 1e-8);
  if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
    const CVector2d e = (p0 + dir * s) - (other.p0 + other.dir * t);
    return {s, e.Dot(e)};
  }
  return EndCandidates(*this, other);
}

std::pair<double, double> CSegment2d::CircleParameters(const CVector2d& centre, double radius) const {
  if (IsDegenerate()) return {0.5, -1.0};
  const double tc = (centre - p0).Dot(dir) / lengthSquared;
  // c divided by the segment's length is the distance from the centre to the line. For (0, 0) to
  // (10, 0), centre (5, 3) and radius 5, c = 30 and h = (25 - 9) / 100 = 0.16, so the line meets
  // the circle at 0.5 -+ 0.4.
  const double c = dir.x * (centre.y - p0.y) - dir.y * (centre.x - p0.x);
  return {tc, (radius * radius - c * c / lengthSquared) / lengthSquared};
}

double CSegment3d::ProjectParameter(const CVector3d& q) const {
  if (IsDegenerate()) return 0.5;
  return (q - p0).Dot(dir) / lengthSquared;
}

CClosestParam CSegment3d::Closest(const CVector3d& q) const {
  const double t = IsDegenerate() ? 0.5 : std::clamp(ProjectParameter(q), 0.0, 1.0);
  const CVector3d e = q - (p0 + dir * t);
  return {t, e.Dot(e)};
}

CClosestParam CSegment3d::ClosestToSegment(const CSegment3d& other) const {
  const auto [s, t] = other.IsDegenerate() ? std::pair<double, double>{ProjectParameter(other.p0), 0.5}
                                           : LineParameters(p0, p1, other.p0, other.p1, 1e-6);
  if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
    const CVector3d e = LerpVector3d(p0, p1, s) - LerpVector3d(other.p0, other.p1, t);
    return {s, e.Dot(e)};
  }
  return EndCandidates(*this, other);
}

std::pair<double, double> CSegment3d::SphereParameters(const CVector3d& centre, double radius) const {
  if (IsDegenerate()) return {0.5, -1.0};
  const double tc = ProjectParameter(centre);
  // The offset from the foot of the perpendicular replaces the 2D cross product; h turns negative
  // when the line misses the sphere.
  const CVector3d e = centre - (p0 + dir * tc);
  return {tc, (radius * radius - e.Dot(e)) / lengthSquared};
}

std::pair<double, double> ClosestLineParameters(const CVector2d& a, const CVector2d& b, const CVector2d& c,
                                                const CVector2d& d) {
  return LineParameters(a, b, c, d, 1e-8);
}

std::pair<double, double> ClosestLineParameters(const CVector3d& a, const CVector3d& b, const CVector3d& c,
                                                const CVector3d& d, double parallelThreshold) {
  return LineParameters(a, b, c, d, parallelThreshold);
}

double SquaredDistancePointToSegment2d(const CVector2d& q, const CVector2d& a, const CVector2d& b) {
  return PointToSegment(q, a, b);
}

double SquaredDistancePointToSegment(const CVector3d& q, const CVector3d& a, const CVector3d& b) {
  return PointToSegment(q, a, b);
}

CVector3d LerpVector3d(const CVector3d& a, const CVector3d& b, double t) {
  // Equal ends are returned untouched, as the weighted sum could round away from them.
  if (a == b) return a;
  return a * (1.0 - t) + b * t;
}

CVector3d PointTowardsMidpoint(CVector3d p, const CVector3d& c, const CVector3d& q, double distance, bool upwards) {
  // Truncation makes anything above -2 and up to -1 count as the marker. The distance has to be
  // taken before p is replaced by the midpoint.
  if (std::trunc(distance) == -1.0) {
    const CVector3d e = p - c;
    distance = std::sqrt(e.Dot(e));
  }
  if (!(p == q)) p = (p + q) / 2.0;
  const CVector3d e = p - c;
  const double h = std::sqrt(e.Dot(e));
  // Closer than this to c the midpoint gives no dependable direction, so the vertical is used
  // instead.
  if (h >= 0.0001) return c + e * (distance / h);
  return c + CVector3d(0.0, 0.0, upwards ? distance : -distance);
}

double ProfileAngleAtHeight(double h, double r) {
  const double halfTurn = std::acos(-1.0);
  // At the centre's height the divisions below would be by zero. With r = 10, h = 5 gives
  // atan(8.66 / 5), 60 degrees, and h = 15 gives its mirror, 120.
  if (h == r) return halfTurn / 2.0;
  if (h < r) return std::atan(std::sqrt(r * r - (r - h) * (r - h)) / (r - h));
  // Upper half: mirror of the lower-half angle about the quarter turn; heights above the top give a half turn.
  const double reach = r * r - (h - r) * (h - r);
  return halfTurn - std::atan(std::sqrt(std::max(reach, 0.0)) / (h - r));
}
