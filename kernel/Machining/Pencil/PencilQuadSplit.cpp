/*
 * Splits one quad of the pencil net into four. Split drops a centre point, creates and links the
 * quadrants, then forces a midpoint onto each outer side. A quad owns its right and top edges, so
 * those are handed down to the quadrants, while the left and bottom sides are refined on the edge
 * of whichever cell lies across. Only when the quadrants have their corners can the inner sides be
 * refined. Neighbours whose shared side was refined are queued again along with the quadrants.
 */
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "Runtime/Exceptions.h"

namespace {

[[noreturn]] void AlgorithmFailure(int line) {
  throw CExceptionSourceLocation("fullpennet", line, MessageId::GenericAlgorithmFailure);
}

float Midway(float a, float b) { return a == b ? a : (a + b) / 2.0f; }

// Points on a side shared with another grid cell (or the grid's border) join the net's shared list.
bool SideShared(const CPencilCell& quad, int side) {
  // Climbs to the nearest ancestor with a neighbour on this side. Inner sides always meet a
  // sibling, so reaching the root means that the side lies on the border of the grid cell, which
  // counts as shared.
  for (const CPencilCell* c = &quad; c; c = c->parent) {
    if (c->kind == CPencilCell::Root) return true;
    if (c->neighbours[side]) return c->neighbours[side]->gridCell != quad.gridCell;
  }
  AlgorithmFailure(__LINE__);
}

// The split point of a side that a forced refinement made or found.
CPencilPoint* MidpointOf(const CPencilEdgeNode* status) {
  // Only a point node carries a point as its payload. An empty status, or one with a sign, means
  // that the side was not split, and the net cannot go on from there.
  if (status == PencilMarkers::None() || PencilStatusSign(status) != 0) AlgorithmFailure(__LINE__);
  return static_cast<CPencilPoint*>(status->payload);
}

}  // namespace

void CPencilNet::Split(CPencilCell& r, const CPencilBiTangentCriteria& criteria) {
  using C = CPencilCell;
  CPencilGridCell& g = *r.gridCell;
  CPencilPoint* ll = r.corners[C::kLowerLeft];
  CPencilPoint* lr = r.corners[C::kLowerRight];
  CPencilPoint* ur = r.corners[C::kUpperRight];
  CPencilPoint* ul = r.corners[C::kUpperLeft];
  if (!ll || !lr || !ur || !ul) AlgorithmFailure(__LINE__);
  CPencilPoint* centre = DropPoint(g, Midway(ll->x, lr->x), Midway(ll->y, ul->y), false);

  C* quadrant[4];
  // The order is lower left, lower right, upper right, upper left, matching the links set below.
  // The quadrants are held by address from here on, so subCells must not move its elements as it
  // grows.
  for (int k = 0; k < 4; ++k) quadrant[k] = &g.subCells.emplace_back(&r, C::LowerLeft + k, nextCellId++, centre);
  C& a = *quadrant[0];
  C& c = *quadrant[1];
  C& e = *quadrant[2];
  C& u = *quadrant[3];
  for (int k = 0; k < 4; ++k) r.children[k] = quadrant[k];
  a.neighbours[C::kRight] = &c;
  c.neighbours[C::kLeft] = &a;
  c.neighbours[C::kAbove] = &e;
  e.neighbours[C::kBelow] = &c;
  e.neighbours[C::kLeft] = &u;
  u.neighbours[C::kRight] = &e;
  u.neighbours[C::kBelow] = &a;
  a.neighbours[C::kAbove] = &u;

  // Right side, owned.
  EdgeRefinement rightSide{lr, ur, &r.rightEdge};
  // Without the forced split the edge could stay whole, and MidpointOf would then throw.
  rightSide.force = true;
  rightSide.vertical = true;
  rightSide.pointFlag = SideShared(r, C::kRight);
  const bool refinedRight = RefineEdge(g, rightSide, r.rightEdge.status, criteria);
  {
    CPencilEdgeNode* m = r.rightEdge.status;
    CPencilPoint* mid = MidpointOf(m);
    c.corners[C::kUpperRight] = mid;
    e.corners[C::kLowerRight] = mid;
    C* across = r.neighbours[C::kRight];
    // Links run both ways, and only between quads of equal size. Next to an unsplit neighbour the
    // quadrant's link stays null, and lookups climb to the parent instead.
    if (across && !across->IsLeaf()) {
      c.neighbours[C::kRight] = across->children[C::kLowerLeft];
      across->children[C::kLowerLeft]->neighbours[C::kLeft] = &c;
      e.neighbours[C::kRight] = across->children[C::kUpperLeft];
      across->children[C::kUpperLeft]->neighbours[C::kLeft] = &e;
    }
    // The statuses of both halves are taken from m before DropSplitNode lets go of it. Clearing
    // the parent's status last leaves the quadrants as the only holders of this side.
    c.rightEdge.status = m->lowStatus;
    e.rightEdge.status = m->highStatus;
    r.rightEdge.SplitAt(m, c.rightEdge, e.rightEdge);
    r.rightEdge.DropSplitNode(m);
    r.rightEdge.status = PencilMarkers::None();
  }

  // Top side, owned.
  EdgeRefinement topSide{ul, ur, &r.topEdge};
  topSide.force = true;
  topSide.vertical = false;
  topSide.pointFlag = SideShared(r, C::kAbove);
  const bool refinedTop = RefineEdge(g, topSide, r.topEdge.status, criteria);
  {
    CPencilEdgeNode* m = r.topEdge.status;
    CPencilPoint* mid = MidpointOf(m);
    u.corners[C::kUpperRight] = mid;
    e.corners[C::kUpperLeft] = mid;
    C* across = r.neighbours[C::kAbove];
    if (across && !across->IsLeaf()) {
      u.neighbours[C::kAbove] = across->children[C::kLowerLeft];
      across->children[C::kLowerLeft]->neighbours[C::kBelow] = &u;
      e.neighbours[C::kAbove] = across->children[C::kLowerRight];
      across->children[C::kLowerRight]->neighbours[C::kBelow] = &e;
    }
    u.topEdge.status = m->lowStatus;
    e.topEdge.status = m->highStatus;
    r.topEdge.SplitAt(m, u.topEdge, e.topEdge);
    r.topEdge.DropSplitNode(m);
    r.topEdge.status = PencilMarkers::None();
  }

  // Left and bottom sides, owned across: split there unless the quad across split them already.
  const auto splitAcross = [&](int side, C*& queued) -> bool {
    const bool vertical = side == C::kLeft;
    C* across = r.neighbours[side];
    // The neighbour's own split has already put a midpoint on this side, so nothing is refined and
    // nothing is queued.
    if (across && !across->IsLeaf()) return false;
    if (across) {
      CPencilEdge& edge = vertical ? across->rightEdge : across->topEdge;
      EdgeRefinement s{ll, vertical ? ul : lr, &edge};
      s.force = true;
      s.vertical = vertical;
      s.pointFlag = SideShared(r, side);
      queued = across;
      return RefineEdge(g, s, edge.status, criteria);
    }
    EdgeRefinement s;
    // No neighbour of equal size: the side is only a stretch of a larger cell's edge. The two
    // nodes bound that stretch, while start and end are the corners of the whole edge.
    C* n = FindNeighbourInterval(r, s.lowNode, s.highNode, s.highSide, vertical ? 1 : 0);
    CPencilEdge& edge = vertical ? n->rightEdge : n->topEdge;
    s.start = n->corners[vertical ? C::kLowerRight : C::kUpperLeft];
    s.end = n->corners[C::kUpperRight];
    s.edge = &edge;
    s.force = true;
    s.vertical = vertical;
    s.pointFlag = SideShared(r, side);
    queued = n;
    return RefineEdge(g, s, edge.status, criteria);
  };
  const auto midpointAcross = [&](int side) -> CPencilPoint* {
    const bool vertical = side == C::kLeft;
    C* across = r.neighbours[side];
    if (across && !across->IsLeaf()) {
      // The upper right child touches both the right and the top side of its parent, so one of its
      // corners is the midpoint in either case: lower right for a left side, upper left for a
      // bottom side.
      C* child = across->children[C::kUpperRight];
      return vertical ? child->corners[C::kLowerRight] : child->corners[C::kUpperLeft];
    }
    if (across) return MidpointOf(vertical ? across->rightEdge.status : across->topEdge.status);
    CPencilEdgeNode* lowNode;
    CPencilEdgeNode* highNode;
    bool highSide;
    // Looked up again after the refinement, because the status of this stretch now holds the new
    // midpoint node. At least one level was climbed to get here, so the node read below exists.
    FindNeighbourInterval(r, lowNode, highNode, highSide, vertical ? 1 : 0);
    return MidpointOf(highSide ? lowNode->highStatus : highNode->lowStatus);
  };

  C* queuedLeft = nullptr;
  const bool refinedLeft = splitAcross(C::kLeft, queuedLeft);
  {
    // Must follow splitAcross, which makes the midpoint if there is none yet.
    CPencilPoint* mid = midpointAcross(C::kLeft);
    a.corners[C::kUpperLeft] = mid;
    u.corners[C::kLowerLeft] = mid;
    C* across = r.neighbours[C::kLeft];
    if (across && !across->IsLeaf()) {
      a.neighbours[C::kLeft] = across->children[C::kLowerRight];
      across->children[C::kLowerRight]->neighbours[C::kRight] = &a;
      u.neighbours[C::kLeft] = across->children[C::kUpperRight];
      across->children[C::kUpperRight]->neighbours[C::kRight] = &u;
    }
  }
  C* queuedBelow = nullptr;
  const bool refinedBelow = splitAcross(C::kBelow, queuedBelow);
  {
    CPencilPoint* mid = midpointAcross(C::kBelow);
    a.corners[C::kLowerRight] = mid;
    c.corners[C::kLowerLeft] = mid;
    C* across = r.neighbours[C::kBelow];
    if (across && !across->IsLeaf()) {
      a.neighbours[C::kBelow] = across->children[C::kUpperLeft];
      across->children[C::kUpperLeft]->neighbours[C::kAbove] = &a;
      c.neighbours[C::kBelow] = across->children[C::kUpperRight];
      across->children[C::kUpperRight]->neighbours[C::kAbove] = &c;
    }
  }

  // The quad is no longer a leaf, so its quadrants take its place among the pending cells.
  g.pendingSet.erase(&r);
  for (C* q : quadrant) g.Enqueue(q, true);
  // The queued pointer stays null when the cell across was already split, and that case returns
  // false as well.
  if (refinedLeft && queuedLeft) g.Enqueue(queuedLeft, false);
  if (refinedBelow && queuedBelow) g.Enqueue(queuedBelow, false);
  if (refinedRight)
    if (C* n = NeighbourOrAncestors(r, C::kRight)) g.Enqueue(n, false);
  if (refinedTop)
    if (C* n = NeighbourOrAncestors(r, C::kAbove)) g.Enqueue(n, false);

  // The four inner sides, on fresh edges, with points of this grid cell alone.
  const auto refineInner = [&](C& owner, CPencilPoint* from, CPencilPoint* to, bool vertical) {
    EdgeRefinement s{from, to, vertical ? &owner.rightEdge : &owner.topEdge};
    s.vertical = vertical;
    s.pointFlag = false;
    RefineEdge(g, s, s.edge->status, criteria);
  };
  // The lower left quadrant owns two inner sides, the upper left and lower right one each; the
  // upper right owns none. For a quad from (0, 0) to (4, 4) the first runs from (2, 0) to (2, 2).
  refineInner(a, a.corners[C::kLowerRight], centre, true);
  refineInner(a, a.corners[C::kUpperLeft], centre, false);
  refineInner(u, centre, u.corners[C::kUpperRight], true);
  refineInner(c, centre, c.corners[C::kUpperRight], false);
}
