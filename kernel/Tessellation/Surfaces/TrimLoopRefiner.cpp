/*
 * Cuts trim boundary spans into a triangle mesh in (u, v) so that they run along mesh edges, then
 * lets the mesh set its regions from the spans' use counts. Refine merges repeated spans, bins
 * points and spans by source triangle, and rebuilds one source triangle after another in the
 * target, flipping and splitting edges until its spans are carried. An edge's span, a span's
 * embeddedEdge and the vertex-pair map spanKeys_ describe the same link and must change together.
 * Searches start at the first edge added for the current source triangle, so earlier ones stay
 * untouched, while pendingEdges_ joins neighbours along their common side. Any failure sets failed
 * and stops before regions are set.
 */
#include "Tessellation/Surfaces/TrimLoopRefiner.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Segment.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"

namespace {

// Flip rounds for one span before its crossings are split; detours per triangle; improvement passes.
constexpr int kMaxFlipRounds = 64;
constexpr int kMaxDetours = 100;
constexpr int kMaxFlatRounds = 16;
constexpr int kMaxImprovementPasses = 99;
constexpr double kPi = 3.14159265358979323846;
// How near in (u, v) to a triangle's side a point counts as on it.
constexpr double kOnSide = 1e-10;
// How low a triangle a flip may make.
constexpr double kFlatHeight = 1e-12;

// Twice the signed area of a, b, c: positive when the path turns counter-clockwise. For (0,0),
// (1,0), (0,1) it is 1, and swapping the last two gives -1.
double Cross(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the open segments a-b and c-d cross in one point.
bool SegmentsCross(const CVector2d& a, const CVector2d& b, const CVector2d& c, const CVector2d& d) {
  // The ends of either segment must lie strictly on opposite sides of the other. A zero product,
  // from a touching end or segments in line, counts as no crossing, which is why vertices lying on
  // a span need SplitAtVertexOnSpan.
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The corners of side k of a triangle: 0 c0-c1, 1 c1-c2, 2 c2-c0.
std::pair<std::int32_t, std::int32_t> SideCorners(const ParamTriangle& t, int k) {
  if (k == 0) return {t.c0, t.c1};
  if (k == 1) return {t.c1, t.c2};
  return {t.c2, t.c0};
}

// The label uses the same side numbering as SideCorners. It holds the index of the source edge
// that the side is a piece of, or -1 for a side that lies inside the source triangle.
std::int32_t SideLabel(const ParamTriangle& t, int k) { return k == 0 ? t.s01 : (k == 1 ? t.s12 : t.s20); }

}  // namespace

double TrimLoopRefiner::Orient(std::int32_t a, std::int32_t b, std::int32_t c) const {
  return Cross(target_->VertexParam(a), target_->VertexParam(b), target_->VertexParam(c));
}

// Orient is twice the area, so divided by the longest side it gives the lowest height. With a
// longest side of 2 and an Orient of 1 the height is 0.5. Multiplying instead of dividing avoids a
// division, and a triangle with no extent is rejected first.
bool TrimLoopRefiner::Upright(const ParamTriangle& t) const {
  // Turning the mesh's way by more than rounding: the lowest height clear of kFlatHeight.
  double longest = 0;
  for (int k = 0; k < 3; ++k) {
    const auto [a, b] = SideCorners(t, k);
    const CVector2d d = target_->VertexParam(b) - target_->VertexParam(a);
    longest = std::max(longest, d.Dot(d));
  }
  return longest > 0 && Orient(t.c0, t.c1, t.c2) > kFlatHeight * std::sqrt(longest);
}

// Besides filling target, this changes source: PlacePointsOnEdges clears the crossable flag on
// some of its edges. orientationOk and inverted stay false when embedding fails.
void TrimLoopRefiner::Refine(ParamMesh& source, const std::vector<HeapVector<BoundarySpan>>& boundaries,
                             double curveTolerance, bool invert, ParamMesh& target, bool breakMayInvert,
                             bool oddSeamCrossings, bool& orientationOk, bool& inverted, bool& failedOut,
                             CProgressScope& progress) {
  failed = 0;
  curveTolerance_ = curveTolerance;
  source_ = &source;
  target_ = &target;
  pendingEdges_.clear();
  spanKeys_.clear();
  // The vertices are copied before anything else, so an index in a span or a source triangle names
  // the same vertex in both meshes. Crossing points found later go into the target alone.
  target.CopyVertices(source);
  target.CopySettings(source);
  bins_.assign(source.triangles.size(), TriangleSpanBin());
  CombineSpans(boundaries);
  EmbedSpans(invert, progress);
  inverted = false;
  orientationOk = false;
  if (!failed) {
    orientationOk = OrientationAgrees();
    // A boundary that crossed a closed side an odd number of times (or jumped across it) leaves the floods
    // inside out.
    if (!orientationOk && (oddSeamCrossings || (breakMayInvert && BreakCrossesClosedSide(target, boundaries)))) {
      // Regions are inverted at most once. The second orientation test gives the final answer, so
      // orientationOk can still be false while inverted is true.
      inverted = true;
      target.InvertRegions();
      orientationOk = OrientationAgrees();
    }
  }
  failedOut = failed != 0;
}

// Folds spans that join the same two vertices into the first one met and counts their uses. A
// boundary running 3 to 5 and another running 5 to 3 or 3 to 5 leave one span with useCount 2, in
// the direction of the first.
void TrimLoopRefiner::CombineSpans(const std::vector<HeapVector<BoundarySpan>>& boundaries) {
  spans.clear();
  std::map<Key, std::int32_t> combined;
  for (const HeapVector<BoundarySpan>& boundary : boundaries) {
    const auto count = static_cast<std::int32_t>(boundary.size());
    for (std::int32_t i = 0; i < count; ++i) {
      const BoundarySpan& span = boundary[static_cast<std::size_t>(i)];
      const Key key = KeyOf(span.startVertex, span.endVertex);
      const auto found = combined.find(key);
      if (found != combined.end() && span.startVertex != span.endVertex) {
        spans[static_cast<std::size_t>(found->second)].useCount += 1;
        continue;
      }
      const auto index = static_cast<std::int32_t>(spans.size());
      BoundarySpan copy = span;
      copy.useCount = 1;
      copy.embeddedEdge = -1;
      copy.successors.clear();
      copy.predecessors.clear();
      copy.predecessors.push_back(i == 0 ? index + count - 1 : index - 1);
      copy.successors.push_back(i == count - 1 ? index - count + 1 : index + 1);
      // A span with both ends at one vertex stays in the list but is deleted, has a use count of 0
      // and stays out of the map, so AllSpansEmbedded asks for no edge for it.
      if (span.startVertex == span.endVertex) {
        copy.deleted = 1;
        copy.useCount = 0;
      } else {
        combined[key] = index;
      }
      spans.push_back(std::move(copy));
    }
  }
}

// The stages depend on each other: placing points fills the bins, checking spans splits by those
// bins and enters the keys, and refining looks spans up by key. Region setting reads the finished
// edges, so it comes last.
void TrimLoopRefiner::EmbedSpans(bool invert, CProgressScope& progress) {
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StagePlacePointsStage, 0.1f);
    PlacePointsOnEdges();
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageCheckSpansStage, 0.2f);
    CheckSpans();
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageRefineTrianglesStage, 0.8f);
    const auto n = static_cast<std::int32_t>(source_->triangles.size());
    // The loop ends at the first triangle that fails. The stop poll runs for each triangle, while
    // progress is reported once in 1024.
    for (std::int32_t t = 0; t < n && !failed; ++t) {
      PollStop();
      RefineTriangle(t);
      if ((t & 1023) == 0) stage.SetProgress(static_cast<float>(t) / static_cast<float>(n));
    }
  }
  std::vector<std::int32_t> counts;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageCheckTrianglesStage, 0.9f);
    if (!failed && !AllSpansEmbedded()) failed = 1;
    if (failed) return;
    for (const ParamTriangle& t : target_->triangles)
      for (int k = 0; k < 3; ++k) {
        const std::int32_t label = SideLabel(t, k);
        // A barrier set on a source edge has to reach its pieces in the target. The side label
        // leads from a target side back to the source edge, and sides labelled -1 have no source
        // edge to inherit from.
        if (label == -1 || source_->edges[static_cast<std::size_t>(label)].crossable) continue;
        const std::int32_t edge = k == 0 ? t.e01 : (k == 1 ? t.e12 : t.e20);
        if (edge != -1) target_->edges[static_cast<std::size_t>(edge)].crossable = 0;
      }
    // Counts are taken after all splitting and merging, in the order of spans, the numbering that
    // an edge's span field uses. A half made by a split has the count of the span it came from,
    // and a merged span has 0.
    for (const BoundarySpan& span : spans) counts.push_back(span.useCount);
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageSetRegionsStage, 1.0f);
  if (!target_->SetRegions(counts, invert, curveTolerance_)) failed = 1;
}

// Sorts span points and spans into the bins of their source triangles. Spans along an edge are not
// binned, as they need no cutting through a triangle; MarkEmbedded finds their edges by key.
void TrimLoopRefiner::PlacePointsOnEdges() {
  std::vector<std::uint8_t> seen(target_->vertices.size(), 0);
  std::vector<std::int32_t> edgeOf(target_->vertices.size(), -1);
  auto block = [&](std::int32_t edge) {
    if (edge != -1) source_->edges[static_cast<std::size_t>(edge)].crossable = 0;
  };
  // Records the edge on which a vertex is first met and compares later meetings with it. Met on
  // edge 7 and again on 7, nothing is blocked; met then on 9, both 7 and 9 become barriers. An
  // inner meeting is recorded as -1, for which block does nothing.
  auto visit = [&](std::int32_t vertex, bool onSide, std::int32_t edge) {
    const auto v = static_cast<std::size_t>(vertex);
    if (seen[v]) {
      // A vertex two boundaries meet at: floods must not pass between them there.
      if (onSide && edge != edgeOf[v]) {
        block(edge);
        block(edgeOf[v]);
      } else if (!onSide) {
        block(edgeOf[v]);
      }
      return;
    }
    seen[v] = 1;
    edgeOf[v] = onSide ? edge : -1;
  };
  // A point on a side goes to the triangles on both sides of the edge, so both are split at the
  // same vertices. Otherwise one would keep a whole side where its neighbour has two pieces, and
  // FindOrMakeEdge could not pair them.
  auto addPoint = [&](std::int32_t vertex, std::int32_t edge) {
    const ParamEdge& e = source_->edges[static_cast<std::size_t>(edge)];
    for (std::int32_t t : {e.tri0, e.tri1})
      if (t != -1) {
        bins_[static_cast<std::size_t>(t)].points.push_back(vertex);
        bins_[static_cast<std::size_t>(t)].pointEdges.push_back(edge);
      }
  };
  for (std::size_t s = 0; s < spans.size(); ++s) {
    const BoundarySpan& span = spans[s];
    if (span.deleted) continue;
    if (!span.startAtCorner) visit(span.startVertex, span.startOnSide, span.startEdge);
    if (!span.endAtCorner) visit(span.endVertex, span.endOnSide, span.endEdge);
    if (span.triangle != -1 && !span.alongEdge)
      bins_[static_cast<std::size_t>(span.triangle)].spans.push_back(static_cast<std::int32_t>(s));
    if (span.startOnSide && !span.startAtCorner && span.startEdge != -1) addPoint(span.startVertex, span.startEdge);
    if (span.endOnSide && !span.endAtCorner && span.endEdge != -1) addPoint(span.endVertex, span.endEdge);
  }
  for (TriangleSpanBin& bin : bins_)
    for (std::size_t i = 0; i < bin.points.size(); ++i) {
      const std::int32_t p = bin.points[i];
      // Ends of the bin's own spans are added by InsertTrianglePoints anyway. What remains are
      // points that come from spans elsewhere, such as those of the neighbouring triangle, each
      // listed once although two successive spans may both have reported it.
      const bool spanEnd = std::any_of(bin.spans.begin(), bin.spans.end(), [&](std::int32_t s) {
        return spans[static_cast<std::size_t>(s)].startVertex == p || spans[static_cast<std::size_t>(s)].endVertex == p;
      });
      if (spanEnd || std::find(bin.extraPoints.begin(), bin.extraPoints.end(), p) != bin.extraPoints.end()) continue;
      bin.extraPoints.push_back(p);
      bin.extraEdges.push_back(bin.pointEdges[i]);
    }
}

// Splits spans running along a source edge at other boundary points strictly between their ends,
// then enters the keys of the live spans. Keys come after the splits because SplitSpanAtVertex
// leaves the map alone.
void TrimLoopRefiner::CheckSpans() {
  const std::size_t original = spans.size();
  for (std::size_t s = 0; s < original; ++s) {
    if (spans[s].deleted || !spans[s].alongEdge || spans[s].edge == -1) continue;
    const ParamEdge& e = source_->edges[static_cast<std::size_t>(spans[s].edge)];
    // Either triangle of the edge will do, since PlacePointsOnEdges gave an edge's points to both.
    const std::int32_t t = e.tri0 != -1 ? e.tri0 : e.tri1;
    if (t == -1) continue;
    const CVector2d lo = source_->VertexParam(e.lo);
    auto along = [&](std::int32_t v) {
      const CVector2d p = source_->VertexParam(v);
      return std::hypot(p.x - lo.x, p.y - lo.y);
    };
    const double a = along(spans[s].startVertex), b = along(spans[s].endVertex);
    std::vector<std::pair<double, std::int32_t>> queued;
    const TriangleSpanBin& bin = bins_[static_cast<std::size_t>(t)];
    for (std::size_t i = 0; i < bin.points.size(); ++i) {
      const std::int32_t p = bin.points[i];
      if (bin.pointEdges[i] != spans[s].edge || p == spans[s].startVertex || p == spans[s].endVertex) continue;
      const double d = along(p);
      // The queue is sorted by distance from the span's start, whichever way it runs along the
      // edge. With start 0.2, end 0.9 and points at 0.7 and 0.4, the cuts fall at 0.4 and then
      // 0.7, each cutting the remainder returned by the previous split. Repeated points are
      // dropped first, as a second cut at one vertex would make an empty span.
      if (d > std::min(a, b) && d < std::max(a, b)) queued.emplace_back(std::abs(d - a), p);
    }
    std::sort(queued.begin(), queued.end());
    queued.erase(std::unique(queued.begin(), queued.end()), queued.end());
    std::int32_t current = static_cast<std::int32_t>(s);
    for (const auto& [distance, p] : queued) current = SplitSpanAtVertex(current, p);
  }
  for (std::size_t s = 0; s < spans.size(); ++s)
    if (!spans[s].deleted) EnterKey(static_cast<std::int32_t>(s));
}

// The first span to claim a vertex pair keeps the key, and a later one is merged into it and
// marked deleted. After this call the key leads to a live span, though perhaps not to s.
void TrimLoopRefiner::EnterKey(std::int32_t s) {
  const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
  const Key key = KeyOf(span.startVertex, span.endVertex);
  const auto [found, inserted] = spanKeys_.emplace(key, s);
  if (!inserted && found->second != s) MergeDuplicateSpan(found->second, s);
}

void TrimLoopRefiner::MergeDuplicateSpan(std::int32_t first, std::int32_t second) {
  BoundarySpan& a = spans[static_cast<std::size_t>(first)];
  BoundarySpan& b = spans[static_cast<std::size_t>(second)];
  a.useCount += b.useCount;
  // Spans under one key may run in opposite directions. In that case what came before the second
  // span comes after the first, so the two lists change places. The merged span keeps the
  // direction of the first.
  if (a.startVertex == b.startVertex) {
    a.predecessors.insert(a.predecessors.end(), b.predecessors.begin(), b.predecessors.end());
    a.successors.insert(a.successors.end(), b.successors.begin(), b.successors.end());
  } else {
    a.predecessors.insert(a.predecessors.end(), b.successors.begin(), b.successors.end());
    a.successors.insert(a.successors.end(), b.predecessors.begin(), b.predecessors.end());
  }
  b.useCount = 0;
  b.deleted = 1;
}

// Shortens s to end at p and appends a second half from p to the old end, returning its index. The
// first half keeps the predecessors and the second the successors. The caller must drop the old
// key beforehand and enter both halves afterwards.
std::int32_t TrimLoopRefiner::SplitSpanAtVertex(std::int32_t s, std::int32_t p) {
  // The copy is taken before the first half is changed, so it still has the old end, successors
  // and use count. The reference first must not be used after the push_back, which may move the
  // array.
  BoundarySpan second = spans[static_cast<std::size_t>(s)];
  const auto h = static_cast<std::int32_t>(spans.size());
  BoundarySpan& first = spans[static_cast<std::size_t>(s)];
  first.endVertex = p;
  first.successors.clear();
  first.embeddedEdge = -1;
  if (first.alongEdge) {
    first.endOnSide = 1;
    first.endEdge = first.edge;
    first.endAtCorner = 0;
  }
  second.startVertex = p;
  second.predecessors.clear();
  second.embeddedEdge = -1;
  if (second.alongEdge) {
    second.startOnSide = 1;
    second.startEdge = second.edge;
    second.startAtCorner = 0;
  }
  // The new half joins the same bin, so the index loops in RefineTriangle reach it in the same
  // pass.
  if (second.triangle != -1 && !second.alongEdge) bins_[static_cast<std::size_t>(second.triangle)].spans.push_back(h);
  spans.push_back(std::move(second));
  return h;
}

// Rebuilds one source triangle in the target and embeds its spans in rising order of cost: edges
// that already fit, flips, splits at crossings, clearing of flat triangles, and last a detour over
// existing edges. A span still open after that fails the whole refinement.
void TrimLoopRefiner::RefineTriangle(std::int32_t t) {
  const auto firstNew = static_cast<std::int32_t>(target_->triangles.size());
  const auto firstNewEdge = static_cast<std::int32_t>(target_->edges.size());
  firstNewEdge_ = firstNewEdge;
  if (!InsertTrianglePoints(t, firstNew)) {
    failed = 1;
    return;
  }
  auto edgeCount = [&] { return static_cast<std::int32_t>(target_->edges.size()); };
  auto markFree = [&](bool tryFlip) {
    for (auto e = firstNewEdge; e < edgeCount(); ++e)
      if (target_->edges[static_cast<std::size_t>(e)].span == -1) MarkEmbedded(e, tryFlip);
  };
  for (auto e = firstNewEdge; e < edgeCount(); ++e) MarkEmbedded(e, true);
  // The bin grows as spans are split: walk it by index.
  const TriangleSpanBin& bin = bins_[static_cast<std::size_t>(t)];
  // A span is open while it is live and no edge carries it. Merged spans are deleted and so never
  // hold up the loops below.
  auto open = [&](std::size_t i) {
    const BoundarySpan& span = spans[static_cast<std::size_t>(bin.spans[i])];
    return !span.deleted && span.embeddedEdge == -1;
  };
  for (std::size_t i = 0; i < bin.spans.size(); ++i) {
    if (spans[static_cast<std::size_t>(bin.spans[i])].embeddedEdge != -1) continue;
    for (std::int32_t e : Crossings(spans[static_cast<std::size_t>(bin.spans[i])], firstNewEdge)) TryFlip(e);
    markFree(true);
  }
  // New halves land at the end of the bin and are visited by this same loop. ResolveAlong may stop
  // early, so spans can still be open afterwards.
  for (std::size_t i = 0; i < bin.spans.size(); ++i)
    if (open(i)) ResolveAlong(bin.spans[i], CollectCrossings(bin.spans[i], firstNewEdge));
  markFree(false);
  for (std::size_t i = 0; i < bin.spans.size(); ++i) {
    if (!open(i)) continue;
    // Flips first, while they still take crossings away; what is left is split at the crossings.
    std::vector<std::size_t> counts;
    std::vector<std::int32_t> crossed;
    for (int round = 0; round < kMaxFlipRounds && open(i); ++round) {
      crossed = Crossings(spans[static_cast<std::size_t>(bin.spans[i])], firstNewEdge);
      bool flipped = false;
      // TryFlip returns true when the edge stayed as it was and false when it was flipped, so the
      // negated test means a flip took place. The flipped edge may now join the ends of a span,
      // hence the lookup.
      for (std::int32_t e : crossed)
        if (!TryFlip(e)) {
          flipped = true;
          MarkEmbedded(e, false);
        }
      counts.push_back(crossed.size());
      // Flips may raise the number of crossings for one round, so each count is compared with the
      // one two rounds earlier. Counts of 5, 4, 3 go on; 5, 4, 5 stop at the third round because 5
      // is no better than the first 5.
      if (!flipped || (counts.size() > 2 && counts.back() >= counts[counts.size() - 3])) break;
    }
    if (open(i)) ResolveAlong(bin.spans[i], CollectCrossings(bin.spans[i], firstNewEdge));
  }
  // Points in line on a straight boundary leave flat triangles, across which an edge cannot be split, and
  // vertices exactly on a span: flat triangles are flipped away and spans split at such vertices.
  for (int round = 0; round < kMaxFlatRounds; ++round) {
    bool anyOpen = false;
    for (std::size_t i = 0; i < bin.spans.size() && !anyOpen; ++i) anyOpen = open(i);
    if (!anyOpen) break;
    const bool flattened = FlipFlatTriangles(firstNewEdge);
    markFree(false);
    bool progressed = flattened;
    for (std::size_t i = 0; i < bin.spans.size(); ++i) {
      if (!open(i)) continue;
      std::int32_t s = bin.spans[i];
      if (SplitAtVertexOnSpan(s, firstNewEdge)) {
        progressed = true;
        continue;
      }
      const auto crossings = CollectCrossings(s, firstNewEdge);
      if (crossings.empty()) continue;
      ResolveAlong(s, crossings);
      progressed = true;
    }
    markFree(false);
    // A round that neither flipped a flat triangle nor split a span would repeat itself unchanged,
    // so the loop ends before its limit.
    if (!progressed) break;
  }
  int detours = 0;
  for (std::size_t i = 0; i < bin.spans.size() && detours < kMaxDetours; ++i) {
    if (!open(i)) continue;
    ++detours;
    std::int32_t s = bin.spans[i];
    // A detour splits the span and puts the remaining half at the end of the bin. Without a
    // suitable neighbour the loop breaks, and the check below reports the failure.
    if (!DetourThroughNeighbour(s, firstNewEdge)) break;
  }
  for (std::size_t i = 0; i < bin.spans.size(); ++i)
    if (open(i)) {
      failed = 1;
      return;
    }
  // Shape is improved last, when the spans have their edges. Edges carrying a span are not
  // flipped, so nothing embedded is lost.
  ImproveByFlips(firstNewEdge);
}

// Copies the source triangle into the target, splits it at its side points and inner points, and
// only then makes the edges. Until that point the triangles know each other by their corners
// alone. Returns false when no triangle can be found for a point.
bool TrimLoopRefiner::InsertTrianglePoints(std::int32_t t, std::int32_t firstNew) {
  const ParamTriangle source = source_->triangles[static_cast<std::size_t>(t)];
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  // The corners count as present from the start, so a span ending at a corner adds no point, and a
  // vertex shared by two spans is inserted once.
  std::vector<std::int32_t> present{source.c0, source.c1, source.c2};
  auto add = [&](std::int32_t p, std::int32_t edge) {
    if (p == -1 || std::find(present.begin(), present.end(), p) != present.end()) return;
    present.push_back(p);
    points.emplace_back(p, edge);
  };
  const TriangleSpanBin& bin = bins_[static_cast<std::size_t>(t)];
  for (std::size_t i = 0; i < bin.extraPoints.size(); ++i) add(bin.extraPoints[i], bin.extraEdges[i]);
  for (std::int32_t s : bin.spans) {
    const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
    add(span.startVertex, span.startOnSide ? span.startEdge : -1);
    add(span.endVertex, span.endOnSide ? span.endEdge : -1);
  }
  ParamTriangle copy = target_->MakeTriangle(source.c0, source.c1, source.c2);
  copy.s01 = source.e01, copy.s12 = source.e12, copy.s20 = source.e20;
  target_->triangles.push_back(copy);
  for (const auto& [p, h] : points) {
    // An edge that is not one of this triangle's three gives no side to split, so such a point is
    // located by position like an inner one.
    if (h == -1 || (h != source.e01 && h != source.e12 && h != source.e20)) {
      int side = -1;
      const std::int32_t inside = FindTriangleContaining(p, firstNew, side);
      if (inside == -1) return false;
      if (side == -1) {
        target_->SplitTriangleInside(inside, p);
        continue;
      }
      const auto [a, b] = SideCorners(target_->triangles[static_cast<std::size_t>(inside)], side);
      std::int32_t neighbour = -1;
      int neighbourSide = -1;
      // The triangle across the side has the same two corners in reverse order. It is looked up
      // before the first split, which changes the corners searched for, and both are split so that
      // no vertex is left in the middle of a side.
      for (auto n = firstNew; n < static_cast<std::int32_t>(target_->triangles.size()) && neighbour == -1; ++n) {
        if (n == inside) continue;
        for (int k = 0; k < 3; ++k) {
          const auto [x, y] = SideCorners(target_->triangles[static_cast<std::size_t>(n)], k);
          if (x == b && y == a) neighbour = n, neighbourSide = k;
        }
      }
      auto split = [&, &point = p](std::int32_t tri, int k) {
        if (k == 0) target_->SplitTriangleSide01(tri, point);
        else if (k == 1) target_->SplitTriangleSide12(tri, point);
        else target_->SplitTriangleSide20(tri, point);
      };
      split(inside, side);
      if (neighbour != -1) split(neighbour, neighbourSide);
      continue;
    }
    const int side = h == source.e01 ? 0 : (h == source.e12 ? 1 : 2);
    const std::int32_t on = FindTriangleOnSide(p, firstNew, side);
    if (on == -1) return false;
    if (side == 0) target_->SplitTriangleSide01(on, p);
    else if (side == 1) target_->SplitTriangleSide12(on, p);
    else target_->SplitTriangleSide20(on, p);
  }
  // Each triangle asks for its three edges and attaches itself with the corner opposite, which
  // becomes the edge's apex. Inner edges are asked for twice in this loop; those on the source
  // triangle's sides wait for the neighbour.
  for (auto n = firstNew; n < static_cast<std::int32_t>(target_->triangles.size()); ++n) {
    const ParamTriangle tri = target_->triangles[static_cast<std::size_t>(n)];
    const std::int32_t e12 = FindOrMakeEdge(tri.c1, tri.c2), e20 = FindOrMakeEdge(tri.c2, tri.c0),
                       e01 = FindOrMakeEdge(tri.c0, tri.c1);
    ParamTriangle& stored = target_->triangles[static_cast<std::size_t>(n)];
    stored.e12 = e12, stored.e20 = e20, stored.e01 = e01;
    target_->edges[static_cast<std::size_t>(e12)].AttachTriangle(n, tri.c0);
    target_->edges[static_cast<std::size_t>(e20)].AttachTriangle(n, tri.c1);
    target_->edges[static_cast<std::size_t>(e01)].AttachTriangle(n, tri.c2);
  }
  return true;
}

// Returns the first new triangle holding p, with side set to the side it lies on or -1 when it is
// clear of all three. Returns -1 when no triangle holds it, and then leaves side unchanged.
std::int32_t TrimLoopRefiner::FindTriangleContaining(std::int32_t p, std::int32_t firstNew, int& side) const {
  for (auto n = firstNew; n < static_cast<std::int32_t>(target_->triangles.size()); ++n) {
    const ParamTriangle& t = target_->triangles[static_cast<std::size_t>(n)];
    // Signed distances from the sides' lines, positive inside. A point within kOnSide of one line and clear
    // of the other two lies on that side; one in line with a side but beyond its ends (a straight loop
    // side's next point) is not inside and belongs to a triangle further on.
    double o[3];
    for (int k = 0; k < 3; ++k) {
      const auto [a, b] = SideCorners(t, k);
      const CVector2d d = target_->VertexParam(b) - target_->VertexParam(a);
      const double length = std::sqrt(d.Dot(d));
      o[k] = length == 0.0 ? 0.0 : Orient(a, b, p) / length;
    }
    // A clockwise triangle gives negative distances for a point inside it. Turning all three signs
    // lets the tests below treat both windings alike.
    if (o[0] + o[1] + o[2] < 0) o[0] = -o[0], o[1] = -o[1], o[2] = -o[2];
    int onSide = -1;
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      if (o[k] > kOnSide) continue;
      // One distance near zero puts the point on that side. A second one, or a distance clearly
      // negative, rules the triangle out, so a point at a corner is not taken as inside.
      if (onSide == -1 && std::abs(o[k]) <= kOnSide) {
        onSide = k;
      } else {
        inside = false;
      }
    }
    if (inside) {
      side = onSide;
      return n;
    }
  }
  return -1;
}

std::int32_t TrimLoopRefiner::FindTriangleOnSide(std::int32_t p, std::int32_t firstNew, int side) const {
  const auto count = static_cast<std::int32_t>(target_->triangles.size()) - firstNew;
  for (auto n = firstNew; n < static_cast<std::int32_t>(target_->triangles.size()); ++n) {
    const ParamTriangle& t = target_->triangles[static_cast<std::size_t>(n)];
    if (SideLabel(t, side) == -1) continue;
    const auto [a, b] = SideCorners(t, side);
    // The corner that is not on the side follows from the sum of the indices: corners 4, 9 and 12
    // with side 4-9 give 25 - 13 = 12.
    const std::int32_t c = t.c0 + t.c1 + t.c2 - a - b;
    // Between the side's ends: on the inner side of the two other sides.
    if (Orient(b, c, p) > 0 && Orient(c, a, p) > 0) return n;
    // With just one triangle there is no choice to make, so rounding in the tests above cannot
    // lose the point.
    if (count == 1) return n;
  }
  return -1;
}

// The first request for a vertex pair makes the edge and the second takes it out of the waiting
// map, so an edge is handed to two triangles at most. Edges on a source triangle's sides stay
// waiting across calls until the neighbour asks, so the map must not be cleared between triangles.
std::int32_t TrimLoopRefiner::FindOrMakeEdge(std::int32_t a, std::int32_t b) {
  const Key key = KeyOf(a, b);
  const auto found = pendingEdges_.find(key);
  if (found != pendingEdges_.end()) {
    const std::int32_t edge = found->second;
    pendingEdges_.erase(found);
    return edge;
  }
  const std::int32_t edge = target_->AddEdge(a, b);
  pendingEdges_.emplace(key, edge);
  return edge;
}

// Links the edge with the span that joins its ends, if there is one. With tryFlip it also looks at
// the pair of opposite apexes: when a span joins those, flipping the edge turns it into that span.
void TrimLoopRefiner::MarkEmbedded(std::int32_t edge, bool tryFlip) {
  ParamEdge& e = target_->edges[static_cast<std::size_t>(edge)];
  const auto found = spanKeys_.find(KeyOf(e.lo, e.hi));
  if (found != spanKeys_.end()) {
    e.span = found->second;
    spans[static_cast<std::size_t>(found->second)].embeddedEdge = edge;
    return;
  }
  if (!tryFlip || e.apex0 == -1 || e.apex1 == -1) return;
  const auto across = spanKeys_.find(KeyOf(e.apex0, e.apex1));
  if (across == spanKeys_.end() || TryFlip(edge)) return;
  target_->edges[static_cast<std::size_t>(edge)].span = across->second;
  spans[static_cast<std::size_t>(across->second)].embeddedEdge = edge;
}

// Returns true when the edge was left alone and false when it was flipped. Edges with a triangle
// on one side only, and edges carrying a span, are never flipped.
bool TrimLoopRefiner::TryFlip(std::int32_t edge) {
  const ParamEdge& e = target_->edges[static_cast<std::size_t>(edge)];
  if (e.apex0 == -1 || e.apex1 == -1 || e.span != -1) return true;
  const std::int32_t A = e.apex0, B = e.apex1, lo = e.lo, hi = e.hi;
  // The flipped edge exists already: the two triangles' other sides would meet twice.
  const ParamTriangle& t0 = target_->triangles[static_cast<std::size_t>(e.tri0)];
  for (std::int32_t side : {t0.e01, t0.e12, t0.e20}) {
    if (side == -1 || side == edge) continue;
    const ParamEdge& s = target_->edges[static_cast<std::size_t>(side)];
    if (s.apex0 == -1 || s.apex1 == -1) continue;
    // own is this triangle's apex over the side, found by subtracting the side's ends from the
    // corner sum, and taking it from the apex sum leaves the apex beyond. If that is B, the
    // triangle beyond already joins A to B. Sides with an apex of -1 are skipped above, as they
    // would spoil the sum.
    const std::int32_t own = t0.c0 + t0.c1 + t0.c2 - s.lo - s.hi;
    if (s.apex0 + s.apex1 - own == B) return true;
  }
  if (!SegmentsCross(target_->VertexParam(A), target_->VertexParam(B), target_->VertexParam(lo),
                     target_->VertexParam(hi)))
    return true;
  // Diagonals that cross make a convex quadrilateral; the new triangles must still turn the mesh's way.
  target_->FlipEdge(edge);
  for (std::int32_t tri : {target_->edges[static_cast<std::size_t>(edge)].tri0,
                           target_->edges[static_cast<std::size_t>(edge)].tri1})
    if (!Upright(target_->triangles[static_cast<std::size_t>(tri)])) {
      // Not convex after all: undo.
      target_->FlipEdge(edge);
      return true;
    }
  return false;
}

// Lists the new edges that cross the span's inside, ordered from its start to its end. Edges
// meeting the span at one of its ends are left out.
std::vector<std::int32_t> TrimLoopRefiner::Crossings(const BoundarySpan& span, std::int32_t firstNewEdge) const {
  std::vector<std::pair<double, std::int32_t>> found;
  const CVector2d a = target_->VertexParam(span.startVertex), b = target_->VertexParam(span.endVertex);
  for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e) {
    const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
    if (edge.lo == span.startVertex || edge.lo == span.endVertex || edge.hi == span.startVertex ||
        edge.hi == span.endVertex)
      continue;
    const CVector2d c = target_->VertexParam(edge.lo), d = target_->VertexParam(edge.hi);
    if (!SegmentsCross(a, b, c, d)) continue;
    const double den = Cross(a, b, d) - Cross(a, b, c);
    // Position along the span, from the distances of its ends to the edge's line: values of 3 at
    // the start and -1 at the end give 3 / 4 = 0.75.
    const double t = den == 0 ? 0 : Cross(c, d, a) / (Cross(c, d, a) - Cross(c, d, b));
    found.emplace_back(t, e);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::int32_t> out;
  for (const auto& [t, e] : found) out.push_back(e);
  return out;
}

bool TrimLoopRefiner::AllSpansEmbedded() const {
  return std::all_of(spans.begin(), spans.end(),
                     [](const BoundarySpan& s) { return s.useCount <= 0 || s.embeddedEdge != -1; });
}

// One live span with an odd use count is enough for true, provided a triangle at its edge has the
// side in the span's own direction. Even counts are passed over. With no odd span, or an odd one
// without an edge or triangles before a match is found, the answer is false.
bool TrimLoopRefiner::OrientationAgrees() const {
  for (const BoundarySpan& s : spans) {
    if (s.deleted || (s.useCount & 1) == 0) continue;
    if (s.embeddedEdge == -1) return false;
    const ParamEdge& e = target_->edges[static_cast<std::size_t>(s.embeddedEdge)];
    if (e.tri0 == -1 && e.tri1 == -1) return false;
    for (std::int32_t t : {e.tri0, e.tri1})
      if (t != -1 && target_->triangles[static_cast<std::size_t>(t)].HasDirectedSide(s.startVertex, s.endVertex))
        return true;
  }
  return false;
}

std::int32_t TrimLoopRefiner::EdgeJoining(std::int32_t a, std::int32_t b) const {
  for (auto e = firstNewEdge_; e < static_cast<std::int32_t>(target_->edges.size()); ++e)
    if (target_->edges[static_cast<std::size_t>(e)].Joins(a, b)) return e;
  return -1;
}

// Sets both directions of the link. An index of -1 is ignored, so the result of EdgeJoining can be
// passed on through SplitSpanAlongEdges unchecked.
void TrimLoopRefiner::Carry(std::int32_t edge, std::int32_t s) {
  if (edge == -1 || s == -1) return;
  target_->edges[static_cast<std::size_t>(edge)].span = s;
  spans[static_cast<std::size_t>(s)].embeddedEdge = edge;
}

// Makes a vertex at every crossing before any edge is changed, in order along the span. The mesh
// gains vertices here but no edges, so the indices returned still name the crossed edges when
// resolving starts.
std::vector<std::pair<std::int32_t, std::int32_t>> TrimLoopRefiner::CollectCrossings(std::int32_t s,
                                                                                     std::int32_t firstNewEdge) {
  const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
  const std::int32_t start = span.startVertex, end = span.endVertex;
  const std::vector<std::int32_t> edges = Crossings(span, firstNewEdge);
  const CVector2d a = target_->VertexParam(start), b = target_->VertexParam(end);
  const CVector3d pa = target_->VertexPoint(start), pb = target_->VertexPoint(end);
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (std::int32_t e : edges) {
    const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
    const CVector2d c = target_->VertexParam(edge.lo), d = target_->VertexParam(edge.hi);
    const double den = Cross(c, d, a) - Cross(c, d, b);
    const double t = den == 0 ? 0.5 : Cross(c, d, a) / den;
    ParamVertex vertex;
    vertex.u = a.x + (b.x - a.x) * t;
    vertex.v = a.y + (b.y - a.y) * t;
    // The 3D point lies on the straight chord between the span's ends, at the same fraction as in
    // (u, v). At t = 0.75 between u = 0 and u = 4, the vertex gets u = 3.
    const CVector3d p = pa * (1 - t) + pb * t;
    vertex.x = static_cast<float>(p.x), vertex.y = static_cast<float>(p.y), vertex.z = static_cast<float>(p.z);
    // The vertex returned may be one already there within the tolerance, such as an end or apex of
    // the crossed edge. ResolveCrossing has a branch for each of these cases.
    out.emplace_back(e, target_->FindOrAddVertex(vertex, curveTolerance_));
  }
  return out;
}

// Walks the crossings from the start of the span. ResolveCrossing moves s on to the part not yet
// embedded and may set last early; whatever is left open is taken up again by RefineTriangle.
void TrimLoopRefiner::ResolveAlong(std::int32_t s, const std::vector<std::pair<std::int32_t, std::int32_t>>& crossings) {
  for (std::size_t k = 0; k < crossings.size(); ++k) {
    bool last = k + 1 == crossings.size();
    if (!ResolveCrossing(crossings[k].first, s, crossings[k].second, last) || last) return;
  }
}

// Makes the span pass through vertex a where it meets edge e, by splitting the edge, flipping it
// or cutting the span at an end of the edge. On return s is the remaining half if the span was
// cut. False means that the crossing could not be resolved and the walk must stop.
bool TrimLoopRefiner::ResolveCrossing(std::int32_t e, std::int32_t& s, std::int32_t a, bool& last) {
  const std::int32_t start = spans[static_cast<std::size_t>(s)].startVertex,
                     end = spans[static_cast<std::size_t>(s)].endVertex;
  if (spans[static_cast<std::size_t>(s)].deleted || spanKeys_.find(KeyOf(start, end)) == spanKeys_.end()) return false;
  {
    ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
    // Turns the edge round so that apex0 is the span's start when the start is one of its apexes.
    // If the other apex is the span's end, no further triangle lies beyond, so this crossing is
    // the last.
    if (edge.apex1 == start) {
      std::swap(edge.tri0, edge.tri1);
      std::swap(edge.apex0, edge.apex1);
    }
    if (edge.apex1 == end) last = true;
  }
  const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
  if (a != edge.lo && a != edge.hi) {
    // An end of the edge exactly on the span's line is where the span meets it.
    if (Orient(start, end, edge.hi) == 0) a = edge.hi;
    else if (Orient(start, end, edge.lo) == 0) a = edge.lo;
  }
  if (a != edge.lo && a != edge.hi) {
    // A span already on the edge is released first, because TryFlip refuses an edge that carries
    // one. It crosses the current span at a, so it is itself split there below, once edges from a
    // to its ends can be found.
    const std::int32_t released = edge.span;
    if (released != -1) {
      target_->edges[static_cast<std::size_t>(e)].span = -1;
      spans[static_cast<std::size_t>(released)].embeddedEdge = -1;
    }
    // The apexes are copied because splitting the edge adds edges to the array that edge refers
    // to; the reference is not used after the change.
    const std::int32_t A = edge.apex0, B = edge.apex1;
    if (a != A && a != B) {
      std::int32_t out[4];
      if (!target_->SplitInteriorEdge(e, a, out)) return false;
      // out: X-a, Y-a, A-a (the split edge) and B-a.
      SplitSpanAlongEdges(s, a, out[2], last ? out[3] : -1);
    } else {
      // The crossing coincides with an apex, so splitting the edge there would make a triangle
      // with a repeated corner. A flip brings in the edge between the two apexes instead, and
      // TryFlip returning true means it did not happen.
      if (TryFlip(e)) return false;
      const ParamEdge& flipped = target_->edges[static_cast<std::size_t>(e)];
      if (flipped.Joins(start, end)) {
        Carry(e, s);
      } else if (flipped.Joins(start, a)) {
        // The span runs through the apex: it continues from there.
        SplitSpanAlongEdges(s, a, e, -1);
      }
    }
    if (released != -1 && !spans[static_cast<std::size_t>(released)].deleted) {
      std::int32_t t = released;
      const BoundarySpan& r = spans[static_cast<std::size_t>(t)];
      const std::int32_t toStart = EdgeJoining(a, r.startVertex), toEnd = EdgeJoining(a, r.endVertex);
      SplitSpanAlongEdges(t, a, toStart, toEnd);
    }
    return true;
  }
  // The span meets the edge at one of its ends, so the mesh stays as it is and the span alone is
  // cut. When that end is also an end of the span, there is nothing to cut.
  if (a != start && a != end) {
    if (edge.tri0 == -1 || edge.tri1 == -1) return false;
    const std::int32_t A = edge.apex0, B = edge.apex1;
    SplitSpanAlongEdges(s, a, EdgeJoining(A, a), last ? EdgeJoining(a, B) : -1);
  }
  return true;
}

// Cuts span s at vertex a and lets edge1 carry the first half and edge2 the second, where they
// really join the ends. s is then set to the second half, even if that half was merged into
// another span; ResolveCrossing refuses a deleted one.
void TrimLoopRefiner::SplitSpanAlongEdges(std::int32_t& s, std::int32_t a, std::int32_t edge1, std::int32_t edge2) {
  {
    const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
    const auto found = spanKeys_.find(KeyOf(span.startVertex, span.endVertex));
    // The old key must go before the split: it would otherwise lead from the full vertex pair to a
    // span that now covers just the first half. It is erased only if s owns it.
    if (found != spanKeys_.end() && found->second == s) spanKeys_.erase(found);
  }
  const std::int32_t h = SplitSpanAtVertex(s, a);
  // A half that repeats a span already there merges into it; the edge carries whichever span holds the key.
  auto enter = [&](std::int32_t half) {
    EnterKey(half);
    const BoundarySpan& span = spans[static_cast<std::size_t>(half)];
    return spanKeys_.at(KeyOf(span.startVertex, span.endVertex));
  };
  const std::int32_t firstOwner = enter(s), secondOwner = enter(h);
  auto carryWhenJoining = [&](std::int32_t edge, std::int32_t owner) {
    if (edge == -1) return;
    const BoundarySpan& span = spans[static_cast<std::size_t>(owner)];
    if (target_->edges[static_cast<std::size_t>(edge)].Joins(span.startVertex, span.endVertex)) Carry(edge, owner);
  };
  carryWhenJoining(edge1, firstOwner);
  carryWhenJoining(edge2, secondOwner);
  s = h;
}

// Last resort for a span with no edge of its own: route it over two existing edges through a
// vertex joined to both its ends. If one of those edges already carries a span, the half merges
// with it by key.
bool TrimLoopRefiner::DetourThroughNeighbour(std::int32_t& s, std::int32_t firstNewEdge) {
  const std::int32_t start = spans[static_cast<std::size_t>(s)].startVertex,
                     end = spans[static_cast<std::size_t>(s)].endVertex;
  const CSegment3d chord(target_->VertexPoint(start), target_->VertexPoint(end));
  std::vector<std::pair<std::int32_t, std::int32_t>> fromStart, fromEnd;  // (other vertex, edge)
  for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e) {
    const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
    if (edge.lo == start || edge.hi == start) fromStart.emplace_back(edge.lo == start ? edge.hi : edge.lo, e);
    if (edge.lo == end || edge.hi == end) fromEnd.emplace_back(edge.lo == end ? edge.hi : edge.lo, e);
  }
  // The limit is squared to match the squared distances: a tolerance of 0.01 starts the search at
  // 0.0001. A vertex must be strictly nearer to the 3D chord than that, and the nearest wins.
  double best = curveTolerance_ * curveTolerance_;
  std::int32_t X = -1, toX = -1, fromX = -1;
  for (const auto& [x, e1] : fromStart)
    for (const auto& [y, e2] : fromEnd) {
      if (x != y || x == start || x == end) continue;
      const double d = chord.Closest(target_->VertexPoint(x)).distanceSquared;
      if (d < best) best = d, X = x, toX = e1, fromX = e2;
    }
  if (X == -1) return false;
  SplitSpanAlongEdges(s, X, toX, fromX);
  return true;
}

namespace {

// The smallest corner angle of a 3D triangle, in degrees; 0 when degenerate.
double SmallestAngle(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  double smallest = 180;
  const CVector3d p[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const CVector3d u = p[(k + 1) % 3] - p[k], w = p[(k + 2) % 3] - p[k];
    const double lu = std::sqrt(u.Dot(u)), lw = std::sqrt(w.Dot(w));
    if (lu == 0 || lw == 0) return 0;
    // Rounding can push the cosine just beyond 1 or -1, where acos gives no number, so it is
    // clamped first.
    smallest = std::min(smallest, std::acos(std::clamp(u.Dot(w) / (lu * lw), -1.0, 1.0)) * 180 / kPi);
  }
  return smallest;
}

}  // namespace

// Flips edges wherever this raises the smallest 3D angle of the two triangles beside them, pass
// after pass until none changes.
void TrimLoopRefiner::ImproveByFlips(std::int32_t firstNewEdge) {
  for (int pass = 0; pass < kMaxImprovementPasses; ++pass) {
    bool flipped = false;
    for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e) {
      const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
      if (edge.apex0 == -1 || edge.apex1 == -1 || edge.span != -1) continue;
      auto P = [&](std::int32_t v) { return target_->VertexPoint(v); };
      const double now = std::min(SmallestAngle(P(edge.lo), P(edge.hi), P(edge.apex0)),
                                  SmallestAngle(P(edge.lo), P(edge.hi), P(edge.apex1)));
      const double after = std::min(SmallestAngle(P(edge.lo), P(edge.apex0), P(edge.apex1)),
                                    SmallestAngle(P(edge.hi), P(edge.apex0), P(edge.apex1)));
      // The gain must be strict. If both diagonals give 45 degrees the edge stays, otherwise equal
      // choices would flip back and forth until the pass limit. TryFlip still refuses a flip that
      // does not work in (u, v).
      if (after > now && !TryFlip(e)) flipped = true;
    }
    if (!flipped) return;
  }
}

// Looks for a gap between the end of one span and the start of the next, the first span being
// compared with the last. The first gap found decides: with u closed from 0 to 1, a jump from (1,
// 0.3) to (0, 0.3) gives true.
bool TrimLoopRefiner::BreakCrossesClosedSide(const ParamMesh& mesh,
                                             const std::vector<HeapVector<BoundarySpan>>& boundaries) {
  for (const HeapVector<BoundarySpan>& boundary : boundaries)
    for (std::size_t i = 0; i < boundary.size(); ++i) {
      const std::int32_t a = boundary[i].startVertex, b = boundary[i == 0 ? boundary.size() - 1 : i - 1].endVertex;
      if (a == -1 || b == -1) return false;
      if (a == b) continue;
      const CVector2d p = mesh.VertexParam(a), q = mesh.VertexParam(b);
      const bool acrossU = mesh.uClosed && p.y == q.y &&
                           ((p.x == mesh.uMin && q.x == mesh.uMax) || (p.x == mesh.uMax && q.x == mesh.uMin));
      const bool acrossV = mesh.vClosed && p.x == q.x &&
                           ((p.y == mesh.vMin && q.y == mesh.vMax) || (p.y == mesh.vMax && q.y == mesh.vMin));
      return acrossU || acrossV;
    }
  return false;
}

// Whether apex lies on the segment lo-hi: within kOnSide of its line and strictly between its
// ends. It is also asked with the ends of a span, to find vertices that the span runs through.
// Ends at the same place give false.
bool TrimLoopRefiner::IsFlatOver(std::int32_t lo, std::int32_t hi, std::int32_t apex) const {
  const CVector2d a = target_->VertexParam(lo), b = target_->VertexParam(hi), p = target_->VertexParam(apex);
  const CVector2d d = b - a;
  const double length2 = d.Dot(d);
  if (length2 == 0) return false;
  const double along = (p - a).Dot(d) / length2;
  return along > 0 && along < 1 && std::abs(Orient(lo, hi, apex)) <= kOnSide * std::sqrt(length2);
}

bool TrimLoopRefiner::FlipFlatTriangles(std::int32_t firstNewEdge) {
  bool flipped = false;
  for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e) {
    const ParamEdge& edge = target_->edges[static_cast<std::size_t>(e)];
    if (edge.apex0 == -1 || edge.apex1 == -1 || edge.span != -1) continue;
    const bool flat0 = IsFlatOver(edge.lo, edge.hi, edge.apex0), flat1 = IsFlatOver(edge.lo, edge.hi, edge.apex1);
    // With one apex on the edge and the other off its line, the flipped pair are both proper triangles.
    if (flat0 == flat1) continue;
    // FlipEdge is called directly because TryFlip would refuse: an apex lying on the edge touches
    // it instead of crossing it.
    target_->FlipEdge(e);
    flipped = true;
  }
  return flipped;
}

// Cuts the span at the vertex on it that is nearest to its start, so no other such vertex is left
// on the first half. Later ones are found when the second half, now in s and in the bin, has its
// turn.
bool TrimLoopRefiner::SplitAtVertexOnSpan(std::int32_t& s, std::int32_t firstNewEdge) {
  const std::int32_t start = spans[static_cast<std::size_t>(s)].startVertex,
                     end = spans[static_cast<std::size_t>(s)].endVertex;
  const CVector2d a = target_->VertexParam(start), d = target_->VertexParam(end) - a;
  std::int32_t nearest = -1;
  double nearestAlong = 2;
  for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e)
    for (std::int32_t v : {target_->edges[static_cast<std::size_t>(e)].lo, target_->edges[static_cast<std::size_t>(e)].hi}) {
      if (v == start || v == end || !IsFlatOver(start, end, v)) continue;
      const double along = (target_->VertexParam(v) - a).Dot(d);
      // along is not divided by the span's squared length and can be larger than the starting
      // value of 2, so the test for -1 is what admits the first vertex.
      if (along < nearestAlong || nearest == -1) nearest = v, nearestAlong = along;
    }
  if (nearest == -1) return false;
  SplitSpanAlongEdges(s, nearest, EdgeJoining(start, nearest), EdgeJoining(nearest, end));
  return true;
}
