#include "Machining/BoxSets/BoxSetGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NumericHelpers.h"

double ClampedLerp(double t, double a, double b) {
  if (a == b) return a;
  const double v = a * (1 - t) + b * t;
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

CInterval RangeFractions(const CInterval& r, double a, double b) {
  const double d = b - a;
  CInterval f;
  f.lo = r.lo > a ? (r.lo - a) / d : (r.hi < a ? (r.hi - a) / d : 0.0);
  f.hi = r.hi < b ? (r.hi - a) / d : (r.lo <= b ? 1.0 : (r.lo - a) / d);
  return f;
}

namespace {

// The x range of the horizontal line y = Y within distance m of the segment a-b (a capsule meets a line in one
// interval); false when it stays farther.
bool LineWithinDistance(CInterval& out, double Y, const CVector2d& a, const CVector2d& b, double m) {
  bool any = false;
  const auto add = [&](double lo, double hi) {
    if (lo > hi) return;
    if (!any) out = {lo, hi};
    else Unite(out, {lo, hi});
    any = true;
  };
  for (const CVector2d& e : {a, b}) {
    const double dy = e.y - Y;
    if (std::abs(dy) <= m) {
      const double h = SafeSqrt(m * m - dy * dy);
      add(e.x - h, e.x + h);
    }
  }
  // The straight part: points whose foot falls on the segment within distance m of its line.
  const CVector2d d = b - a;
  const double l2 = d.Dot(d);
  if (l2 > 0) {
    const double length = std::sqrt(l2);
    // Foot parameter t(x) = ((x - a.x) d.x + (Y - a.y) d.y) / l2 in [0, 1]; distance |d.x (Y - a.y) - d.y (x - a.x)|
    // / length <= m. Both are linear in x: intersect the two x ranges.
    double lo = -INFINITY, hi = INFINITY;
    const auto keep = [&](double coefficient, double constant, double low, double high) {
      // low <= coefficient x + constant <= high
      if (coefficient == 0) {
        if (constant < low || constant > high) lo = INFINITY, hi = -INFINITY;
        return;
      }
      double x0 = (low - constant) / coefficient, x1 = (high - constant) / coefficient;
      if (x0 > x1) std::swap(x0, x1);
      lo = std::max(lo, x0), hi = std::min(hi, x1);
    };
    keep(d.x / l2, (-a.x * d.x + (Y - a.y) * d.y) / l2, 0.0, 1.0);
    keep(-d.y / length, (d.x * (Y - a.y) + d.y * a.x) / length, -m, m);
    if (std::isfinite(lo) && std::isfinite(hi)) add(lo, hi);
  }
  return any;
}

void UniteInto(CInterval& out, bool& set, const CInterval& part) {
  if (!set) out = part;
  else Unite(out, part);
  set = true;
}

}  // namespace

bool TriangleBandXRange(CInterval& out, const CInterval& band, const CVector2d& a, const CVector2d& b,
                        const CVector2d& c, double margin) {
  bool set = false;
  int inside = 0;
  for (const CVector2d& p : {a, b, c})
    if (band.lo <= p.y && p.y <= band.hi) {
      UniteInto(out, set, {p.x - margin, p.x + margin});
      ++inside;
    }
  if (inside == 3) return true;
  const CVector2d corners[3] = {a, b, c};
  for (double Y : {band.lo, band.hi})
    for (int k = 0; k < 3; ++k) {
      const CVector2d& p = corners[k];
      const CVector2d& q = corners[(k + 1) % 3];
      CInterval part;
      if (margin != 0.0) {
        if (LineWithinDistance(part, Y, p, q, margin)) UniteInto(out, set, part);
      } else if ((p.y - Y) * (q.y - Y) <= 0.0 && p.y != q.y) {
        const double t = (Y - p.y) / (q.y - p.y);
        if (t >= 0.0 && t <= 1.0) {
          const double x = p.x + t * (q.x - p.x);
          UniteInto(out, set, {x, x});
        }
      }
    }
  // A triangle that spans the band without a corner in it still crosses both band lines; one wholly inside the
  // margin's reach is caught by the corner ranges.
  return set;
}

namespace {

struct RunningMax {
  bool set = false;
  double value = 0.0;
  void Add(double v) {
    if (!set || v > value) value = v;
    set = true;
  }
};

// Where the segment p-q meets the side u = U (v within [v0, v1]) of the rectangle, for u and v the two plan axes:
// the highest z of the part of the segment on that side.
void EdgeCrossingHeight(RunningMax& max, double pu, double pv, double pz, double qu, double qv, double qz, double U,
                        double v0, double v1) {
  if (pu == U && qu == U) {
    // Lying on the side: the part within [v0, v1].
    const double lo = std::max(std::min(pv, qv), v0), hi = std::min(std::max(pv, qv), v1);
    if (lo > hi) return;
    const auto zAt = [&](double v) { return pv == qv ? std::max(pz, qz) : pz + (v - pv) / (qv - pv) * (qz - pz); };
    max.Add(std::max(zAt(lo), zAt(hi)));
    return;
  }
  if ((pu - U) * (qu - U) > 0.0) return;
  const double t = (U - pu) / (qu - pu);
  const double v = pv + t * (qv - pv);
  if (v0 <= v && v <= v1) max.Add(pz + t * (qz - pz));
}

}  // namespace

double FacetHeightInRect(const CVector3d& p0, const CVector3d& p1, const CVector3d& p2, const CInterval& x,
                         const CInterval& y) {
  RunningMax max;
  const CVector3d* corner[3] = {&p0, &p1, &p2};
  int inside = 0;
  for (const CVector3d* p : corner)
    if (x.Contains(p->x) && y.Contains(p->y)) {
      max.Add(p->z);
      ++inside;
    }
  // A triangle wholly inside the rectangle is highest at a corner.
  if (inside == 3) return max.value;
  for (int k = 0; k < 3; ++k) {
    const CVector3d& p = *corner[k];
    const CVector3d& q = *corner[(k + 1) % 3];
    for (double X : {x.lo, x.hi}) EdgeCrossingHeight(max, p.x, p.y, p.z, q.x, q.y, q.z, X, y.lo, y.hi);
    for (double Y : {y.lo, y.hi}) EdgeCrossingHeight(max, p.y, p.x, p.z, q.y, q.x, q.z, Y, x.lo, x.hi);
  }
  const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
  const double det = e1x * e2y - e1y * e2x;
  if (det != 0.0) {
    for (double X : {x.lo, x.hi})
      for (double Y : {y.lo, y.hi}) {
        const double rx = X - p0.x, ry = Y - p0.y;
        const double u = (rx * e2y - ry * e2x) / det, v = (e1x * ry - e1y * rx) / det;
        if (u >= 0 && v >= 0 && u + v <= 1) max.Add(p0.z + u * (p1.z - p0.z) + v * (p2.z - p0.z));
      }
  }
  if (max.set) return max.value;
  // Apart: the triangle's point nearest the rectangle.
  const auto rectDistance2 = [&](double px, double py) {
    const double dx = px < x.lo ? x.lo - px : (px > x.hi ? px - x.hi : 0.0);
    const double dy = py < y.lo ? y.lo - py : (py > y.hi ? py - y.hi : 0.0);
    return dx * dx + dy * dy;
  };
  double best = rectDistance2(p0.x, p0.y), bestZ = p0.z;
  for (const CVector3d* p : {&p1, &p2}) {
    const double d = rectDistance2(p->x, p->y);
    if (d < best) best = d, bestZ = p->z;
  }
  for (int k = 0; k < 3; ++k) {
    const CVector3d& p = *corner[k];
    const CVector3d& q = *corner[(k + 1) % 3];
    const double dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
    if (l2 == 0) continue;
    // The nearest approach of an edge to a rectangle it misses is at an end or at the foot of a corner.
    for (double X : {x.lo, x.hi})
      for (double Y : {y.lo, y.hi}) {
        const double t = std::clamp(((X - p.x) * dx + (Y - p.y) * dy) / l2, 0.0, 1.0);
        const double d = rectDistance2(p.x + t * dx, p.y + t * dy);
        if (d < best) best = d, bestZ = p.z + t * (q.z - p.z);
      }
  }
  return bestZ;
}
