#include "Tessellation/Surfaces/TrimLoopRefiner.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ProgressScope.h"

namespace {

constexpr int kStagePlacePoints = 39086;
constexpr int kStageCheckSpans = 39087;
constexpr int kStageRefineTriangles = 39088;
constexpr int kStageCheckTriangles = 39089;
constexpr int kStageSetRegions = 39090;
// A span that flips cannot bring onto an edge gives up after this many rounds.
constexpr int kMaxFlipRounds = 64;
// How near in (u, v) to a triangle's side a point counts as on it.
constexpr double kOnSide = 1e-10;
// How low a triangle a flip may make.
constexpr double kFlatHeight = 1e-12;

double Cross(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the open segments a-b and c-d cross in one point.
bool SegmentsCross(const CVector2d& a, const CVector2d& b, const CVector2d& c, const CVector2d& d) {
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}


// The corners of side k of a triangle: 0 c0-c1, 1 c1-c2, 2 c2-c0.
std::pair<std::int32_t, std::int32_t> SideCorners(const ParamTriangle& t, int k) {
  if (k == 0) return {t.c0, t.c1};
  if (k == 1) return {t.c1, t.c2};
  return {t.c2, t.c0};
}

std::int32_t SideLabel(const ParamTriangle& t, int k) { return k == 0 ? t.s01 : (k == 1 ? t.s12 : t.s20); }

}  // namespace

double TrimLoopRefiner::Orient(std::int32_t a, std::int32_t b, std::int32_t c) const {
  return Cross(target_->VertexParam(a), target_->VertexParam(b), target_->VertexParam(c));
}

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

void TrimLoopRefiner::Refine(ParamMesh& source, const std::vector<HeapVector<BoundarySpan>>& boundaries,
                             double curveTolerance, bool invert, ParamMesh& target, bool breakMayInvert,
                             bool oddSeamCrossings, bool& orientationOk, bool& inverted, bool& failedOut,
                             CProgressScope& progress) {
  (void)breakMayInvert;
  failed = 0;
  curveTolerance_ = curveTolerance;
  source_ = &source;
  target_ = &target;
  pendingEdges_.clear();
  spanKeys_.clear();
  target.CopyVertices(source);
  target.CopySettings(source);
  bins_.assign(source.triangles.size(), TriangleSpanBin());
  CombineSpans(boundaries);
  EmbedSpans(invert, progress);
  inverted = false;
  orientationOk = false;
  if (!failed) {
    orientationOk = OrientationAgrees();
    // A boundary that crossed a closed side an odd number of times leaves the floods inside out.
    if (!orientationOk && oddSeamCrossings) {
      inverted = true;
      target.InvertRegions();
      orientationOk = OrientationAgrees();
    }
  }
  failedOut = failed != 0;
}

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

void TrimLoopRefiner::EmbedSpans(bool invert, CProgressScope& progress) {
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, kStagePlacePoints, 0.1f);
    PlacePointsOnEdges();
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, kStageCheckSpans, 0.2f);
    CheckSpans();
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, kStageRefineTriangles, 0.8f);
    const auto n = static_cast<std::int32_t>(source_->triangles.size());
    for (std::int32_t t = 0; t < n && !failed; ++t) {
      RefineTriangle(t);
      if ((t & 1023) == 0) stage.SetProgress(static_cast<float>(t) / static_cast<float>(n));
    }
  }
  std::vector<std::int32_t> counts;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, kStageCheckTriangles, 0.9f);
    if (!failed && !AllSpansEmbedded()) failed = 1;
    if (failed) return;
    for (const ParamTriangle& t : target_->triangles)
      for (int k = 0; k < 3; ++k) {
        const std::int32_t label = SideLabel(t, k);
        if (label == -1 || source_->edges[static_cast<std::size_t>(label)].crossable) continue;
        const std::int32_t edge = k == 0 ? t.e01 : (k == 1 ? t.e12 : t.e20);
        if (edge != -1) target_->edges[static_cast<std::size_t>(edge)].crossable = 0;
      }
    for (const BoundarySpan& span : spans) counts.push_back(span.useCount);
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, kStageSetRegions, 1.0f);
  if (!target_->SetRegions(counts, invert, curveTolerance_)) failed = 1;
}

void TrimLoopRefiner::PlacePointsOnEdges() {
  std::vector<std::uint8_t> seen(target_->vertices.size(), 0);
  std::vector<std::int32_t> edgeOf(target_->vertices.size(), -1);
  auto block = [&](std::int32_t edge) {
    if (edge != -1) source_->edges[static_cast<std::size_t>(edge)].crossable = 0;
  };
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
      const bool spanEnd = std::any_of(bin.spans.begin(), bin.spans.end(), [&](std::int32_t s) {
        return spans[static_cast<std::size_t>(s)].startVertex == p || spans[static_cast<std::size_t>(s)].endVertex == p;
      });
      if (spanEnd || std::find(bin.extraPoints.begin(), bin.extraPoints.end(), p) != bin.extraPoints.end()) continue;
      bin.extraPoints.push_back(p);
      bin.extraEdges.push_back(bin.pointEdges[i]);
    }
}

void TrimLoopRefiner::CheckSpans() {
  const std::size_t original = spans.size();
  for (std::size_t s = 0; s < original; ++s) {
    if (spans[s].deleted || !spans[s].alongEdge || spans[s].edge == -1) continue;
    const ParamEdge& e = source_->edges[static_cast<std::size_t>(spans[s].edge)];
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

std::int32_t TrimLoopRefiner::SplitSpanAtVertex(std::int32_t s, std::int32_t p) {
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
  if (second.triangle != -1 && !second.alongEdge) bins_[static_cast<std::size_t>(second.triangle)].spans.push_back(h);
  spans.push_back(std::move(second));
  return h;
}

void TrimLoopRefiner::RefineTriangle(std::int32_t t) {
  const auto firstNew = static_cast<std::int32_t>(target_->triangles.size());
  const auto firstNewEdge = static_cast<std::int32_t>(target_->edges.size());
  if (!InsertTrianglePoints(t, firstNew)) {
    failed = 1;
    return;
  }
  for (auto e = firstNewEdge; e < static_cast<std::int32_t>(target_->edges.size()); ++e) MarkEmbedded(e, true);
  const TriangleSpanBin& bin = bins_[static_cast<std::size_t>(t)];
  for (std::int32_t s : bin.spans) {
    // Flips of the crossing edges bring the span onto an edge of a convex triangle fan; the rounds are
    // bounded, and a span still not embedded fails the refinement (the caller retries at half tolerances).
    for (int round = 0; round < kMaxFlipRounds; ++round) {
      const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
      if (span.deleted || span.embeddedEdge != -1) break;
      const std::vector<std::int32_t> crossed = Crossings(span, firstNewEdge);
      bool flipped = false;
      for (std::int32_t e : crossed)
        if (!TryFlip(e)) {
          flipped = true;
          MarkEmbedded(e, false);
        }
      if (!flipped) break;
    }
  }
  for (std::int32_t s : bin.spans) {
    const BoundarySpan& span = spans[static_cast<std::size_t>(s)];
    if (!span.deleted && span.embeddedEdge == -1) failed = 1;
  }
}

bool TrimLoopRefiner::InsertTrianglePoints(std::int32_t t, std::int32_t firstNew) {
  const ParamTriangle source = source_->triangles[static_cast<std::size_t>(t)];
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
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
    if (o[0] + o[1] + o[2] < 0) o[0] = -o[0], o[1] = -o[1], o[2] = -o[2];
    int onSide = -1;
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      if (o[k] > kOnSide) continue;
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
    const std::int32_t c = t.c0 + t.c1 + t.c2 - a - b;
    // Between the side's ends: on the inner side of the two other sides.
    if (Orient(b, c, p) > 0 && Orient(c, a, p) > 0) return n;
    if (count == 1) return n;
  }
  return -1;
}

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
