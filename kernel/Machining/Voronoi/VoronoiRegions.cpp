// The offset radius pushed off the radii where the diagram changes shape, and the offset regions at a radius.

#include <algorithm>

#include "Geometry/SortedLists.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Runtime/LogFilePtr.h"

namespace {

// False for a null edge, so callers can pass an empty slot directly.
bool ConstantRadius(const VoronoiEdge* e) {
  return e && (e->kind == BisectorKind::kMidLine || e->kind == BisectorKind::kCircle);
}

}  // namespace

// Collects single radii to avoid in critical and whole spans to avoid in forbidden, then tries
// three searches in turn: the first free radius up to r0 + c, the middle of the widest gap in that
// range, and a radius beyond the critical ones.
double VoronoiDiagram::ChooseOffsetRadius(double r0, double b, double c) {
  VoronoiHeapVector<double> critical{HeapAllocator<double>(heap_)};
  VoronoiHeapVector<CInterval> forbidden{HeapAllocator<CInterval>(heap_)};
  const auto range = [&](double x, double y) { AddInterval(forbidden, CInterval{std::min(x, y), std::max(x, y)}); };
  for (const VoronoiVertex& v : bottlenecks) {
    const VoronoiEdge* e0 = v.edge[0];
    const VoronoiEdge* e2 = v.edge[2];
    // With edge 0 of constant radius, the two start radii may differ slightly, so the span between
    // them is barred instead of the one radius v.radius.
    if (ConstantRadius(e0) && e0->start && e2 && e2->start) range(e0->start->radius, e2->start->radius);
    else InsertSortedUnique(critical, v.radius);
  }
  for (const VoronoiVertex& v : vertices) {
    if (v.kind == VoronoiKind::kPeak) {
      InsertSortedUnique(critical, v.radius);
      for (int slot : {0, 1, 3}) {
        const VoronoiEdge* e = v.edge[slot];
        if (ConstantRadius(e) && e->end && e->end->kind != VoronoiKind::kBottleneck) range(e->end->radius, v.radius);
      }
    } else if (v.kind == VoronoiKind::kOrdinary) {
      InsertSortedUnique(critical, v.radius);
    }
  }
  for (const VoronoiEdge& e : edges) {
    // Only edges whose radius rises from start to end bar their span: 2.0 to 2.5 bars everything
    // between, while 2.5 to 2.0 adds nothing.
    if ((e.kind == BisectorKind::kLine || e.kind == BisectorKind::kConic) && e.start && e.end &&
        e.start->radius < e.end->radius)
      range(e.start->radius, e.end->radius);
  }
  const auto pushUp = [&](double limit) {
    return FirstFreeParameter(critical.data(), static_cast<int>(critical.size()), forbidden.data(),
                              static_cast<int>(forbidden.size()), r0, b, limit);
  };
  double r = pushUp(r0 + c);
  // Getting the limit itself back counts as finding nothing, so the exact comparison is intended.
  if (r != r0 + c) return r;
  // Single radii become zero-width intervals, so the gap scan below needs one list only. With r0 =
  // 1, c = 0.5 and intervals 1 to 1, 1.2 to 1.3 and 1.4 to 1.4, the middles are 1.1 and 1.35, and
  // 1.1 wins with the wider gap of 0.2.
  for (double x : critical) AddInterval(forbidden, CInterval{x, x});
  AddInterval(forbidden, CInterval{r0, r0});
  double bestGap = -1.0, bestG = 0.0;
  for (size_t k = 0; k + 1 < forbidden.size(); ++k) {
    const double E = forbidden[k].hi, F = forbidden[k + 1].lo;
    const double G = E == F ? E : (E + F) / 2.0;
    if (r0 <= G && G <= r0 + c && F - E > bestGap) {
      bestGap = F - E;
      bestG = G;
    }
  }
  if (bestGap >= 0.0) {
    CLogFilePtr(0x8000001).AppendText(u"Find Best range gap for vroffset revised to ").AppendDouble(bestGap / 2.0)
        .AppendText(u" from ").AppendDouble(b);
    return bestG;
  }
  const double largest = critical.empty() ? 0.0 : critical.back();
  r = pushUp(b + largest + 1.0);
  CLogFilePtr(0x8000002).AppendText(u"Offset displaced to ").AppendDouble(r).AppendText(u" beyond ")
      .AppendDouble(r0 + c);
  return r;
}

// Each peak above c that has no label yet starts a region, and its label spreads through the sites
// by contour walks. A regionId of -1 means unlabelled; labels left from an earlier radius would
// make peaks and sites be passed over.
int32_t VoronoiDiagram::CountRegions(double c) {
  int32_t i = 0;
  const size_t siteLimit = [&] {
    size_t n = 0;
    for (const VoronoiPolygon& p : polygons) n += p.sites.size();
    return n + 1;
  }();
  for (VoronoiVertex& peak : vertices) {
    if (peak.kind != VoronoiKind::kPeak || peak.regionId != -1 || !(peak.radius > c)) continue;
    peak.regionId = i;
    while (true) {
      VoronoiSite* S = nullptr;
      for (VoronoiPolygon& polygon : polygons) {
        for (VoronoiSite& s : polygon.sites) {
          // The search restarts after every walk, because a walk may label further junctions whose
          // sites then qualify. It ends because each walk labels at least S.
          if (s.geometryValid && s.topVertex && s.topVertex->radius > c && s.regionId == -1 && s.topJunction &&
              s.topJunction->regionId == i) {
            S = &s;
            break;
          }
        }
        if (S) break;
      }
      if (!S) break;
      VoronoiSite* F = S;
      size_t guard = 0;
      do {
        if (F->topVertex && F->topVertex->radius > c) F->regionId = i;
        BoundaryNode* node = F->StartNode();
        VoronoiEdge* G = node ? node->edge[0] : nullptr;
        if (!G) break;
        VoronoiVertex* H = G->start;
        // A bottleneck at or below c is closed at this radius, so the walk leaves by the other of
        // its edges 1 and 3 and stays in the same region.
        if (H && H->kind == VoronoiKind::kBottleneck && H->radius <= c) G = H->edge[1] == G ? H->edge[3] : H->edge[1];
        VoronoiVertex* J = G->left->topJunction;
        if (J) J->regionId = J->radius > c ? i : -1;
        F = G->left;
        // Stops a walk that never returns to S: it can take no more steps than there are sites,
        // plus a small margin.
        if (++guard > siteLimit) break;
      } while (F != S);
    }
    ++i;
  }
  // Runs after the walks because edges take their label from the left site. With c = 2, an edge
  // from radius 3 down to 1.5 crosses the offset and is recorded at both its sites; one from 3 to
  // 2.5 is only labelled.
  for (VoronoiEdge& e : edges) {
    if (e.kind == BisectorKind::kNone || !e.start || !(e.start->radius > c)) continue;
    e.regionId = e.left->regionId;
    if (e.start->regionId == -1) e.start->regionId = e.regionId;
    if (e.end && e.end->radius <= c) {
      e.left->crossingEdgeAsLeft = &e;
      e.right->crossingEdgeAsRight = &e;
    }
  }
  return i;
}
