/*
 * Tests points, segments, arcs, edges and triangles, one at a time, against a pick ray and keeps
 * the best candidate. Each primitive is turned by the rotation set last, measured, and recorded
 * only if Improves accepts the measure, so SetRotation has to precede the primitives it applies
 * to. The results are in turned coordinates. The ray direction must have unit length, because dot
 * products with it are used directly as distances along the ray. MayHitBox changes nothing and
 * takes its box as given, unturned.
 */
#include "Render/PickQuery.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Tessellation/Evaluators/EvaTessArea.h"

namespace {

CVector3d Along(const CVector3d& origin, const CVector3d& direction, double t) { return origin + direction * t; }

double SquaredDistance(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return d.Dot(d);
}

// A zero vector comes back as zero instead of causing a division by zero.
CVector3f UnitOr1(const CVector3f& v) {
  double length = std::sqrt(v.Dot(v));
  if (length == 0.0) length = 1.0;
  return v / length;
}

CVector3f Cross(const CVector3f& a, const CVector3f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

// Finds the parameters at which the lines O + tD and S0 + s(S1 - S0) are closest, by solving the
// two equations that make the connecting line perpendicular to both. Nothing is clamped: s outside
// 0 to 1 means the place lies beyond the segment. For O = (0,0,0), D = (0,0,1) and a segment from
// (1,-1,5) to (1,3,5), den is 16, t = 80 / 16 = 5 and s = 4 / 16 = 0.25.
void ClosestApproach(const CVector3d& o, const CVector3d& d, const CVector3d& s0, const CVector3d& s1, double& s,
                     double& t) {
  const CVector3d e = s1 - s0, w = s0 - o;
  const double a = d.Dot(d), b = d.Dot(e), c = e.Dot(e), dd = w.Dot(d), ee = w.Dot(e);
  // Without a direction every t names the same point, so t is arbitrary and s is the foot of O on
  // the segment's line.
  if (a == 0.0) {
    s = c == 0.0 ? 0.5 : -ee / c;
    t = 0.5;
    return;
  }
  if (c == 0.0) {
    s = 0.5;
    t = dd / a;
    return;
  }
  const double den = a * c - b * b;
  // den shrinks with the segment's length as well as with the angle, so a small value alone does
  // not mean parallel. b * b / (a * c) is the squared cosine; below 0.9, an angle above about 18
  // degrees, a short segment is still solved directly.
  if (std::fabs(den) > 1e-8 || (den != 0.0 && (b == 0.0 || b * b / (a * c) < 0.9))) {
    t = (c * dd - b * ee) / den;
    s = (b * dd - a * ee) / den;
    return;
  }
  // With b at zero this is reached only when a * c underflows to zero; the divisions by b below
  // could not be done.
  if (b == 0.0) {
    s = 0.5;
    t = 0.5;
    return;
  }
  // Nearly parallel: the segment parameters of the ray's points O and O + D.
  const double p0 = (o - s0).Dot(d) / b, p1 = (o + d - s0).Dot(d) / b;
  // s becomes the middle of the part of the segment that lies beside O to O + D, or the nearer
  // bound when there is none. With p0 = 0.2 and p1 = 1.4, s = (0.2 + 1) / 2 = 0.6 and t = 0.4 /
  // 1.2 = 1/3.
  const double lo = std::min(p0, p1), hi = std::max(p0, p1);
  if (hi < 0.0)
    s = hi;
  else if (lo > 1.0)
    s = lo;
  else
    s = 0.5 * (std::max(lo, 0.0) + std::min(hi, 1.0));
  t = (s - p0) / (p1 - p0);
}

// The plane is n.x + k = 0 and the ray p + tq. For n = (0,0,1), k = -5, p = 0 and q = (0,0,2), t
// is 2.5. A ray parallel to the plane leaves t unset.
bool RayPlaneParameter(double& t, const CVector3d& n, double k, const CVector3d& p, const CVector3d& q) {
  const double d = q.Dot(n);
  if (d == 0.0) return false;
  t = (-(n.Dot(p)) - k) / d;
  return true;
}

// Tells on which side of the edge from p to q the 2D origin, the pick axis, lies; true means left.
// When the axis is exactly on the line, a rising edge gives true and a falling one false, so of
// two neighbours that walk a shared edge in opposite directions only one claims it.
bool IsOnInnerSide(const CVector2d& p, const CVector2d& q) {
  if (p.x == q.x && p.y == q.y) return false;
  const CVector2d up = UnitVector2d(p), uq = UnitVector2d(CVector2d(q.x - p.x, q.y - p.y));
  const double c = uq.x * up.y - uq.y * up.x;
  const bool rising = p.y < q.y || (p.y == q.y && p.x < q.x);
  return rising ? c <= 0.0 : c < 0.0;
}

// On the axis x and y are 0, so n.z * z = n.a gives the depth. The caller must rule out n.z = 0.
float PlaneDepthAtAxis(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  const CVector3f e1 = UnitOr1(b - a), e2 = UnitOr1(c - a);
  const CVector3f n = UnitOr1(Cross(e1, e2));
  return static_cast<float>(n.Dot(a) / n.z);
}

CPickQuery::CPickQuery(const CVector3d& origin_, const CVector3d& direction_, const CVector3d& screenX_,
                       const CVector3d& screenY_, double tolerance, int mode_)
    : mode(mode_), direction(direction_), screenX(screenX_), screenY(screenY_), origin(origin_),
      toleranceSquared(tolerance * tolerance) {}

void CPickQuery::SetRotation(float a, float b, float c) {
  if (a == angleA && b == angleB && c == angleC) return;
  rotationIsIdentity = a == 0.0f && b == 0.0f && c == 0.0f;
  rotation = rotationIsIdentity ? CQuaternion() : CQuaternion(CRotationAngles(a, b, c));
  angleA = a;
  angleB = b;
  angleC = c;
}

void CPickQuery::OnPoint(const CVector3f& point) {
  if (mode == 2) return;
  const CVector3f p = Turned(point);
  const CVector3d pd = ToVector3d(p);
  const CVector3d foot = Along(origin, direction, (pd - origin).Dot(direction));
  const double measure = SquaredDistance(pd, foot);
  if (!Improves(measure)) return;
  bestDistanceSquared = measure;
  bestPoint = p;
}

// Snaps to the end nearer to the closest approach. The measure is taken from that end to the ray
// point at t, so a segment crossed in its middle still measures the distance to its end.
void CPickQuery::OnSegment(const CVector3f& start, const CVector3f& end) {
  if (start == end) {
    OnPoint(start);
    return;
  }
  const CVector3f a = Turned(start), b = Turned(end);
  double s = 0.0, t = 0.0;
  ClosestApproach(origin, direction, ToVector3d(a), ToVector3d(b), s, t);
  const CVector3f& snapped = s >= 0.5 ? b : a;
  const double measure = SquaredDistance(Along(origin, direction, t), ToVector3d(snapped));
  if (!Improves(measure)) return;
  bestDistanceSquared = measure;
  bestPoint = snapped;
  // The unsnapped place is kept only when it lies within the segment.
  if (s >= 0.0 && s <= 1.0) {
    segmentPoint = ToVector3f(ToVector3d(a) + (ToVector3d(b) - ToVector3d(a)) * s);
    segmentPointFound = 1;
  }
}

// Only the defining points are candidates, not the curve between them.
void CPickQuery::OnArc(const CVector3f& start, const CVector3f& centre, const CVector3f& end) {
  OnPoint(start);
  if (start == end) return;
  OnPoint(end);
  OnPoint(centre);
}

void CPickQuery::OnEdge(const CAreaEdge& edge) {
  if (mode == 2) return;
  CAreaEdgeWalker walker;
  walker.InitBothSides(edge);
  if (mode == 0 || !walker.c || !walker.d) OnSegment(*edge.lo, *edge.hi);
}

void CPickQuery::OnElementFacet(const CAreaEdgeWalker& view) {
  if (!skipTriangles && view.a && view.b && view.c) OnTriangle(*view.a, *view.b, *view.c);
}

// Returns the squared distance from the ray's origin to the hit, or -1 for a miss, which no
// squared distance can be.
double CPickQuery::TriangleHit(const CVector3f& v0, const CVector3f& v1, const CVector3f& v2, CVector3f& hit,
                               CVector3f& nearest) const {
  const CVector3f n = Cross(v2 - v0, v1 - v0);
  if (n.Dot(n) == 0.0) return -1.0;
  const std::array<CVector3f, 3> v = {v0, v1, v2};
  std::array<CVector2d, 3> flat;
  std::array<CVector3f, 3> view;
  for (std::size_t i = 0; i < 3; ++i) {
    const CVector3d r = ToVector3d(v[i]) - origin;
    flat[i] = CVector2d(r.Dot(screenX), r.Dot(screenY));
    view[i] = CVector3f(static_cast<float>(flat[i].x), static_cast<float>(flat[i].y), static_cast<float>(r.Dot(direction)));
  }
  const bool s0 = IsOnInnerSide(flat[0], flat[1]), s1 = IsOnInnerSide(flat[1], flat[2]),
             s2 = IsOnInnerSide(flat[2], flat[0]);
  // All three true or all three false means the axis is inside, so triangles of either winding are
  // hit.
  if (s0 != s1 || s1 != s2) return -1.0;
  // A plane seen edge-on has no depth on the axis.
  const CVector3f e1 = UnitOr1(view[1] - view[0]), e2 = UnitOr1(view[2] - view[0]);
  if (UnitOr1(Cross(e1, e2)).z == 0.0f) return -1.0;
  const float depth = PlaneDepthAtAxis(view[0], view[1], view[2]);
  // A nearly edge-on plane can still overflow the division.
  if (!std::isfinite(depth)) return -1.0;
  hit = ToVector3f(Along(origin, direction, depth));
  const double d0 = SquaredDistance(ToVector3d(hit), ToVector3d(v0)), d1 = SquaredDistance(ToVector3d(hit), ToVector3d(v1)),
               d2 = SquaredDistance(ToVector3d(hit), ToVector3d(v2));
  nearest = (d0 <= d1 && d0 <= d2) ? v0 : (d1 <= d0 && d1 <= d2) ? v1 : v2;
  return SquaredDistance(origin, ToVector3d(hit));
}

void CPickQuery::OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  const CVector3f v0 = Turned(a), v1 = Turned(b), v2 = Turned(c);
  CVector3f hit, nearest;
  const double h = TriangleHit(v0, v1, v2, hit, nearest);
  if (h < 0.0 || !Improves(h)) return;
  bestDistanceSquared = h;
  bestPoint = nearest;
  hitPoint = hit;
  triangle[0] = v0;
  triangle[1] = v1;
  triangle[2] = v2;
  triangleFound = 1;
}

bool CPickQuery::MayHitBox(const CBox3f& box) const {
  if (box.IsEmpty()) return false;
  const CVector3d lo(box.xmin, box.ymin, box.zmin), hi(box.xmax, box.ymax, box.zmax);
  // Bits 0, 1 and 2 of the index choose the upper x, y and z: corner 5 is (hi.x, lo.y, hi.z). The
  // ends of an edge differ in one bit.
  const auto corner = [&](int i) { return CVector3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) {
    const CVector3d s0 = corner(e[0]), s1 = corner(e[1]);
    double s = 0.0, t = 0.0;
    double measure = 0.0;
    if (s0 == s1) {
      const CVector3d foot = Along(origin, direction, (s0 - origin).Dot(direction));
      measure = SquaredDistance(s0, foot);
    } else {
      ClosestApproach(origin, direction, s0, s1, s, t);
      // A closest approach beyond the edge's ends is left to the slab test, whose grown box also
      // covers the surroundings of the corners.
      if (s < 0.0 || s > 1.0) continue;
      measure = SquaredDistance(Along(origin, direction, t), s0 + (s1 - s0) * s);
    }
    if (measure <= toleranceSquared) return true;
  }
  // No edge is near: the ray may still pass through the box, or within the tolerance of it. A slab test on the
  // box grown by the tolerance answers both.
  const double grow = std::sqrt(toleranceSquared);
  // The interval starts as the whole line, so a box behind the origin counts too.
  double enter = -1e300, leave = 1e300;
  const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
  const double l[3] = {lo.x - grow, lo.y - grow, lo.z - grow}, h[3] = {hi.x + grow, hi.y + grow, hi.z + grow};
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0.0) {
      if (o[k] < l[k] || o[k] > h[k]) return false;
      continue;
    }
    double t0 = (l[k] - o[k]) / d[k], t1 = (h[k] - o[k]) / d[k];
    // A negative direction meets the upper face first: for 2 to 4 seen from 0 along -1 the values
    // are -2 and -4.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter <= leave;
}
