#pragma once
// Closed polylines read as polygons (the last vertex repeats the first): a validity check that logs why an
// outline is rejected, orientation tests (1 counter-clockwise, -1 clockwise, 2 degenerate), a point-in-polygon
// test and two ways to find a point safely inside.

#include <span>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// 0 when the outline is open, has a repeated point or crosses itself (warnings go to the kernel log);
// otherwise its PolygonOrientation.
int CheckPoly(const CMsArrayView& store, CGridCCursor& cursor);
// Decided at the lowest-leftmost corner, on the float points of the store.
int PolygonOrientation(const CMsArrayView& store, CGridCCursor& cursor);
// The turn at corner q, on double points indexed by the words' point indices.
int VertexOrientation(std::span<const CVector2d> points, CGridCCursor& cursor, int q);
// VertexOrientation at the lowest-leftmost corner, confirmed by counting crossings from an inside point.
int RobustPolygonOrientation(std::span<const CVector2d> points, CGridCCursor& cursor);
// Odd count of edge crossings to the right of the point (half-open in y).
bool PointInPolygon(std::span<const CVector2d> points, const std::vector<CGridVal>& words, const CVector2d& point);
// A point beside the middle of the longest edge, on side s (1: left of the edge, inside a counter-clockwise
// polygon), half-way to the nearest other feature.
CVector2d InteriorPointNearLongestEdge(std::span<const CVector2d> points, CGridCCursor& cursor, int side);
CVector2d InteriorPointNearLongestEdge(std::span<const CVector2d> points, const std::vector<CGridVal>& words, int side);
// A point in the ear at the sharpest convex corner, for a polygon of orientation a (1 or -1).
CVector2d InteriorPointNearConvexVertex(std::span<const CVector2d> points, CGridCCursor& cursor, int orientation);
// True when A-B and C-D cross (strictly inside both) or overlap on one line; `at` gets a common point.
bool SegmentsIntersect2f(const CVector2f& a, const CVector2f& b, const CVector2f& c, const CVector2f& d, CVector2f& at);
