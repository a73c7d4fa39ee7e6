// Questions asked of an offset diagram while levels are placed and traced: points of edges and site offsets at
// a radius, the edge of a site's face crossing a radius, and the sites and crossing edges of the offset loop
// between two tree nodes.

#include <algorithm>
#include <cmath>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/NumericHelpers.h"

namespace {

constexpr const char* kEdgeSource = "Voronoi\\xoiEdge";
constexpr const char* kDiagramSource = "Voronoi\\xoiDiagram";

// Zero counts as positive, so the result is never 0 and can be used as a factor.
double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

}  // namespace

// The radius is not clamped, so a value outside the edge extrapolates a straight one: from radius
// 2 to 6, w = 3 gives t = 0.25 and w = 7 gives 1.25. Constant-radius edges have no single point
// per radius and end in the exception.
CVector2d OffsetEdge::PointAtRadius(double w) const {
  if (lower->radius > upper->radius) CLogFilePtr(0x8000002).AppendText(u"Evalutaion on flipped edge at ").AppendDouble(w);
  switch (kind) {
    case OffsetEdgeKind::kStraight:
    case OffsetEdgeKind::kRay: {
      const double span = upper->radius - lower->radius;
      const double t = span == 0.0 ? 0.0 : (w - lower->radius) / span;
      if (lower->pos == upper->pos) return lower->pos;
      return lower->pos + (upper->pos - lower->pos) * t;
    }
    case OffsetEdgeKind::kConicPlus:
    case OffsetEdgeKind::kConicMinus: {
      const double s = kind == OffsetEdgeKind::kConicPlus ? 1.0 : -1.0;
      if (left->isArc && right->isArc) {
        const CVector2d cl = left->centreOrNormal, d = right->centreOrNormal - cl;
        const double dd = d.Dot(d);
        // The point lies at distance f from the left centre and g from the right one. gg is the
        // foot of the point on the line of centres and h its height, both as fractions of the
        // centre distance: centres 10 apart with f = g = 13 give gg = 0.5 and h = 1.2, so 5 along
        // and 12 across.
        const double f = w + left->radiusOrOffset, g = w + right->radiusOrOffset;
        if (dd == 0.0) return cl + PerpLeft(d) * (s * SafeSqrt(f * f));
        const double gg = ((f * f - g * g) / dd + 1.0) / 2.0;
        const double h = SafeSqrt(f * f / dd - gg * gg);
        return cl + d * gg + PerpLeft(d) * (s * h);
      }
      const OffsetSite* arc = left->isArc ? left : right;
      const OffsetSite* segment = left->isArc ? right : left;
      const CVector2d c = arc->centreOrNormal, n = segment->centreOrNormal;
      // m is how far the point lies from the arc centre along the segment's normal, and rr its
      // full distance from that centre. With m = 3 and rr = 5, the remaining leg l is 4, and the
      // branch sign chooses its side.
      const double m = w + segment->radiusOrOffset - n.Dot(c);
      const double rr = w + arc->radiusOrOffset;
      const double l = SafeSqrt(rr * rr - m * m);
      return c + n * m + PerpLeft(n) * (s * l);
    }
    default: ThrowAtSourceLocation(kEdgeSource, 189, MessageId::GenericAlgorithmFailure);
  }
}

// Bisects the interval, which works only because the distance grows with the radius. A
// constant-radius edge returns lo without looking at the distance.
double OffsetEdge::RadiusAtDistance(const CVector2d& p, double distance, double lo, double hi,
                                    double tolerance) const {
  if (IsConstantRadius()) return lo;
  if (!(lo <= hi)) ThrowAtSourceLocation(kEdgeSource, 309, MessageId::UnspecifiedException);
  while (true) {
    const double mid = (lo + hi) / 2.0;
    // When the midpoint falls on an end, the interval cannot be halved further. A target outside
    // the interval, or a tolerance too fine for doubles, thus ends in an exception instead of an
    // endless loop.
    if (mid == lo || mid == hi) ThrowAtSourceLocation(kEdgeSource, 309, MessageId::UnspecifiedException);
    const CVector2d d = PointAtRadius(mid) - p;
    const double f = std::sqrt(d.Dot(d)) - distance;
    if (f > 0.0) hi = mid;
    else lo = mid;
    if (std::fabs(f) <= tolerance) return mid;
  }
}

OffsetEdge* OffsetEdge::NextUp() const {
  const OffsetNode* n = upper;
  // Lower and upper edges pair crosswise at a bottleneck, lower1 with upper2 and lower2 with
  // upper1; going straight across would change the site on the right.
  if (n->IsBottleneck()) return this == n->lower1 ? n->upper2 : n->upper1;
  if (n->IsOrdinary()) return n->upper1;
  return nullptr;
}

CVector2d OffsetSite::StartDirection() const {
  // With a negative radius the node lies on the far side of the centre, so the sign turns the
  // direction back.
  if (radiusOrOffset != 0.0) return UnitVector2d(startNode->pos - centreOrNormal) * Sign(radiusOrOffset);
  // At radius zero the node gives no direction from the centre, so it comes from the neighbour
  // across the crossing edge: the edge's chord beside another arc, the normal beside a segment.
  const OffsetEdge* e = startNode->upper1;
  return e->left->isArc ? UnitVector2d(e->upper->pos - e->lower->pos) : e->left->centreOrNormal;
}

CVector2d OffsetSite::EndDirection() const {
  if (radiusOrOffset != 0.0) return UnitVector2d(endNode->pos - centreOrNormal) * Sign(radiusOrOffset);
  const OffsetEdge* e = endNode->upper1;
  return e->right->isArc ? UnitVector2d(e->upper->pos - e->lower->pos) : e->right->centreOrNormal;
}

// 0 is the site's start and 1 its end. On a segment the point is projected, so from (0, 0) to (10,
// 0) the point (3, 2) gives 0.3, and points beyond the ends fall outside 0 to 1. An arc with
// negative radius answers -1, and its centre, which has no direction, answers 0.
double OffsetSite::ParameterOf(const CVector2d& p) const {
  if (!isArc) {
    const CVector2d a = startNode->pos, d = endNode->pos - a;
    return (p - a).Dot(d) / d.Dot(d);
  }
  if (radiusOrOffset < 0.0) return -1.0;
  if (p == centreOrNormal) return 0.0;
  return DiamondAngleFraction(StartDirection(), EndDirection(), p - centreOrNormal);
}

// Uses the same parameter as ParameterOf. A segment's base point is moved by r along the normal,
// while an arc adds r to a radius that already contains the shift.
CVector2d OffsetSite::PointAt(double r, double t) const {
  if (!isArc) {
    const CVector2d a = startNode->pos, b = endNode->pos;
    const CVector2d onBase = a == b ? a : a * (1.0 - t) + b * t;
    return onBase + centreOrNormal * r;
  }
  const CVector2d u = UnitVector2d(TurnByDiamondFraction(StartDirection(), EndDirection(), t));
  return centreOrNormal + u * (radiusOrOffset + r);
}

OffsetEdge* OffsetSite::CrossingEdge(double r, size_t edgeLimit) const {
  OffsetEdge* e = startNode->upper1;
  size_t steps = 0;
  // The comparison is strict, so a radius equal to an upper node belongs to the edge above it:
  // with upper nodes at 2 and 5, r = 2 returns the second edge.
  while (!(e->upper->radius > r)) {
    e = e->NextUp();
    // A face that ends at a peak below the radius, or climbs for ever, comes from an inconsistent diagram.
    if (!e || ++steps > edgeLimit) ThrowAtSourceLocation(kEdgeSource, __LINE__, MessageId::GenericAlgorithmFailure);
  }
  return e;
}

// Follows child1 downwards and keeps each child2 for later, until every branch ends at a loop
// root. The start must be a bottleneck or base node; a peak fails the check below. Nodes are not
// marked, so a loop reached by two branches is listed twice.
void OffsetDiagram::CollectSubtreeLoops(const OffsetNode* node, VoronoiHeapVector<int32_t>& loops) const {
  std::vector<const OffsetNode*> pending{node};
  size_t steps = 0;
  const size_t limit = 2 * NodeCount() + 2;
  while (!pending.empty()) {
    const OffsetNode* n = pending.back();
    pending.pop_back();
    while (n && n->IsBottleneck()) {
      if (n->child2) pending.push_back(n->child2);
      n = n->child1;
      if (++steps > limit) ThrowAtSourceLocation(kDiagramSource, __LINE__, MessageId::GenericAlgorithmFailure);
    }
    if (!n || !n->IsBase()) ThrowAtSourceLocation(kDiagramSource, __LINE__, MessageId::GenericAlgorithmFailure);
    loops.push_back(n->upper1->left->loopIndex);
  }
}

OffsetNode* OffsetDiagram::CollectLoopSites(VoronoiHeapVector<int32_t>& siteIndices, const OffsetNode* from,
                                            const OffsetNode* to) const {
  OffsetSite* start = to->lower1->left;
  // With two children, the two lower sides can belong to different loops. The side whose loop lies
  // in the subtree of from is the one to trace.
  if (to->child2) {
    VoronoiHeapVector<int32_t> below{HeapAllocator<int32_t>(GetThreadHeap())};
    CollectSubtreeLoops(from, below);
    if (std::find(below.begin(), below.end(), start->loopIndex) == below.end()) start = to->lower2->left;
  }
  OffsetNode* result = nullptr;
  OffsetSite* site = start;
  size_t steps = 0;
  do {
    siteIndices.push_back(site->index);
    const OffsetEdge* e = site->startNode->upper1;
    OffsetNode* n = e->upper;
    // A bottleneck is crossed if to is a peak, or if it is not above to and not to itself. The
    // offset between the two nodes turns back there onto the opposite boundary, as in FindParent.
    const bool cross = n->IsBottleneck() && (!to->IsBottleneck() || (n != to && !NodeAbove(to, n)));
    if (cross) {
      site = (e == n->lower2 ? n->lower1 : n->lower2)->left;
      if (!result || NodeAbove(result, n)) result = n;
    } else {
      site = e->left;
    }
    if (++steps > sites.size()) ThrowAtSourceLocation(kDiagramSource, __LINE__, MessageId::GenericAlgorithmFailure);
  } while (site != start);
  return result;
}

OffsetNode* OffsetDiagram::CollectCrossingEdges(VoronoiHeapVector<int32_t>& edgeIndices, const OffsetNode* from,
                                                const OffsetNode* to, double r) const {
  VoronoiHeapVector<int32_t> loop{HeapAllocator<int32_t>(GetThreadHeap())};
  OffsetNode* result = CollectLoopSites(loop, from, to);
  for (int32_t i : loop) {
    const int32_t e = sites[i].CrossingEdge(r, edges.size())->index;
    // Neighbouring sites may cross the radius on the same edge, which is kept once. Only the last
    // entry is compared, so the first and last of the list can still be equal.
    if (edgeIndices.empty() || edgeIndices.back() != e) edgeIndices.push_back(e);
  }
  return result;
}
