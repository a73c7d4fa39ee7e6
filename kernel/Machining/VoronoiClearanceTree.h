#pragma once
// A bounding-box tree over the boundary segments of one build attempt: tells whether any boundary point lies
// inside a circle, so that only empty circles become diagram vertices. Built in O(n log n); a query visits the
// boxes that come nearer to the centre than the radius.
//
// The boxes are turned to the main axis of their segments' ends: a dense comb of long thin slanted segments
// fills its axis-aligned boxes with empty space, so that every small circle near it met dozens of them.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"

class VoronoiClearanceTree {
public:
  void Build(std::vector<CVector2d> segmentEnds);  // pairs (a, b)
  // True when some segment comes nearer to the centre than radius - tolerance: the same answer as testing every
  // segment, the boxes being padded well beyond the rounding of the distances.
  bool Intrudes(const CVector2d& centre, double radius, double tolerance) const;

private:
  // Single-precision boxes keep more of the tree in cache. The second axis is the first turned a quarter, so
  // the frame is exact up to a common scale within one part in 2^22 of 1.
  struct Node {
    float cx, cy;   // centre
    float ux, uy;   // first axis
    float hu, hv;   // half extents along the axes, padded and rounded outwards
    int32_t first;  // leaf: first segment; inner node: first of its two children
    int32_t count;  // segments of a leaf; 0 for an inner node
  };
  double NodeDistance(const Node& node, const CVector2d& p) const;

  std::vector<CVector2d> ends_;  // pairs, in leaf order
  std::vector<Node> nodes_;
};
