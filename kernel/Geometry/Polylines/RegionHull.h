#pragma once
// The working state of one region measurement: the outline reduced to its convex hull in place, convex arcs
// kept as arcs and joined to their neighbours by tangent lines. An open outline is walked there and back.

#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/WorkAllocator.h"

class CRegionHull {
public:
  // Where a node's word points: the input store, the computed tangent points, or nowhere (deleted).
  static constexpr int kStoreTag = 1;
  static constexpr int kComputedTag = -1;
  static constexpr int kDeletedTag = 0;

  struct Node {
    int tag = kDeletedTag;
    CGridVal word = 0;
    int prev = -1;
    int next = -1;
  };

  // Nodes closer than this to an arc end make the arc straight; cosines within this of zero are tangent.
  static constexpr double kMergeDistanceSquared = 0.0003 * 0.0003;
  static constexpr double kSideTolerance = 0.0004;

  // Builds the node list and runs the hull passes.
  CRegionHull(const CMsArrayView& store, const CGridCView& polyline);

  int LiveCount() const { return live_; }
  bool Clockwise() const { return clockwise_; }
  // Live nodes in list order, the closing node (a copy of the first) included.
  std::vector<int> LiveNodes() const;
  const Node& NodeAt(int node) const { return nodes_[static_cast<std::size_t>(node)]; }
  CVector2d PointOf(int node) const;
  bool IsCentre(int node) const { return GridVal::IsPlanarArcCentre(NodeAt(node).word); }
  // The arc of a live centre node, from the live node before it to the live node after it.
  CArc2d ArcOf(int centre) const;
  std::size_t ComputedCount() const { return computed_.size(); }

  // The tangent point from p to the circle on the outline's side; false when p is not outside the circle.
  bool TangentPoint(const CVector2d& centre, double radius, const CVector2d& p, bool side, CVector2d& t) const;
  // The outer common tangent from the first circle to the second, with both circles inside the outline.
  bool CommonTangent(const CArc2d& k1, const CArc2d& k2, CVector2d& t1, CVector2d& t2) const;

private:
  // The cursor of a pass around one non-centre node.
  struct Junction {
    int previous = -1, arriving = -1, current = -1, leaving = -1, next = -1;  // arriving/leaving: centres or -1
    int insertBefore = -1;  // where a new tangent node goes
  };

  int Append(int tag, CGridVal word);
  void InsertBefore(int at, int tag, CGridVal word);
  void Delete(int node);
  void Refer(int node, const CVector2d& point);
  int NextLive(int node) const;
  int PrevLive(int node) const;
  int FirstLive() const;
  int LastLive() const;

  void DropConcaveArcs();
  // One walk over the list; the number of changes.
  int Pass();
  bool Treat(const Junction& j);
  bool TreatCorner(const Junction& j);
  // One arc at current, arriving or leaving, the other side straight.
  bool TreatArc(const Junction& j, bool leaving);
  bool TreatArcs(const Junction& j);
  // Where a point on an arc's circle lies: -1 before its start, 0 on it, 1 beyond its end.
  static int PlaceOnArc(const CArc2d& arc, const CVector2d& q);
  bool Near(const CVector2d& a, const CVector2d& b) const;

  CMsArrayView store_;
  std::vector<Node, WorkAllocator<Node>> nodes_{NewArrayAllocator<WorkAllocator<Node>>()};
  std::vector<CVector2d, WorkAllocator<CVector2d>> computed_{NewArrayAllocator<WorkAllocator<CVector2d>>()};
  int head_ = -1;  // the first node appended; the list closes behind it
  bool clockwise_ = false;
  int live_ = 0;
};
