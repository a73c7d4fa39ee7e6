// Radii of the offset levels of a region: a base level per loop, then runs of levels inwards spaced so that no
// point of the profile moves further than a given distance, from each loop root and, once every run below it
// has arrived, from each bottleneck towards its parents.

#include <algorithm>
#include <cmath>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr const char* kSource = "voronoi\\xoipositionoffsets";

[[noreturn]] void Fail(int line) { ThrowAtSourceLocation(kSource, line, MessageId::GenericAlgorithmFailure); }

double Distance(const CVector2d& a, const CVector2d& b) {
  const CVector2d d = a - b;
  return std::sqrt(d.Dot(d));
}

}  // namespace

// Lowers current to the radius at which the path inwards from the edge's point at r comes to lie
// radExtra away from that point. Ordinary nodes closer than that are passed by way of upper1. A
// bottleneck or peak still within radExtra ends the search, and the edge then sets no limit.
double OffsetDiagram::NextLevelRadius(OffsetEdge* edge, double r, double current, double radExtra,
                                      double precision) const {
  const CVector2d p = edge->PointAtRadius(r);
  size_t steps = 0;
  while (!edge->upper->IsBottleneck() && !edge->upper->IsPeak() && Distance(edge->upper->pos, p) < radExtra) {
    edge = edge->upper->upper1;
    // More steps than there are nodes means the upward links run in a circle.
    if (++steps > NodeCount()) Fail(__LINE__);
  }
  if (Distance(edge->upper->pos, p) < radExtra) return current;
  const double found =
      edge->RadiusAtDistance(p, radExtra, std::max(edge->lower->radius, r), edge->upper->radius, precision);
  return std::min(found, current);
}

void OffsetDiagram::PositionOffsets(VoronoiHeapVector<OffsetLevel>& levels, double minOffset, double radExtra,
                                    double cornerOffsetTolerance, double cornerTolerance) {
  const auto baseLevel = [&](OffsetNode* root) {
    OffsetLevel& level = levels.emplace_back();
    level.from = root;
    level.to = root->parent1;
    level.radius = 0.0;
    level.smoothRadius = cornerTolerance;
  };
  if (minOffset == 0.0 && radExtra == 0.0) {
    for (OffsetNode* root : loopRoots) baseLevel(root);
    return;
  }
  VoronoiHeapVector<BottleneckArrival> arrivals{HeapAllocator<BottleneckArrival>(GetThreadHeap())};
  arrivals.resize(bottlenecks.size());
  for (OffsetNode* root : loopRoots) {
    baseLevel(root);
    PositionLevels(levels, arrivals, root, root->parent1, minOffset, radExtra, cornerOffsetTolerance);
  }
  size_t remaining = bottlenecks.size();
  while (remaining > 0) {
    size_t continued = 0;
    for (OffsetNode& b : bottlenecks) {
      BottleneckArrival& a = arrivals[b.index];
      // An arrival of -1.0 has not happened yet. A bottleneck with two children waits for both,
      // and a non-zero state means it was already continued.
      if (a.state != 0 || a.first == -1.0 || (b.child2 && a.second == -1.0)) continue;
      PositionLevels(levels, arrivals, &b, b.parent1, minOffset, radExtra, cornerOffsetTolerance);
      if (!b.child2) PositionLevels(levels, arrivals, &b, b.parent2, minOffset, radExtra, cornerOffsetTolerance);
      ++continued;
    }
    // A pass that continues no bottleneck would repeat for ever: the tree is not one.
    if (continued == 0) Fail(__LINE__);
    remaining -= continued;
  }
}

void OffsetDiagram::PositionLevels(VoronoiHeapVector<OffsetLevel>& levels,
                                   VoronoiHeapVector<BottleneckArrival>& arrivals, OffsetNode* node,
                                   OffsetNode* parent, double minOffset, double radExtra,
                                   double cornerOffsetTolerance) {
  if (!parent) Fail(__LINE__);
  double s;
  VoronoiHeapVector<int32_t> chain{HeapAllocator<int32_t>(GetThreadHeap())};
  if (node->IsBase()) {
    s = minOffset;
    // The caller has just appended this root's base level, so the last index is the run's first
    // predecessor.
    chain.push_back(static_cast<int32_t>(levels.size()) - 1);
  } else {
    BottleneckArrival& a = arrivals[node->index];
    chain = a.levels;
    if (node->child2) {
      s = std::min(a.first, a.second);
      a.state = 3;
    } else {
      s = a.first;
      a.state += parent == node->parent1 ? 1 : 2;
    }
  }
  if (parent->radius > s) {
    const double lowEnd = node->IsBase() ? 0.0 : std::max(node->radius, node->rangeHi);
    const double highEnd = std::min(parent->radius, parent->rangeLo);
    // The run keeps off each end by at most a third of the span. With ends 0 and 10 and
    // avoidBottleneck 0.5, levels lie between 0.5 and 9.5.
    const double w = std::min((highEnd - lowEnd) / 3.0, avoidBottleneck);
    const double bottom = lowEnd + w, top = highEnd - w;
    const double step = minOffset - cornerOffsetTolerance;
    // Levels closer than the corner tolerance allows give no finite count.
    if (!(step > 0.0)) Fail(169);
    const double quotient = (parent->radius - node->radius + 1.0) / step;
    // Bounds the levels of one run: a radius difference of 10 and a step of 0.9 give 11 / 0.9, cut
    // to 12, plus 10. The cap keeps the conversion to an integer in range.
    long long limit = (quotient < 1e15 ? static_cast<long long>(quotient) : 1000000000000000LL) + 10;
    s = std::max(s, bottom);
    VoronoiHeapVector<int32_t> crossing{HeapAllocator<int32_t>(GetThreadHeap())};
    while (s < top) {
      crossing.clear();
      CollectCrossingEdges(crossing, node, parent, s);
      double next = top;
      for (int32_t e : crossing) next = NextLevelRadius(&edges[e], s, next, radExtra, radialPrecision);
      OffsetLevel& level = levels.emplace_back();
      level.from = node;
      level.to = parent;
      // With top 9.5, minOffset 1 and cornerOffsetTolerance 0.1, a level no edge limits gets
      // radius 9.4 and smoothRadius 9.5; s becomes 10.4 and the run ends.
      level.radius = std::max(next - cornerOffsetTolerance, bottom);
      level.smoothRadius = next;
      level.predecessors = chain;
      // Only the first level of a run follows all the arrived chains; each later one follows the
      // level before it. A run without levels passes its chain on unchanged.
      chain.assign(1, static_cast<int32_t>(levels.size()) - 1);
      s = level.radius + minOffset;
      if (--limit < 0) Fail(169);
    }
    if (s < parent->radius) s = parent->radius;
  }
  if (parent->IsBottleneck()) {
    BottleneckArrival& p = arrivals[parent->index];
    // The arrival may exceed the parent's radius: 10.4 at a radius of 10 carries the rest of the
    // spacing into the next run.
    if (parent->child2 && p.first != -1.0) p.second = s;
    else p.first = s;
    p.levels.insert(p.levels.end(), chain.begin(), chain.end());
  }
}
