#pragma once
// Synthetic pockets as area-clearance levels, for the tests and benchmarks of the profile links: region
// outlines (an outer boundary walked clockwise, islands counter-clockwise, straight or made of arcs) with their
// cell-edge connections, and closed passes, stored as one area-clearance toolpath per level.

#include <utility>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Geometry/Coordinates.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace pocket_testing {

// One region outline: corners, or arcs where `kinds` marks a vertex as the centre of a clockwise (4) or
// counter-clockwise (5) arc from the vertex before it to the vertex after it.
struct Outline {
  std::vector<CVector2d> points;
  std::vector<int> kinds;  // empty: all corners
  int tag = 30;
  std::vector<SubpathPair> connections;  // (connection id, vertex position)
};

// A closed pass through these corners, back to the first.
using PassLoop = std::vector<CVector2d>;

inline CEntityKey MakePocketLevel(CEntityDatabase* database, const std::vector<Outline>& outlines,
                                  const std::vector<PassLoop>& passes, float z,
                                  std::int32_t type = ToolpathType::AreaClear) {
  MsArray store;
  std::vector<GridC> regions, polylines;
  auto add = [&](const std::vector<CVector2d>& points, const std::vector<int>& kinds, int tag) {
    GridC polyline(tag);
    const int first = store.Count();
    for (std::size_t i = 0; i < points.size(); ++i) {
      store.Append(CVector3f(static_cast<float>(points[i].x), static_cast<float>(points[i].y), z));
      polyline.Append(GridVal::Make(store.Count() - 1, kinds.empty() ? 0 : kinds[i]));
    }
    polyline.Append(GridVal::Make(first));
    polyline.closed = true;
    return polyline;
  };
  for (const Outline& o : outlines) regions.push_back(add(o.points, o.kinds, o.tag));
  for (const PassLoop& p : passes) polylines.push_back(add(p, {}, 25));
  std::vector<CGridCView> regionViews, passViews;
  for (const GridC& p : regions) regionViews.push_back(p.View());
  for (const GridC& p : polylines) passViews.push_back(p.View());
  CEntityKey key;
  CEntityHolderW<CTessToolpath> holder(database, key, type);
  auto& area = dynamic_cast<CTessToolpathHorizontalArea&>(*holder.get());
  area.SetRegionGeometry(store.View(), passViews.data(), static_cast<int>(passViews.size()), regionViews.data(),
                         static_cast<int>(regionViews.size()), CEntityKey());
  for (const Outline& o : outlines) area.pairLists.push_back(o.connections);
  area.points.offset = z;
  // The size the linker compares with its smallest profile to machine.
  area.profileDiameter = 100.0;
  return key;
}

// A square of half side h about (cx, cy): an outer boundary (clockwise) or an island (counter-clockwise), with
// a vertex in the middle of its top side (position 2 of a boundary, 3 of an island) to carry a cell edge.
inline Outline Square(double x0, double y0, double x1, double y1, int tag, std::vector<SubpathPair> connections = {}) {
  const double xm = (x0 + x1) / 2.0;
  if (tag == 30) return {{{x0, y0}, {x0, y1}, {xm, y1}, {x1, y1}, {x1, y0}}, {}, 30, std::move(connections)};
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {xm, y1}, {x0, y1}}, {}, 31, std::move(connections)};
}

// A closed square pass of half side h about (cx, cy), starting at the middle of its side facing `dx`
// (+1 right, -1 left) and running counter-clockwise.
inline PassLoop SquarePass(double cx, double cy, double h, int dx) {
  const double x = cx + dx * h;
  if (dx > 0) return {{x, cy}, {x, cy + h}, {cx - h, cy + h}, {cx - h, cy - h}, {x, cy - h}};
  return {{x, cy}, {x, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {x, cy + h}};
}

}  // namespace pocket_testing
