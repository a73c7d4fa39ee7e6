#pragma once
// A bounding-box tree over the boundary segments of one build attempt: tells whether any boundary point lies
// inside a circle, so that only empty circles become diagram vertices. Built in O(n log n); a query visits the
// boxes that come nearer to the centre than the radius.
//
// The boxes are turned to the main axis of their segments' ends: a dense comb of long thin slanted segments
// fills its axis-aligned boxes with empty space, so that every small circle near it met dozens of them.
//
// At a million segments the tree no longer fits in the nearer caches, so its layout is chosen for the misses:
// the two children of a node share one 64-byte line, the pairs of three levels of a subtree lie together and are
// fetched at once when a query enters them, a leaf's segments are fetched as soon as the leaf is found in reach,
// and the arrays sit on huge pages where the system has them. The two boxes of a pair, and the segments of a
// leaf two at a time, are measured side by side in vector registers, each lane with the scalar operations.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"

class VoronoiClearanceTree {
public:
  void Build(std::vector<CVector2d> segmentEnds);  // pairs (a, b)
  // True when some segment comes nearer to the centre than radius - tolerance: the same answer as testing every
  // segment, the boxes being padded well beyond the rounding of the distances.
  bool Intrudes(const CVector2d& centre, double radius, double tolerance) const;

  struct Segment {
    CVector2d a, b;
  };

private:
  // Single-precision boxes keep more of the tree in cache. The second axis is the first turned a quarter, so
  // the frame is exact up to a common scale within one part in 2^22 of 1.
  struct Box {
    float cx, cy;   // centre
    float ux, uy;   // first axis
    float hu, hv;   // half extents along the axes, padded and rounded outwards
  };
  // Where a node's contents are: a leaf's segments, or an inner node's pair of children.
  struct Link {
    int32_t first;  // leaf: first segment; inner node: its children's pair
    int32_t count;  // segments of a leaf; 0 for an inner node, minus the pairs of its block for a block's head
  };
  // The two children of one node, side by side in one cache line.
  struct alignas(64) Pair {
    float cx[2], cy[2], ux[2], uy[2], hu[2], hv[2];
    Link link[2];
  };

  std::vector<Segment> segments_;  // in leaf order
  std::vector<Pair> pairs_;
  Box rootBox_{};
  Link root_{0, 0};
};
