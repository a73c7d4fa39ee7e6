#pragma once
// The convex hull in XY of boundaries, curve triangulations and toolpath frags, written as one new closed
// boundary named "Convex Hull".

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/Polyline.h"

class CEntityDatabase;

// The hull of a 2D point set: the corners, counter-clockwise by angle around the centroid.
class CConvexHull2d {
public:
  struct Candidate {
    std::int32_t index = 0;
    double angle = 0.0;
  };

  // Fewer than three corners remain when the points are collinear or coincide: there is no hull then.
  void Build(const CVector2d* points, std::int32_t count);
  bool HasHull() const { return order.size() >= 3; }
  // The corners' indices in order, then the first again.
  template <class Alloc>
  void IndexPolyline(Templ_GridC<Alloc>& polyline) const {
    for (const Candidate& c : order) polyline.Append(GridVal::Make(c.index, 0));
    if (!order.empty()) polyline.Append(GridVal::Make(order.front().index, 0));
    polyline.closed = !order.empty();
  }

  std::vector<Candidate> order;
  const CVector2d* points = nullptr;
  std::int32_t count = 0;
  CVector2d centroid;
};

// The key of the first frag of the hull boundary of the entities, or null when there is no hull (no input,
// fewer than three points, or all of them on one line).
CEntityKey ConvexHullBoundary(CEntityDatabase* database, const EntityList& entities);
