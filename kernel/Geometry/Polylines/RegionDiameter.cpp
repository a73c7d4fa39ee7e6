#include "Geometry/Polylines/RegionDiameter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/DirectionRange.h"
#include "Geometry/Polylines/RegionHull.h"

namespace {

double Square(const CVector2d& v) { return v.Dot(v); }

bool OnArc(const CArc2d& arc, const CVector2d& q) {
  const double f = arc.FractionOf(q);
  return f >= 0.0 && f <= 1.0;
}

// A hull element: its range and, for an arc, the arc.
struct CHullElement {
  CDirectionRange range;
  bool isArc = false;
  CArc2d arc;
  CVector2d point;
};

// The outward direction of the edge from a to b.
CVector2d EdgeNormal(const CVector2d& a, const CVector2d& b, bool clockwise) {
  return clockwise ? PerpLeft(b - a) : PerpRight(b - a);
}

CDirectionRange TurnBetween(int node, const CVector2d& in, const CVector2d& out, bool clockwise) {
  return clockwise ? CDirectionRange::Between(node, out.DiamondAngle(), in.DiamondAngle())
                   : CDirectionRange::Between(node, in.DiamondAngle(), out.DiamondAngle());
}

// Elements of the hull in list order. `ring` holds the live nodes without the closing copy of the first.
std::vector<CHullElement> CollectElements(const CRegionHull& hull, const std::vector<int>& ring) {
  std::vector<CHullElement> elements;
  const bool clockwise = hull.Clockwise();
  const std::size_t m = ring.size();
  for (std::size_t k = 0; k < m; ++k) {
    const int node = ring[k];
    CHullElement e;
    e.point = hull.PointOf(node);
    if (hull.IsCentre(node)) {
      e.isArc = true;
      e.arc = hull.ArcOf(node);
      e.range = TurnBetween(node, e.arc.startVector, e.arc.endVector, clockwise);
      elements.push_back(e);
      continue;
    }
    const int before = ring[(k + m - 1) % m], after = ring[(k + 1) % m];
    const bool arcIn = hull.IsCentre(before), arcOut = hull.IsCentre(after);
    const CVector2d in = arcIn ? e.point - hull.PointOf(before) : EdgeNormal(hull.PointOf(before), e.point, clockwise);
    const CVector2d out = arcOut ? e.point - hull.PointOf(after) : EdgeNormal(e.point, hull.PointOf(after), clockwise);
    e.range = TurnBetween(node, in, out, clockwise);
    if (arcIn || arcOut) {
      // A corner beside an arc holds a range of its own only where the outline really turns there; a tangent
      // junction has none (its one direction belongs to the arc).
      const double turn = in.x * out.y - in.y * out.x;
      if (!(clockwise ? turn < 0.0 : turn > 0.0) || e.range.extent >= 2.0) continue;
    }
    elements.push_back(e);
  }
  return elements;
}

double PairDistanceSquared(const CHullElement& a, const CHullElement& b) {
  if (a.isArc && b.isArc) return ArcArcDistanceSquared(a.arc, b.arc);
  if (a.isArc) return PointArcDistanceSquared(a.arc, b.point);
  if (b.isArc) return PointArcDistanceSquared(b.arc, a.point);
  return Square(a.point - b.point);
}

// Every pair of live nodes and arcs, an arc with itself too: the measure of a hull too small for the passes or
// with a single element, and the fallback when no pair of ranges is antipodal.
double AllPairsSquared(const CRegionHull& hull, const std::vector<int>& nodes) {
  double best = 0.0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (hull.IsCentre(nodes[i])) {
      const CArc2d arc = hull.ArcOf(nodes[i]);
      for (std::size_t j = i; j < nodes.size(); ++j)
        if (hull.IsCentre(nodes[j])) best = std::max(best, ArcArcDistanceSquared(arc, hull.ArcOf(nodes[j])));
      for (int other : nodes)
        if (!hull.IsCentre(other)) best = std::max(best, PointArcDistanceSquared(arc, hull.PointOf(other)));
      continue;
    }
    for (std::size_t j = i + 1; j < nodes.size(); ++j)
      if (!hull.IsCentre(nodes[j])) best = std::max(best, Square(hull.PointOf(nodes[i]) - hull.PointOf(nodes[j])));
  }
  return best;
}

}  // namespace

double PointArcDistanceSquared(const CArc2d& arc, const CVector2d& point) {
  if (point == arc.centre) return arc.radius * arc.radius;
  const CVector2d far = arc.centre + UnitVector2d(arc.centre - point) * arc.radius;
  if (OnArc(arc, far)) return Square(point - far);
  // Off the arc the distance falls away from the far point both ways round, so one end holds the largest.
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
    if (opposite(b, a.start, a) || opposite(b, a.end, a) || opposite(a, b.start, b) || opposite(a, b.end, b))
      best = std::max(best, (a.radius + b.radius) * (a.radius + b.radius));
    return best;
  }
  const CVector2d u = UnitVector2d(b.centre - a.centre);
  const CVector2d p = a.centre - u * a.radius, q = b.centre + u * b.radius;
  if (OnArc(a, p) && OnArc(b, q)) best = std::max(best, Square(p - q));
  return best;
}

double RegionDiameter(const CMsArrayView& store, const CGridCView& polyline) {
  if (polyline.count == 3) {
    CGridCCursor cursor(polyline);
    const CGridVal first = cursor.GetVertex(0), middle = cursor.GetVertex(1), last = cursor.GetVertex(2);
    const CVector3f a = store.Get(GridVal::Index(first)), b = store.Get(GridVal::Index(middle));
    // Only the loop there and back between two points; an open path of three vertices is a region like any.
    if (a == store.Get(GridVal::Index(last)) && !GridVal::IsPlanarArcCentre(middle)) {
      const CVector3d d = ToVector3d(b) - ToVector3d(a);
      return std::sqrt(d.Dot(d));
    }
  }
  const CRegionHull hull(store, polyline);
  std::vector<int> ring = hull.LiveNodes();
  if (hull.LiveCount() < 5) return std::sqrt(AllPairsSquared(hull, ring));
  if (ring.size() > 1 && hull.PointOf(ring.front()) == hull.PointOf(ring.back())) ring.pop_back();

  const std::vector<CHullElement> elements = CollectElements(hull, ring);
  // A single element pairs with nothing but itself: its neighbours and, for an arc, its own far pair measure it.
  if (elements.size() == 1) return std::sqrt(AllPairsSquared(hull, ring));
  double best = -1.0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // An arc of more than half a turn holds a widest pair of its own.
    for (std::size_t j = elements[i].isArc ? i : i + 1; j < elements.size(); ++j)
      if (CDirectionRange::IsAntipodal(elements[i].range, elements[j].range))
        best = std::max(best, PairDistanceSquared(elements[i], elements[j]));
  }
  if (best < 0.0) best = AllPairsSquared(hull, ring);
  return std::sqrt(best);
}
