/*
 * Finds the crossings on the four sides of a quad and judges the step between two chain links. An
 * edge is a binary tree of point nodes whose leaf statuses carry a sign: 1 for an unused crossing,
 * -1 for a used one. The right and top sides are read from the quad's own edges, the bottom and
 * left sides from the cells across, which may be finer or coarser than the quad. ToLink then turns
 * a found crossing into a chain link, and the step tests compare two such links.
 */
#include "Machining/Pencil/PencilSideCrossings.h"

#include <cmath>

#include "Geometry/Curves/StepCriteria.h"
#include "Runtime/Exceptions.h"

namespace {

// Set in the contact code of both end points once a link refers to them.
constexpr std::uint32_t kKeepMark = 0x80000000u;

bool IsPointNode(const CPencilEdgeNode* status) {
  return status != PencilMarkers::None() && PencilStatusSign(status) == 0;
}

// The stretch between two neighbouring nodes has its status on one of them, and highSide tells
// which. Returned by reference so that callers can change the mark in place. The chosen node must
// not be None.
CPencilEdgeNode*& StatusWord(CPencilEdgeNode* lowNode, CPencilEdgeNode* highNode, bool highSide) {
  return highSide ? lowNode->highStatus : highNode->lowStatus;
}

struct Entry {
  CPencilEdgeNode* lowNode;
  CPencilEdgeNode* highNode;
  bool highSide;
  CPencilCell* across;
};

// The upper half is pushed first, so that the lower half is taken first.
void PushHalves(std::vector<Entry>& stack, const Entry& entry, CPencilEdgeNode* m, bool vertical) {
  // If the cell across is split, each half goes on with the child that touches it, so a crossing
  // ends up with the smallest cell beside it.
  CPencilCell* x = entry.across;
  const bool split = x && !x->IsLeaf();
  if (m->highStatus != PencilMarkers::None())
    stack.push_back({m, entry.highNode, true,
                     split ? x->children[vertical ? CPencilCell::kUpperLeft : CPencilCell::kLowerRight] : x});
  if (m->lowStatus != PencilMarkers::None())
    stack.push_back({entry.lowNode, m, false, split ? x->children[CPencilCell::kLowerLeft] : x});
}

CToolPosition Position(const CPencilSample& s) { return {s.x, s.y, s.z, s.contact}; }

}  // namespace

CPencilChainLink CPencilCrossingRef::ToLink(const CPencilCell& q, bool vertical, bool acrossOwned) const {
  const CPencilCell& cell = acrossOwned ? *across : q;
  // Without a node the stretch reaches the end of the edge, so the point is a corner of the cell
  // that owns the edge.
  CPencilPoint* low = lowNode != PencilMarkers::None()
                          ? static_cast<CPencilPoint*>(lowNode->payload)
                          : cell.corners[vertical ? CPencilCell::kLowerRight : CPencilCell::kUpperLeft];
  CPencilPoint* high = highNode != PencilMarkers::None() ? static_cast<CPencilPoint*>(highNode->payload)
                                                         : cell.corners[CPencilCell::kUpperRight];
  low->contact.code |= kKeepMark;
  high->contact.code |= kKeepMark;
  CPencilSamplePair* pair =
      status == PencilMarkers::BarePlus() ? nullptr : static_cast<CPencilSamplePair*>(status->payload);
  // Orders the points counterclockwise around q: left to right along the bottom, up the right
  // side, right to left along the top, down the left side. The flag records that high came first.
  if (vertical == acrossOwned) return {high, low, true, pair};
  return {low, high, false, pair};
}

void CollectEdgeCrossings(CPencilCell& e, CPencilCrossingList& list, CPencilEdgeNode* lowNode,
                          CPencilEdgeNode* highNode, bool highSide, CPencilCell* across, bool vertical, int reset) {
  CPencilEdgeNode* const none = PencilMarkers::None();
  std::vector<Entry> stack;
  // With no bounding node the status sits on the edge itself, so StatusWord cannot be used and the
  // first level is handled here.
  if (lowNode == none && highNode == none) {
    CPencilEdgeNode*& w = vertical ? e.rightEdge.status : e.topEdge.status;
    if (w == none) return;
    if (PencilStatusSign(w) == -1) {
      if (reset != 1) return;
      PencilStatusMarkUnused(w);
    }
    if (PencilStatusSign(w) == 1) {
      list.push_back({none, none, w, false, across});
      return;
    }
    PushHalves(stack, {none, none, false, across}, w, vertical);
  } else {
    stack.push_back({lowNode, highNode, highSide, across});
  }
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    CPencilEdgeNode*& w = StatusWord(entry.lowNode, entry.highNode, entry.highSide);
    const int sign = PencilStatusSign(w);
    if (sign != 0) {
      // With reset 1 a used crossing becomes unused first, so the sign is read again below and the
      // crossing is collected too.
      if (sign == -1 && reset == 1) PencilStatusMarkUnused(w);
      if (PencilStatusSign(w) == 1) list.push_back({entry.lowNode, entry.highNode, w, entry.highSide, entry.across});
    } else if (w != none) {
      PushHalves(stack, entry, w, vertical);
    }
  }
}

// Climbs from q until an ancestor has a neighbour on this side, then walks the same path down that
// neighbour's edge. If q has a neighbour itself, both nodes stay None, which means the whole edge.
CPencilCell* FindNeighbourInterval(const CPencilCell& q, CPencilEdgeNode*& lowNode, CPencilEdgeNode*& highNode,
                                   bool& highSide, int side) {
  const int across = side == 0 ? CPencilCell::kBelow : CPencilCell::kLeft;
  std::vector<bool> lowerHalf;
  const CPencilCell* current = &q;
  while (!current->neighbours[across]) {
    // Busy cells never lie on the grid border, so a neighbour comes before the root.
    if (current->kind < CPencilCell::LowerLeft || !current->parent)
      throw CExceptionSourceLocation("fullpennet", __LINE__, MessageId::GenericAlgorithmFailure);
    // The lower left quadrant is the lower half of both its parent's left and bottom sides, so one
    // test serves either side.
    lowerHalf.push_back(current->kind == CPencilCell::LowerLeft);
    current = current->parent;
  }
  CPencilCell* n = current->neighbours[across];
  lowNode = highNode = PencilMarkers::None();
  highSide = false;
  CPencilEdgeNode* s = side == 0 ? n->topEdge.status : n->rightEdge.status;
  // Replayed from the outermost level inwards. Along a side from 0 to 8 with nodes at 4 and 2,
  // lower half then upper half first sets highNode to 4, then lowNode to 2, giving the stretch
  // from 2 to 4 with highSide true.
  for (auto step = lowerHalf.rbegin(); step != lowerHalf.rend(); ++step) {
    if (!IsPointNode(s)) throw CExceptionSourceLocation("fullpennet", __LINE__, MessageId::GenericAlgorithmFailure);
    if (*step) {
      highNode = s;
      s = s->lowStatus;
    } else {
      lowNode = s;
      s = s->highStatus;
    }
    highSide = !*step;
  }
  return n;
}

// The result may be larger than q, or split itself. Null means that q lies at the border of the
// grid.
CPencilCell* NeighbourOrAncestors(const CPencilCell& q, int side) {
  for (const CPencilCell* c = &q; c; c = c->parent)
    if (c->neighbours[side]) return c->neighbours[side];
  return nullptr;
}

void CollectFromNeighbour(CPencilCell& q, CPencilCrossingList& list, int side, int reset) {
  const bool vertical = side == 1;
  if (CPencilCell* n = q.neighbours[vertical ? CPencilCell::kLeft : CPencilCell::kBelow]) {
    // Depth first along q's side: the children of n that touch it, in order along the side.
    const int first = side == 0 ? CPencilCell::kUpperLeft : CPencilCell::kLowerRight;
    const int second = CPencilCell::kUpperRight;
    std::vector<CPencilCell*> stack{n};
    while (!stack.empty()) {
      CPencilCell* c = stack.back();
      stack.pop_back();
      if (c->IsLeaf()) {
        // The leaf is passed as its own cell across, because it owns the edge and ToLink reads the
        // corners from there.
        CollectEdgeCrossings(*c, list, PencilMarkers::None(), PencilMarkers::None(), false, c, vertical, reset);
        continue;
      }
      stack.push_back(c->children[second]);
      stack.push_back(c->children[first]);
    }
    return;
  }
  CPencilEdgeNode* lowNode;
  CPencilEdgeNode* highNode;
  bool highSide;
  CPencilCell* n = FindNeighbourInterval(q, lowNode, highNode, highSide, side);
  CollectEdgeCrossings(*n, list, lowNode, highNode, highSide, n, vertical, reset);
}

std::int32_t CollectSideCrossings(CPencilCell& q, CPencilCrossingList& bottom, CPencilCrossingList& right,
                                  CPencilCrossingList& top, CPencilCrossingList& left, int reset) {
  // A side is skipped when q is quiet and the cell across is quiet or absent.
  const auto concerned = [&](int side) {
    const CPencilCell* n = q.neighbours[side];
    return q.kind != CPencilCell::Quiet || (n && n->kind != CPencilCell::Quiet);
  };
  CPencilEdgeNode* const none = PencilMarkers::None();
  if (concerned(CPencilCell::kRight))
    CollectEdgeCrossings(q, right, none, none, false, NeighbourOrAncestors(q, CPencilCell::kRight), true, reset);
  if (concerned(CPencilCell::kAbove))
    CollectEdgeCrossings(q, top, none, none, false, NeighbourOrAncestors(q, CPencilCell::kAbove), false, reset);
  if (concerned(CPencilCell::kBelow)) CollectFromNeighbour(q, bottom, 0, reset);
  if (concerned(CPencilCell::kLeft)) CollectFromNeighbour(q, left, 1, reset);
  // The lists are appended to, so the count includes whatever they held on entry.
  return static_cast<std::int32_t>(bottom.size() + right.size() + top.size() + left.size());
}

// The points a and b give the distance and their own height change, c and d the heights and
// normals of the opposite sides.
bool PencilPointStepExceeded(const CStepCriteria& criteria, const CCutterShape& cutter, const CPencilPoint& a,
                             const CPencilPoint& b, const CPencilPoint& c, const CPencilPoint& d) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double h2 = dx * dx + dy * dy;
  // Tested first: points this close never exceed, however much their heights or normals differ,
  // which puts a floor under any refinement driven by this test.
  if (h2 <= criteria.minHorizontalChange * criteria.minHorizontalChange) return false;
  if (std::fabs(static_cast<double>(c.z) - d.z) > criteria.maxVerticalChange) return true;
  const CVector3f nc = c.contact.Normal(cutter), nd = d.contact.Normal(cutter);
  const double ex = nc.x - nd.x, ey = nc.y - nd.y, ez = nc.z - nd.z;
  if (ex * ex + ey * ey + ez * ez > criteria.contactChordChange * criteria.contactChordChange) return true;
  // A tolerance of 0 makes each step beyond the minimum distance count as exceeded, while -1
  // further down leaves out the deviation test.
  if (criteria.machTolerance == 0.0) return true;
  if (criteria.maxHorizontalChange != -1.0 && h2 > criteria.maxHorizontalChange * criteria.maxHorizontalChange)
    return true;
  const double dz = std::fabs(static_cast<double>(a.z) - b.z);
  if (dz > criteria.maxVerticalChange) return true;
  if (criteria.machTolerance == -1.0) return false;
  return criteria.DeviationSquared(h2, dz) > criteria.machTolerance * criteria.machTolerance;
}

bool PencilLinkStepExceeded(const CStepCriteria& criteria, const CCutterShape& cutter, const CPencilChainLink& l1,
                            const CPencilChainLink& l2, bool crosswise) {
  // A link without a bracket (an extension point) is judged on its points.
  if (l1.pair && l2.pair) {
    const CPencilSample* s1 = l1.pair->samples;
    const CPencilSample* s2 = l2.pair->samples;
    const bool same = l1.swapped == l2.swapped;
    // Samples keep the order of their pair, so if just one link is swapped, index 0 of one lies on
    // the side of index 1 of the other. Comparing crosswise turns the match round once more.
    if (crosswise == same)
      return criteria.Exceeded(Position(s1[0]), Position(s2[1])) || criteria.Exceeded(Position(s1[1]), Position(s2[0]));
    return criteria.Exceeded(Position(s1[0]), Position(s2[0])) || criteria.Exceeded(Position(s1[1]), Position(s2[1]));
  }
  if (crosswise)
    return PencilPointStepExceeded(criteria, cutter, *l1.b, *l2.a, *l1.a, *l2.b) ||
           PencilPointStepExceeded(criteria, cutter, *l2.b, *l1.a, *l2.a, *l1.b);
  // Run twice with the roles exchanged, so that both sides are measured for distance as well as
  // for contact.
  return PencilPointStepExceeded(criteria, cutter, *l1.a, *l2.a, *l1.b, *l2.b) ||
         PencilPointStepExceeded(criteria, cutter, *l1.b, *l2.b, *l1.a, *l2.a);
}
