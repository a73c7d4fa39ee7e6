#include "Geometry/RegionDiameter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Square(const CVector2d& v) { return v.Dot(v); }
double Cross(const CVector2d& o, const CVector2d& a, const CVector2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool OnArc(const CArc2d& arc, const CVector2d& q) {
  const double f = arc.FractionOf(q);
  return f >= 0.0 && f <= 1.0;
}

// Corners of the convex hull of the points (monotone chain); a point inside the hull is never farthest from
// anything, since distance is convex.
std::vector<CVector2d> HullCorners(std::vector<CVector2d> p) {
  std::sort(p.begin(), p.end(), [](const CVector2d& a, const CVector2d& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  std::vector<CVector2d> hull(2 * p.size());
  std::size_t k = 0;
  for (const auto& q : p) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], q) <= 0) --k;
    hull[k++] = q;
  }
  for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

double PointArcDistanceSquared(const CArc2d& arc, const CVector2d& point) {
  if (point == arc.centre) return arc.radius * arc.radius;
  const CVector2d far = arc.centre + UnitVector2d(arc.centre - point) * arc.radius;
  if (OnArc(arc, far)) return Square(point - far);
  return std::max(Square(point - arc.start), Square(point - arc.end));
}

double ArcArcDistanceSquared(const CArc2d& a, const CArc2d& b) {
  // With one end fixed the best is a point-arc distance; a best pair with both ends inside their arcs lies on
  // the line through the centres (or, about one centre, on opposite rays).
  double best = std::max({PointArcDistanceSquared(b, a.start), PointArcDistanceSquared(b, a.end),
                          PointArcDistanceSquared(a, b.start), PointArcDistanceSquared(a, b.end)});
  if (a.centre == b.centre) {
    auto opposite = [](const CArc2d& on, const CVector2d& from, const CArc2d& of) {
      return OnArc(on, on.centre - UnitVector2d(from - of.centre) * on.radius);
    };
    if (opposite(b, a.start, a) || opposite(b, a.end, a) || opposite(a, b.start, b) || opposite(a, b.end, b)) {
      best = std::max(best, (a.radius + b.radius) * (a.radius + b.radius));
    }
    return best;
  }
  const CVector2d u = UnitVector2d(b.centre - a.centre);
  for (double sa : {-1.0, 1.0})
    for (double sb : {-1.0, 1.0}) {
      const CVector2d p = a.centre + u * (sa * a.radius), q = b.centre + u * (sb * b.radius);
      if (OnArc(a, p) && OnArc(b, q)) best = std::max(best, Square(p - q));
    }
  return best;
}

double RegionDiameter(const CMsArrayView& store, const CGridCView& polyline) {
  CGridCCursor cursor(polyline);
  const int n = polyline.count;
  if (n == 3) {
    const CVector3d a = ToVector3d(store.Get(GridVal::Index(cursor.GetVertex(0))));
    const CVector3d b = ToVector3d(store.Get(GridVal::Index(cursor.GetVertex(1))));
    const CVector3d d = b - a;
    return std::sqrt(d.Dot(d));
  }
  std::vector<CGridVal> words(static_cast<std::size_t>(std::max(n, 0)));
  for (int p = 0; p < n; ++p) words[static_cast<std::size_t>(p)] = cursor.GetVertex(p);
  auto point = [&](int p) { return ToVector2d(store.Get2d(GridVal::Index(words[static_cast<std::size_t>(p)]))); };

  // Going along an open outline and back sweeps nothing more than the outline itself, so both read the same.
  std::vector<CVector2d> points;
  std::vector<CArc2d> arcs;
  for (int p = 0; p < n; ++p) {
    const int kind = GridVal::Kind(words[static_cast<std::size_t>(p)]);
    const bool centre = kind >= GridVal::kClockwiseCentre && kind <= GridVal::kVerticalCentreFlagClear;
    if (!centre || p == 0 || p == n - 1) {
      points.push_back(point(p));
      continue;
    }
    // A vertical arc projects onto its chord; a planar arc keeps its bulge.
    if (GridVal::IsPlanarArcCentre(words[static_cast<std::size_t>(p)])) {
      // An arc from a point back to itself has no sweep: its end points stand for it.
      const CArc2d arc(point(p - 1), point(p), point(p + 1), kind == GridVal::kClockwiseCentre);
      if (!(arc.start == arc.end)) arcs.push_back(arc);
    }
  }
  const std::vector<CVector2d> hull = HullCorners(points);
  double best = 0.0;
  for (std::size_t i = 0; i < hull.size(); ++i)
    for (std::size_t j = i + 1; j < hull.size(); ++j) best = std::max(best, Square(hull[i] - hull[j]));
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const CArc2d& arc = arcs[k];
    for (const auto& q : hull) best = std::max(best, PointArcDistanceSquared(arc, q));
    // From m = k: an arc of more than half a turn holds a wider pair of its own.
    for (std::size_t m = k; m < arcs.size(); ++m) best = std::max(best, ArcArcDistanceSquared(arc, arcs[m]));
  }
  return std::sqrt(best);
}
