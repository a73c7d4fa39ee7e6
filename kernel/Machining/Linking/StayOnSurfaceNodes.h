#pragma once
// The nodes of a stay-on-surface link path: each wraps one of two candidate circles (or nothing, a plain
// point) from the point where the path arrives to the point where it leaves; consecutive nodes are joined by
// straight moves.

#include <cstdint>
#include <list>

#include "Geometry/Coordinates.h"

struct CLinkCircle {
  CVector2d centre;
  double radius = 0.0;     // 0 makes the circle a point
  bool clockwise = false;  // sense of the node's arc from its entry to its exit
  bool corner = false;     // a circle of a cell-edge crossing node
  std::int32_t crossing = -1;
};

struct CLinkPathNode {
  CLinkPathNode() = default;
  CLinkPathNode(const CVector2d& centre, double radius, bool clockwise, const CVector2d& entry_, const CVector2d& exit_)
      : entry(entry_), exit(exit_) {
    circle0 = {centre, radius, clockwise, false, -1};
    circle1 = {centre, radius, clockwise, false, -1};
  }

  CLinkCircle circle0;
  CLinkCircle circle1;
  std::int32_t selector = -1;  // -1 wraps circle0, 1 wraps circle1, 2 wraps nothing
  CVector2d entry;
  std::int32_t entryCell = -1;
  CVector2d exit;
  std::int32_t exitCell = -1;

  bool WrapsCircle() const { return selector == -1 || selector == 1; }
  const CLinkCircle& SelectedCircle() const { return selector == 1 ? circle1 : circle0; }
  bool SelectedClockwise() const { return SelectedCircle().clockwise; }
};

// Nodes in path order; list positions stay valid while other nodes are inserted or removed.
using CLinkPathNodeList = std::list<CLinkPathNode>;

// A point node: a circle of radius 0 at the point, entered and left there.
inline CLinkPathNode PointNode(const CVector2d& p) { return CLinkPathNode(p, 0.0, true, p, p); }
