#pragma once
// A bounding-box tree over the boundary segments of one build attempt: tells whether any boundary point lies
// inside a circle, so that only empty circles become diagram vertices. Built in O(n log n); a query visits the
// boxes that come nearer to the centre than the radius, so an empty circle costs about log n boxes per place
// where the boundary comes near it, however large it is.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"

class VoronoiClearanceTree {
public:
  void Build(std::vector<CVector2d> segmentEnds);  // pairs (a, b)
  // True when some segment comes nearer to the centre than radius - tolerance.
  bool Intrudes(const CVector2d& centre, double radius, double tolerance) const;

private:
  // Boxes rounded outwards to single precision: half the size keeps more of the tree in cache, and a box that
  // only grows never hides a segment.
  struct Node {
    float x0, y0, x1, y1;
    int32_t first;  // leaf: first segment; inner node: first of its two children
    int32_t count;  // segments of a leaf; 0 for an inner node
  };
  std::vector<CVector2d> ends_;  // pairs, in leaf order
  std::vector<Node> nodes_;
};
