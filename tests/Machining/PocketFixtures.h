#pragma once
// Synthetic pockets as area-clearance levels: region outlines (an outer boundary walked clockwise, islands
// counter-clockwise, straight or made of arcs) with their cell-edge connections and closed passes, stored as
// one area-clearance toolpath per level; and an independent measure of how far a point lies inside the
// pocket, worked out from the outlines alone.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Machining/ToolpathKinds.h"
#include "ToolpathTestSupport.h"

namespace pocket_testing {

using toolpath_testing::Subpath;
using toolpath_testing::Vertex;

// One region outline: corners, or arcs when `arcCentre` marks a vertex as the centre of a clockwise (4) or
// counter-clockwise (5) arc from the vertex before it to the vertex after it.
struct Outline {
  std::vector<CVector2d> points;
  std::vector<int> kinds;  // empty: all corners
  int tag = 30;
  std::vector<SubpathPair> connections;  // (connection id, vertex position)
};

// The pocket as the test measures it: polygons for straight outlines, a circle for the round one.
struct PocketShape {
  std::vector<std::vector<CVector2d>> outers;  // the tool centre stays inside
  std::vector<std::vector<CVector2d>> islands;  // and outside these
  bool circular = false;
  CVector2d circleCentre;
  double circleRadius = 0.0;
};

inline double SegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double l2 = d.Dot(d);
  const double t = l2 == 0.0 ? 0.0 : std::clamp((p - a).Dot(d) / l2, 0.0, 1.0);
  const CVector2d q = a + d * t - p;
  return std::sqrt(q.Dot(q));
}

// Positive inside the polygon: the distance to its sides, signed by ray-casting parity.
inline double SignedPolygonDistance(const CVector2d& p, const std::vector<CVector2d>& poly) {
  double best = std::numeric_limits<double>::infinity();
  bool inside = false;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const CVector2d& a = poly[i];
    const CVector2d& b = poly[(i + 1) % poly.size()];
    best = std::min(best, SegmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside ? best : -best;
}

// How far the point lies inside the pocket (negative outside).
inline double PocketClearance(const PocketShape& shape, const CVector2d& p) {
  double d = std::numeric_limits<double>::infinity();
  if (shape.circular) d = shape.circleRadius - std::hypot(p.x - shape.circleCentre.x, p.y - shape.circleCentre.y);
  for (const auto& outer : shape.outers) d = std::min(d, SignedPolygonDistance(p, outer));
  for (const auto& island : shape.islands) d = std::min(d, -SignedPolygonDistance(p, island));
  return d;
}

class PocketTest : public toolpath_testing::ToolpathTest {
protected:
  // One level: its region outlines and closed passes, at height z; the passes are the toolpath's sub-paths.
  CEntityKey MakeLevel(const std::vector<Outline>& outlines, const std::vector<Subpath>& passes, float z,
                       std::int32_t type = ToolpathType::AreaClear) {
    MsArray store;
    std::vector<GridC> regions, polylines;
    for (const Outline& o : outlines) {
      GridC polyline(o.tag);
      const int first = store.Count();
      for (std::size_t i = 0; i < o.points.size(); ++i) {
        store.Append(CVector3f(static_cast<float>(o.points[i].x), static_cast<float>(o.points[i].y), z));
        polyline.Append(GridVal::Make(store.Count() - 1, o.kinds.empty() ? 0 : o.kinds[i]));
      }
      polyline.Append(GridVal::Make(first));
      polyline.closed = true;
      regions.push_back(std::move(polyline));
    }
    for (const Subpath& s : passes) {
      GridC polyline(25);
      const int first = store.Count();
      for (std::size_t i = 0; i + 1 < s.vertices.size(); ++i) {
        store.Append(CVector3f(static_cast<float>(s.vertices[i].point.x), static_cast<float>(s.vertices[i].point.y), z));
        polyline.Append(GridVal::Make(store.Count() - 1, s.vertices[i].kind));
      }
      polyline.Append(GridVal::Make(first));
      polyline.closed = true;
      polylines.push_back(std::move(polyline));
    }
    std::vector<CGridCView> regionViews, passViews;
    for (const GridC& p : regions) regionViews.push_back(p.View());
    for (const GridC& p : polylines) passViews.push_back(p.View());
    CEntityKey key;
    CEntityHolderW<CTessToolpath> holder(Db(), key, type);
    auto& area = dynamic_cast<CTessToolpathHorizontalArea&>(*holder.get());
    area.SetRegionGeometry(store.View(), passViews.data(), static_cast<int>(passViews.size()), regionViews.data(),
                           static_cast<int>(regionViews.size()), CEntityKey());
    for (const Outline& o : outlines) area.pairLists.push_back(o.connections);
    area.points.offset = z;
    // The size the linker compares with its smallest profile to machine.
    area.profileDiameter = 100.0;
    return key;
  }
};

// A closed square pass of half side h about (cx, cy), starting at the middle of its side facing `dx`
// (+1 right, -1 left) and running counter-clockwise.
inline Subpath SquarePass(double cx, double cy, double h, int dx) {
  using toolpath_testing::V;
  const double x = cx + dx * h;
  if (dx > 0)
    return {{V(x, cy), V(x, cy + h), V(cx - h, cy + h), V(cx - h, cy - h), V(x, cy - h), V(x, cy)}, true};
  return {{V(x, cy), V(x, cy - h), V(cx + h, cy - h), V(cx + h, cy + h), V(x, cy + h), V(x, cy)}, true};
}

}  // namespace pocket_testing
