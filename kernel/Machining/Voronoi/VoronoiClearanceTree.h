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
// fetched at once when a query enters them, a leaf's segments (kept as chains of points) are fetched as soon as
// the leaf is found in reach, and the arrays sit on huge pages where the system has them. The two boxes of a pair,
// and the segments of a leaf two at a time, are measured side by side in vector registers, each lane with the
// scalar operations.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Machining/Voronoi/Prefetch.h"

class VoronoiClearanceTree {
public:
  struct Segment {
    CVector2d a, b;
  };

  struct Circle {
    CVector2d centre;
    double radius;
  };

  // Where a query first reached a leaf: twice the index of the pair holding the leaf, plus its side in the pair.
  // A later query near the same circle walks down to the same leaf, so its path can be asked for ahead of it.
  using Hint = int32_t;
  static constexpr Hint kNoHint = -1;

  // The work of queries: how many were asked and the nodes (inner nodes and leaves) their walks visited.
  struct Work {
    int64_t queries = 0;
    int64_t nodes = 0;
  };

  // Reorders the segments in place while the tree is built.
  void Build(std::vector<Segment> segments);
  void Build(Segment* segments, int32_t count);
  // True when some segment comes nearer to the centre than radius - tolerance: the same answer as testing every
  // segment, the boxes being padded well beyond the rounding of the distances.
  bool Intrudes(const CVector2d& centre, double radius, double tolerance, Hint* hint = nullptr,
                Work* work = nullptr) const;
  // For each of two lists of circles, the index of the first one no segment intrudes (its count when there is
  // none), with the answers of Intrudes. The two lists' walks go side by side, one node of each in turn, so
  // that on a tree far beyond the caches the misses of one overlap those of the other.
  void FirstEmptyOfBoth(const Circle* a, int countA, const Circle* b, int countB, double tolerance, int& firstA,
                        int& firstB, Hint* hintA = nullptr, Hint* hintB = nullptr, Work* work = nullptr) const;

  // Asking ahead for what a query near a hint reads, in two steps an event or so apart: first the pairs on the
  // path from the hinted leaf up towards the root (kHintLevels of them), then, once its pair has come, the leaf's
  // segments.
  static constexpr int kHintLevels = 6;
  void PrefetchHintPath(Hint hint) const;
  void PrefetchHintLeaf(Hint hint) const;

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
    int32_t first;  // leaf: first point; inner node: its children's pair
    // Leaf: its segments in the low kCountBits bits, above them bit k set where segment k + 1 does not start at
    // segment k's end. Inner node: 0, or minus the pairs of its block for a block's head.
    int32_t count;
  };
  static constexpr int kCountBits = 4;
  static constexpr int32_t kCountMask = (1 << kCountBits) - 1;
  static int32_t LeafPoints(const Link& leaf) {
    return (leaf.count & kCountMask) + 1 + CountBits(static_cast<uint32_t>(leaf.count) >> kCountBits);
  }
  // The set bits of a break mask, counted in place: without a population count instruction in the target the
  // builtin is a library call on every leaf a query reads.
  static int32_t CountBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return static_cast<int32_t>((x * 0x01010101u) >> 24);
  }
  // The two children of one node, side by side in one cache line.
  struct alignas(64) Pair {
    float cx[2], cy[2], ux[2], uy[2], hu[2], hv[2];
    Link link[2];
  };

  static constexpr int kMaxDepth = 128;
  // One query under way: its circle and the nodes still to visit.
  struct Walk;
  enum class Step { kGoing, kIntrudes, kEmpty };
  Step Start(Walk& w, const CVector2d& centre, double radius, double tolerance) const;
  // Visits the next node of the walk.
  Step Advance(Walk& w) const;
  // Asks for the lines a node to be visited reads: its segments, its children's pair, or its whole block when
  // it heads one.
  void Fetch(const Link& l) const;
  // Asks for the lines of a leaf's segments.
  void FetchLeaf(const Link& leaf) const;

  Link StoreLeaf(const Segment* segments, int32_t count);

  // The leaves' segments as chains of points, a leaf's chains one after the other: a chained segment runs from
  // the previous one's end, so a leaf of one chain reads n + 1 points instead of 2n.
  std::vector<CVector2d> points_;
  std::vector<Pair> pairs_;
  // The pair holding each pair's node (-1 for the root's children): a path's pairs, known without reading them.
  std::vector<int32_t> parents_;
  Box rootBox_{};
  Link root_{0, 0};
};

[[gnu::always_inline]] inline void VoronoiClearanceTree::PrefetchHintPath(Hint hint) const {
  if (hint < 0) return;
  int32_t pair = hint >> 1;
  for (int level = 0; level < kHintLevels && pair >= 0; ++level) {
    PrefetchLine(pairs_.data() + pair);
    pair = parents_[static_cast<size_t>(pair)];
  }
}

[[gnu::always_inline]] inline void VoronoiClearanceTree::FetchLeaf(const Link& leaf) const {
  const CVector2d* const points = points_.data();
  const int32_t last = leaf.first + LeafPoints(leaf) - 1;
  for (int32_t k = leaf.first; k < last; k += 4) PrefetchLine(points + k);
  PrefetchLine(points + last);
}

[[gnu::always_inline]] inline void VoronoiClearanceTree::PrefetchHintLeaf(Hint hint) const {
  if (hint >= 0) FetchLeaf(pairs_[static_cast<size_t>(hint >> 1)].link[hint & 1]);
}
