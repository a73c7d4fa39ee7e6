/*
 * Refines the cell borders of the pencil net by halving, so that each jump of the contact ends up
 * in an interval short enough to bracket. RefineEdge makes the first split of a side without nodes
 * and leaves the rest to SubdivideEdgeInterval, which works through the open intervals on a stack.
 * The results are kept in status words, one for the whole side and two in each split node: a word
 * is empty, marks a crossing or leads to the node that split its interval. BracketPencilCrossing
 * closes in on a jump with the probe cutter and stores a sample from either side of it.
 */
#include <cmath>
#include <vector>

#include "Geometry/Curves/Segment.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Runtime/ProgressScope.h"

namespace {

// None stands for an end of the side, where the point is the corner itself and not a node's
// payload.
CPencilPoint& PointOf(CPencilEdgeNode* node, CPencilPoint* corner) {
  return node == PencilMarkers::None() ? *corner : *static_cast<CPencilPoint*>(node->payload);
}

// An interval is recorded in the node that bounds it: highSide picks the highStatus of its lower
// node, otherwise the lowStatus of its upper node. The node picked must be a real one; the other
// may be None.
CPencilEdgeNode*& IntervalStatus(CPencilEdgeNode* lowNode, CPencilEdgeNode* highNode, bool highSide) {
  return highSide ? lowNode->highStatus : highNode->lowStatus;
}

float Midway(float a, float b) { return a == b ? a : (a + b) / 2.0f; }

CToolPosition Position(const CPencilSample& s) { return {s.x, s.y, s.z, s.contact}; }

// An unused crossing is cleared for a forced split; a used one, or a split, refuses it.
bool ClearForForcedSplit(CPencilEdgeNode*& status, CPencilEdge& edge) {
  if (status == PencilMarkers::None()) return true;
  if (PencilStatusSign(status) != 1) return false;
  // A bare plus marks a crossing that has no node, so there is nothing to take out of the edge.
  if (status != PencilMarkers::BarePlus()) edge.Remove(status);
  status = PencilMarkers::None();
  return true;
}

}  // namespace

// A cell refines its right and top sides alone, so a shared border is visited once, from the cell
// on its left or below, and qualifies when either of its two cells is busy. Sides with a missing
// corner are skipped. The points are dropped with root as their element, not with one of the grid
// cells.
bool CPencilNet::BisectInitialBorders(const CPencilBiTangentCriteria& criteria, CProgressScope& progress) {
  const size_t count = gridCells.size();
  for (size_t k = 0; k < count; ++k) {
    CPencilCell& cell = gridCells[k].cell;
    const bool busy = cell.kind == CPencilCell::Busy;
    const CPencilCell* right = cell.neighbours[CPencilCell::kRight];
    const CPencilCell* above = cell.neighbours[CPencilCell::kAbove];
    CPencilPoint* lowerRight = cell.corners[CPencilCell::kLowerRight];
    CPencilPoint* upperRight = cell.corners[CPencilCell::kUpperRight];
    CPencilPoint* upperLeft = cell.corners[CPencilCell::kUpperLeft];
    if ((busy || (right && right->kind == CPencilCell::Busy)) && lowerRight && upperRight) {
      EdgeRefinement side;
      side.start = lowerRight;
      side.end = upperRight;
      side.edge = &cell.rightEdge;
      side.vertical = true;
      RefineEdge(root, side, cell.rightEdge.status, criteria);
    }
    if ((busy || (above && above->kind == CPencilCell::Busy)) && upperLeft && upperRight) {
      EdgeRefinement side;
      side.start = upperLeft;
      side.end = upperRight;
      side.edge = &cell.topEdge;
      side.vertical = false;
      RefineEdge(root, side, cell.topEdge.status, criteria);
    }
    progress.SetProgress(static_cast<float>(k + 1) / static_cast<float>(count));
  }
  return true;
}

// False means the side was left as it was: the criteria asked for nothing, or a forced split met a
// used crossing or an earlier split. When a node is given, the call concerns an interval within
// the side and returns true even if the criteria ask for nothing there.
bool CPencilNet::RefineEdge(CPencilGridCell& element, const EdgeRefinement& side, CPencilEdgeNode*& edgeStatus,
                            const CPencilBiTangentCriteria& criteria) {
  CPencilEdge& edge = *side.edge;
  if (side.lowNode != PencilMarkers::None() || side.highNode != PencilMarkers::None()) {
    if (side.force && !ClearForForcedSplit(IntervalStatus(side.lowNode, side.highNode, side.highSide), edge))
      return false;
    SubdivideEdgeInterval(element, side, criteria);
    return true;
  }
  if (!side.force) {
    if (!criteria.SplitNeeded(*side.start, *side.end)) {
      if (!criteria.ContactSwitch(*side.start, *side.end)) return false;
      BracketPencilCrossing(edgeStatus, *side.start, *side.end, edge, PencilMarkers::None(), criteria);
      return true;
    }
  } else if (!ClearForForcedSplit(edgeStatus, edge)) {
    return false;
  }
  const CPencilPoint& start = *side.start;
  const CPencilPoint& end = *side.end;
  CPencilPoint* mid = side.vertical ? DropPoint(element, start.x, Midway(start.y, end.y), side.pointFlag)
                                    : DropPoint(element, Midway(start.x, end.x), start.y, side.pointFlag);
  CPencilEdgeNode* node = edge.InitSingle(mid);
  edgeStatus = node;
  EdgeRefinement lower = side;
  lower.lowNode = PencilMarkers::None();
  lower.highNode = node;
  lower.highSide = false;
  // Force covers the first split only. A side from y = 0 to y = 8 is cut at 4 regardless, but 0 to
  // 4 and 4 to 8 are cut again only where the criteria ask; `upper` inherits this by being copied
  // from `lower`.
  lower.force = false;
  SubdivideEdgeInterval(element, lower, criteria);
  EdgeRefinement upper = lower;
  upper.lowNode = node;
  upper.highNode = PencilMarkers::None();
  upper.highSide = true;
  SubdivideEdgeInterval(element, upper, criteria);
  return true;
}

// With force the interval is split at least once without asking the criteria. After that a part is
// stacked only while SplitNeeded holds for it; a finished part gets a crossing if the contact
// switches across it, and otherwise its status word stays untouched.
bool CPencilNet::SubdivideEdgeInterval(CPencilGridCell& element, const EdgeRefinement& side,
                                       const CPencilBiTangentCriteria& criteria) {
  CPencilEdge& edge = *side.edge;
  CPencilEdgeNode* const none = PencilMarkers::None();
  if (!side.force) {
    const CPencilPoint& low = PointOf(side.lowNode, side.start);
    const CPencilPoint& high = PointOf(side.highNode, side.end);
    if (!criteria.SplitNeeded(low, high)) {
      if (criteria.ContactSwitch(low, high))
        BracketPencilCrossing(IntervalStatus(side.lowNode, side.highNode, side.highSide), low, high, edge,
                              side.highNode, criteria);
      return true;
    }
  }
  struct Interval {
    CPencilEdgeNode* lowNode;
    CPencilEdgeNode* highNode;
    bool highSide;
  };
  std::vector<Interval> stack{{side.lowNode, side.highNode, side.highSide}};
  while (!stack.empty()) {
    const Interval interval = stack.back();
    stack.pop_back();
    const CPencilPoint& low = PointOf(interval.lowNode, side.start);
    const CPencilPoint& high = PointOf(interval.highNode, side.end);
    CPencilPoint* mid = side.vertical ? DropPoint(element, side.start->x, Midway(low.y, high.y), side.pointFlag)
                                      : DropPoint(element, Midway(low.x, high.x), side.start->y, side.pointFlag);
    CPencilEdgeNode* u;
    if (edge.Empty()) {
      u = edge.InitSingle(mid);
    } else if (interval.highSide) {
      // The point goes directly beside the node that holds the interval's status, or to the start
      // or end of the list if that node is None. This keeps the edge ordered from low to high.
      u = interval.lowNode == none ? edge.InsertPoint(edge.first, true, mid) : edge.InsertPoint(interval.lowNode, false, mid);
    } else {
      u = interval.highNode == none ? edge.InsertPoint(edge.last, false, mid) : edge.InsertPoint(interval.highNode, true, mid);
    }
    // The word of the interval just split has to lead to u, because the two parts are recorded in
    // u's own words from here on.
    if (interval.highSide) {
      if (interval.lowNode != none) interval.lowNode->highStatus = u;
    } else if (interval.highNode != none) {
      interval.highNode->lowStatus = u;
    }
    // The lower part is recorded in u->lowStatus and the upper one in u->highStatus, matching the
    // false and true pushed as highSide. A pair is inserted before the node at the upper end of
    // its part, so that it lies between the two points it separates.
    if (criteria.SplitNeeded(low, *mid)) stack.push_back({interval.lowNode, u, false});
    else if (criteria.ContactSwitch(low, *mid)) BracketPencilCrossing(u->lowStatus, low, *mid, edge, u, criteria);
    if (criteria.SplitNeeded(*mid, high)) stack.push_back({u, interval.highNode, true});
    else if (criteria.ContactSwitch(*mid, high))
      BracketPencilCrossing(u->highStatus, *mid, high, edge, interval.highNode, criteria);
  }
  return true;
}

// Narrows the jump between two neighbouring points and leaves the crossing in statusWord. The ends
// are first corrected for the overthickness; then the stretch between them is halved with the
// probe cutter until it is no longer than minHorizontalStep in plan.
void CPencilNet::BracketPencilCrossing(CPencilEdgeNode*& statusWord, const CPencilPoint& low,
                                       const CPencilPoint& high, CPencilEdge& edge, CPencilEdgeNode* beforeNode,
                                       const CPencilBiTangentCriteria& criteria) {
  const double r = overthickness;
  // Without overthickness the two net points themselves serve as the bracket, so no pair is made.
  // LinkPosition accordingly falls back on the link's points when its pair is null.
  if (r == 0.0) {
    statusWord = PencilMarkers::BarePlus();
    return;
  }
  const CCutterShape& netCutter = plan->PencilCutter();
  const CCutterShape& probeCutter = plan->ProbeCutter();
  const CVector3f na = low.contact.Normal(netCutter), nb = high.contact.Normal(netCutter);
  // The contact points on the cutter without its overthickness.
  const CVector3d ca(low.x - r * na.x, low.y - r * na.y, static_cast<float>(low.z + r) - r * na.z);
  // With r = 0.2 and z = 5, a normal of (0, 0, 1) gives z = 5 again and leaves x and y alone,
  // while (1, 0, 0) moves x by -0.2 and gives z = 5.2.
  const CVector3d cb(high.x - r * nb.x, high.y - r * nb.y, static_cast<float>(high.z + r) - r * nb.z);
  const CVector3d d = cb - ca;
  const CVector3f nd = na - nb;
  CPencilSample sLo{ca.x, ca.y, ca.z, low.contact};
  CPencilSample sHi{cb.x, cb.y, cb.z, high.contact};
  // Ends at the same place in plan are used directly, as weighting equal values by 1 - u and u
  // could round them slightly off.
  const bool sameXY = ca.x == cb.x && ca.y == cb.y;
  auto probe = [&](double u) {
    const double x = sameXY ? ca.x : ca.x * (1.0 - u) + cb.x * u;
    const double y = sameXY ? ca.y : ca.y * (1.0 - u) + cb.y * u;
    const CDropCutterQuery query = plan->ProbeCutterAt(x, y);
    const CCutterLocation location(query);
    return CPencilSample{query.x, query.y, query.z, location.contact};
  };
  const double dxy = std::sqrt(d.x * d.x + d.y * d.y);
  if (dxy != 0.0) {
    // The shortest step as a fraction of the stretch: 0.5 over a distance of 4 gives 0.125,
    // reached after three halvings. At 1 or more nothing is halved and the corrected ends are
    // stored.
    const double tu = minHorizontalStep / dxy;
    const auto dot = [](const CVector3f& a, const CVector3f& b) {
      return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    };
    // For unit normals the two products are 1 - na·nb and na·nb - 1, so the test holds whenever
    // the normals differ. The sign of a probe's product with nd then tells which end it resembles.
    const bool opposed = probeCutter.kind != CCutterShape::Flat && dot(na, nd) > 0.0 && dot(nb, nd) < 0.0;
    if (opposed) {
      double lo = 0.0, hi = 1.0;
      if (tu < 1.0) {
        while (hi - lo > tu) {
          const double mid = lo == hi ? lo : (lo + hi) * 0.5;
          const CPencilSample s = probe(mid);
          const double dm = dot(s.contact.Normal(probeCutter), nd);
          const bool cLo = criteria.ContactChangeExceeded(Position(sLo), Position(s));
          const bool cHi = criteria.ContactChangeExceeded(Position(s), Position(sHi));
          // The first samples still carry the contacts of the net points, so a contact change may
          // decide only once probes have replaced both ends. If exactly one half shows a change,
          // that half is kept; otherwise the sign of dm chooses.
          const bool towardsChange = cLo != cHi && lo != 0.0 && hi != 1.0;
          if (towardsChange ? cHi : dm > 0.0) {
            lo = mid;
            sLo = s;
          } else {
            hi = mid;
            sHi = s;
          }
        }
      }
    } else {
      // Here the normals cannot tell the sides apart, so the search heads for the probe farthest
      // from the straight line between the ends. From 0, 0.5, 1 it probes 0.75 and 0.25; if 0.75
      // lies farther off, the next round has 0.5, 0.75, 1 and reuses both samples.
      double lo = 0.0, mid = 0.5, hi = 1.0;
      CPencilSample sMid = probe(mid);
      if (tu < 1.0) {
        while (hi - lo > tu) {
          const double m1 = mid == hi ? mid : (mid + hi) * 0.5;
          const double m2 = lo == mid ? lo : (lo + mid) * 0.5;
          const CPencilSample s1 = probe(m1), s2 = probe(m2);
          const double e1 = std::sqrt(SquaredDistancePointToSegment(CVector3d(s1.x, s1.y, s1.z), ca, cb));
          const double e2 = std::sqrt(SquaredDistancePointToSegment(CVector3d(s2.x, s2.y, s2.z), ca, cb));
          const bool cLo = criteria.ContactChangeExceeded(Position(sLo), Position(sMid));
          const bool cHi = criteria.ContactChangeExceeded(Position(sMid), Position(sHi));
          const bool towardsChange = cLo != cHi && lo != 0.0 && hi != 1.0;
          if (towardsChange ? cHi : e1 > e2) {
            lo = mid;
            mid = m1;
            sLo = sMid;
            sMid = s1;
          } else {
            hi = mid;
            mid = m2;
            sHi = sMid;
            sMid = s2;
          }
        }
      }
    }
  }
  // The sample from the low side must come first: a link's swapped flag selects between the two by
  // this order.
  CPencilSamplePair* pair = AllocatePair();
  pair->samples[0] = sLo;
  pair->samples[1] = sHi;
  statusWord = edge.InsertPairBefore(beforeNode, pair);
}
