#pragma once
// The one walk that hands the faceted model to its consumers: by the entity type of a surface it decides how the
// facets are stored and gives the processor the surface's vertices, triangles and edges, or, for a surface with an
// edge table, its edge records and facets. The processor is a template parameter: its operations are plain
// members bound at compile time, and an operation it lacks is a pass its instances do not contain.
//
// Processor operations (each optional):
//   bool Accept(const CBox3f&)                         false skips a surface, patch, strip or stock unit
//   void OnVertex(const CVector3f&, int tag)
//   void OnTriangle(a, b, c, int kind, int tag)        kind 4 independent, 5 strip or grid cell, 6 fan
//   void OnEdge(a, b, bool continuesPrevious, int tag)
//   void BreakStrip()                                  ends a run of strip triangles
//   void OnElementEdge(const CAreaEdge&), void OnElementFacet(const CAreaEdgeView&)
// A processor may also say per pass whether it wants it now: bool VertexPass(), TrianglePass(), EdgePass().

#include <concepts>
#include <cstdint>

#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/EvaTessArea.h"
#include "Tessellation/EvaTessGridSurface.h"
#include "Tessellation/EvaTriangulatedSurface.h"
#include "Tessellation/RawSurfaceEvaluator.h"
#include "Tessellation/TessGridSurface.h"
#include "Tessellation/TessStrip.h"

// A record of an edge table with the facet on its forward side: a, b, the third vertex c, the record, its
// neighbour at b's end (null without a facet) and the next record around the facet.
using CAreaEdgeView = CAreaEdgeWalker;

namespace SurfaceKind {
constexpr std::int32_t kTriangleIndependent = 4;
constexpr std::int32_t kTriangleStrip = 5;
constexpr std::int32_t kTriangleFan = 6;
constexpr std::int32_t kSurfaceCollection = 5093;
constexpr std::int32_t kStockModel = 5105;
}  // namespace SurfaceKind

namespace feeding {

template <class P>
concept HasAccept = requires(P& p, const CBox3f& b) {
  { p.Accept(b) } -> std::convertible_to<bool>;
};
template <class P>
concept HasVertex = requires(P& p, const CVector3f& v) { p.OnVertex(v, 0); };
template <class P>
concept HasTriangle = requires(P& p, const CVector3f& v) { p.OnTriangle(v, v, v, 0, 0); };
template <class P>
concept HasEdge = requires(P& p, const CVector3f& v) { p.OnEdge(v, v, false, 0); };
template <class P>
concept HasBreakStrip = requires(P& p) { p.BreakStrip(); };
template <class P>
concept HasElementEdge = requires(P& p, const CAreaEdge& e) { p.OnElementEdge(e); };
template <class P>
concept HasElementFacet = requires(P& p, const CAreaEdgeView& v) { p.OnElementFacet(v); };

template <class P>
bool Accepts(P& p, const CBox3f& box) {
  if constexpr (HasAccept<P>)
    return p.Accept(box);
  else
    return true;
}

template <class P>
bool VertexPass(P& p) {
  if constexpr (!HasVertex<P>)
    return false;
  else if constexpr (requires { p.VertexPass(); })
    return p.VertexPass();
  else
    return true;
}

template <class P>
bool TrianglePass(P& p) {
  if constexpr (!HasTriangle<P> && !HasBreakStrip<P>)
    return false;
  else if constexpr (requires { p.TrianglePass(); })
    return p.TrianglePass();
  else
    return true;
}

template <class P>
bool EdgePass(P& p) {
  if constexpr (!HasEdge<P>)
    return false;
  else if constexpr (requires { p.EdgePass(); })
    return p.EdgePass();
  else
    return true;
}

template <class P>
void Break(P& p) {
  if constexpr (HasBreakStrip<P>) p.BreakStrip();
}

}  // namespace feeding

// Where a surface's vertices come from: its rotated array as it stands, or its entity's array rotated into a
// temporary for each use (unless the rotation is the identity). Processors get references valid for one call.
struct CFeedVertexSource {
  const CVector3f* first = nullptr;
  std::size_t count = 0;
  const CQuaternion* rotation = nullptr;  // null: hand the stored vertices as they are

  template <class Fn>
  void With(int i, Fn&& fn) const {
    const CVector3f& v = first[i];
    if (rotation) {
      const CVector3f r = rotation->Rotate(v);
      fn(r);
    } else {
      fn(v);
    }
  }
  template <class Fn>
  void With(int i, int j, Fn&& fn) const {
    if (rotation) {
      const CVector3f a = rotation->Rotate(first[i]), b = rotation->Rotate(first[j]);
      fn(a, b);
    } else {
      fn(first[i], first[j]);
    }
  }
  template <class Fn>
  void With(int i, int j, int k, Fn&& fn) const {
    if (rotation) {
      const CVector3f a = rotation->Rotate(first[i]), b = rotation->Rotate(first[j]), c = rotation->Rotate(first[k]);
      fn(a, b, c);
    } else {
      fn(first[i], first[j], first[k]);
    }
  }
};

// The vertex source of an area whose entity keeps `own`.
inline CFeedVertexSource FeedVertexSourceOf(const EvaTessArea& area, const std::vector<CVector3f>& own) {
  if (!area.RotatedVertices().empty()) return {area.RotatedVertices().data(), area.RotatedVertices().size(), nullptr};
  return {own.data(), own.size(), area.Rotation().IsIdentity() ? nullptr : &area.Rotation()};
}

namespace feeding {

template <class P>
void Vertex(P& p, const CFeedVertexSource& s, int i, int tag) {
  if constexpr (HasVertex<P>) s.With(i, [&](const CVector3f& v) { p.OnVertex(v, tag); });
}

template <class P>
void Triangle(P& p, const CFeedVertexSource& s, int i, int j, int k, int kind, int tag) {
  if constexpr (HasTriangle<P>) s.With(i, j, k, [&](const CVector3f& a, const CVector3f& b, const CVector3f& c) {
    p.OnTriangle(a, b, c, kind, tag);
  });
}

template <class P>
void Edge(P& p, const CFeedVertexSource& s, int i, int j, bool continues, int tag) {
  if constexpr (HasEdge<P>)
    s.With(i, j, [&](const CVector3f& a, const CVector3f& b) { p.OnEdge(a, b, continues, tag); });
}

inline int Corner(const CTessGridPatch& patch, int i, int j) { return GridWord::Index(patch.Word(i, j)); }

}  // namespace feeding

// Grid patches. A cell is present when the top nibble of its lower-left word is 4.
template <class P>
void VisitPatchVertices(P& p, const CFeedVertexSource& s, const CTessGridPatch& patch, int tag) {
  using feeding::Corner;
  for (int c = 0; c + 1 < patch.nu; ++c)
    for (int r = 0; r + 1 < patch.nv; ++r) {
      if (!patch.HasCell(c, r)) continue;
      feeding::Vertex(p, s, Corner(patch, c + 1, r + 1), tag);
      if (c == 0 || !patch.HasCell(c - 1, r)) feeding::Vertex(p, s, Corner(patch, c, r + 1), tag);
      if (r == 0 || !patch.HasCell(c, r - 1)) feeding::Vertex(p, s, Corner(patch, c + 1, r), tag);
      if (c == 0 || r == 0 || !patch.HasCell(c - 1, r - 1)) feeding::Vertex(p, s, Corner(patch, c, r), tag);
    }
}

// Cells as triangle strips along the longer side of the patch: rows when it has fewer rows than columns.
template <class P>
void VisitPatchTriangles(P& p, const CFeedVertexSource& s, const CTessGridPatch& patch, int tag) {
  using feeding::Corner;
  constexpr int kind = SurfaceKind::kTriangleStrip;
  const bool byRows = patch.nv < patch.nu;
  const int outer = byRows ? patch.nv - 1 : patch.nu - 1, inner = byRows ? patch.nu - 1 : patch.nv - 1;
  for (int o = 0; o < outer; ++o) {
    for (int i = 0; i < inner; ++i) {
      const int c = byRows ? i : o, r = byRows ? o : i;
      if (!patch.HasCell(c, r)) {
        feeding::Break(p);
        continue;
      }
      const int ll = Corner(patch, c, r), lr = Corner(patch, c + 1, r), ul = Corner(patch, c, r + 1),
                ur = Corner(patch, c + 1, r + 1);
      if (byRows) {
        feeding::Triangle(p, s, ll, ul, lr, kind, tag);
        feeding::Triangle(p, s, lr, ul, ur, kind, tag);
      } else {
        feeding::Triangle(p, s, lr, ll, ur, kind, tag);
        feeding::Triangle(p, s, ur, ll, ul, kind, tag);
      }
    }
    feeding::Break(p);
  }
}

// Every side between two present cells once (by the cell left of or below it), every outer side once, and with
// diagonals the diagonal that splits the cell in the triangle pass.
template <class P>
void VisitPatchEdges(P& p, const CFeedVertexSource& s, const CTessGridPatch& patch, int tag, bool diagonals) {
  using feeding::Corner;
  const bool byRows = patch.nv < patch.nu;
  for (int c = 0; c + 1 < patch.nu; ++c)
    for (int r = 0; r + 1 < patch.nv; ++r) {
      if (!patch.HasCell(c, r)) continue;
      const int ll = Corner(patch, c, r), lr = Corner(patch, c + 1, r), ul = Corner(patch, c, r + 1),
                ur = Corner(patch, c + 1, r + 1);
      const bool left = c == 0 || !patch.HasCell(c - 1, r);
      if (left) feeding::Edge(p, s, ll, ul, false, tag);
      feeding::Edge(p, s, ul, ur, left, tag);
      feeding::Edge(p, s, ur, lr, true, tag);
      if (r == 0 || !patch.HasCell(c, r - 1)) feeding::Edge(p, s, lr, ll, true, tag);
      if (diagonals) {
        if (byRows)
          feeding::Edge(p, s, ul, lr, false, tag);
        else
          feeding::Edge(p, s, ll, ur, false, tag);
      }
    }
}

template <class P>
void VisitStripVertices(P& p, const CFeedVertexSource& s, const CTessStrip& strip, int tag) {
  CStripWalk walk;
  for (std::uint32_t word : strip.words) {
    const CStripWalk::Step step = walk.Next(word);
    for (int i = 0; i < step.visitCount; ++i) feeding::Vertex(p, s, step.visits[i], tag);
  }
}

// Strip triangles in their alternating order; kindFilter 0 feeds every primitive kind.
template <class P>
void VisitStripTriangles(P& p, const CFeedVertexSource& s, const CTessStrip& strip, int tag, int kindFilter) {
  CStripWalk walk;
  for (std::size_t w = 0; w < strip.words.size(); ++w) {
    const CStripWalk::Step step = walk.Next(strip.words[w]);
    if (step.startsPrimitive && w != 0) feeding::Break(p);
    if (!step.hasTriangle || (kindFilter != 0 && step.kind != kindFilter)) continue;
    const int kind = step.kind == StripWord::kStrip ? SurfaceKind::kTriangleStrip
                     : step.kind == StripWord::kFan ? SurfaceKind::kTriangleFan
                                                    : SurfaceKind::kTriangleIndependent;
    feeding::Triangle(p, s, step.triangle[0], step.triangle[1], step.triangle[2], kind, tag);
  }
  if (!strip.words.empty()) feeding::Break(p);
}

namespace feeding {

// The outline (and with diagonals the inner edges) of one primitive of n vertices at `v`.
template <class P>
void PrimitiveEdges(P& p, const CFeedVertexSource& s, int kind, const std::uint32_t* words, int n, int tag,
                    bool diagonals) {
  const auto v = [&](int k) { return StripWord::Index(words[k]); };
  switch (kind) {
    case StripWord::kFan:
      if (n < 3) return;
      Edge(p, s, v(n - 1), v(0), false, tag);
      for (int k = 0; k + 1 < n; ++k) Edge(p, s, v(k), v(k + 1), true, tag);
      if (diagonals)
        for (int k = 1; k + 1 < n; ++k) Edge(p, s, v(0), v(k), false, tag);
      break;
    case StripWord::kTriangles:
    case StripWord::kSecondClassTriangles:
      for (int t = 0; t + 2 < n; t += 3) {
        Edge(p, s, v(t), v(t + 1), false, tag);
        Edge(p, s, v(t + 1), v(t + 2), true, tag);
        Edge(p, s, v(t + 2), v(t), true, tag);
      }
      break;
    case StripWord::kStrip: {
      if (n < 3) return;
      Edge(p, s, v(1), v(0), false, tag);
      int k = 0;
      for (; k < n - 2; k += 2) Edge(p, s, v(k), v(k + 2), true, tag);
      int m = n % 2 == 0 ? n - 1 : n - 2;
      Edge(p, s, v(k), v(m), true, tag);
      for (; m > 2; m -= 2) Edge(p, s, v(m), v(m - 2), true, tag);
      if (diagonals)
        for (int d = 1; d + 2 < n; ++d) Edge(p, s, v(d), v(d + 1), false, tag);
      break;
    }
    default: break;
  }
}

}  // namespace feeding

template <class P>
void VisitStripEdges(P& p, const CFeedVertexSource& s, const CTessStrip& strip, int tag, bool diagonals) {
  const std::vector<std::uint32_t>& words = strip.words;
  std::size_t start = 0;
  while (start < words.size() && StripWord::Kind(words[start]) == 0) ++start;  // no primitive yet
  while (start < words.size()) {
    std::size_t end = start + 1;
    while (end < words.size() && StripWord::Kind(words[end]) == 0) ++end;
    feeding::PrimitiveEdges(p, s, StripWord::Kind(words[start]), words.data() + start, static_cast<int>(end - start),
                            tag, diagonals);
    start = end;
  }
}

// A raw surface without strips is a triangle soup: vertices 3k, 3k + 1, 3k + 2 form triangle k.
template <class P>
void VisitRawVertices(P& p, const CFeedVertexSource& s, int tag) {
  for (std::size_t i = 0; i < s.count; ++i) feeding::Vertex(p, s, static_cast<int>(i), tag);
}

template <class P>
void VisitRawTriangles(P& p, const CFeedVertexSource& s, int tag) {
  for (std::size_t i = 0; i + 2 < s.count; i += 3) {
    const int k = static_cast<int>(i);
    feeding::Triangle(p, s, k, k + 1, k + 2, SurfaceKind::kTriangleIndependent, tag);
  }
  feeding::Break(p);
}

template <class P>
void VisitRawEdges(P& p, const CFeedVertexSource& s, int tag) {
  for (std::size_t i = 0; i + 2 < s.count; i += 3) {
    const int k = static_cast<int>(i);
    feeding::Edge(p, s, k, k + 1, false, tag);
    feeding::Edge(p, s, k + 1, k + 2, true, tag);
    feeding::Edge(p, s, k + 2, k, true, tag);
  }
}

namespace feeding {

template <class P>
void FeedPatch(P& p, const CFeedVertexSource& s, const CTessGridPatch& patch, const CBox3f& box, bool verticesOnly) {
  if (!Accepts(p, box)) return;
  if (VertexPass(p)) VisitPatchVertices(p, s, patch, 0);
  if (verticesOnly) return;
  if (TrianglePass(p)) VisitPatchTriangles(p, s, patch, 0);
  if (EdgePass(p)) VisitPatchEdges(p, s, patch, 0, true);
}

// The strips of a surface pass by pass: every strip's vertices, then triangles, then edges.
template <class P>
void FeedStripsByPass(P& p, const CFeedVertexSource& s, const std::vector<CTessStrip>& strips, bool verticesOnly) {
  if (VertexPass(p))
    for (const CTessStrip& strip : strips) VisitStripVertices(p, s, strip, 0);
  if (verticesOnly) return;
  if (TrianglePass(p))
    for (const CTessStrip& strip : strips) VisitStripTriangles(p, s, strip, 0, 0);
  if (EdgePass(p))
    for (const CTessStrip& strip : strips) VisitStripEdges(p, s, strip, 0, true);
}

}  // namespace feeding

template <class P>
void FeedUntrimmedSurface(P& p, const EvaTessUntrimmedSurface& surface, bool verticesOnly) {
  const CTessUntrimmedSurface& entity = surface.Surface();
  const CFeedVertexSource s = FeedVertexSourceOf(surface, entity.vertices);
  for (std::size_t i = 0; i < entity.patches.size(); ++i)
    feeding::FeedPatch(p, s, entity.patches[i], surface.PatchBoxes()[i], verticesOnly);
}

template <class P>
void FeedTrimmedSurface(P& p, const EvaTessTrimmedSurface& surface, bool verticesOnly) {
  FeedUntrimmedSurface(p, surface, verticesOnly);
  const CTessTrimmedSurface& entity = surface.Trimmed();
  const CFeedVertexSource s = FeedVertexSourceOf(surface, entity.vertices);
  for (std::size_t i = 0; i < entity.trimStrips.size(); ++i) {
    const CTessStrip& strip = entity.trimStrips[i];
    if (!feeding::Accepts(p, surface.StripBoxes()[i])) continue;
    if (feeding::VertexPass(p)) VisitStripVertices(p, s, strip, 0);
    if (verticesOnly) continue;
    if (feeding::TrianglePass(p)) VisitStripTriangles(p, s, strip, 0, 0);
    if (feeding::EdgePass(p)) VisitStripEdges(p, s, strip, 0, true);
  }
}

template <class P>
void FeedTriangulatedSurface(P& p, const EvaTriangulatedSurface& surface, bool verticesOnly) {
  const CFeedVertexSource s = FeedVertexSourceOf(surface, surface.Surface().points);
  feeding::FeedStripsByPass(p, s, surface.Surface().strips, verticesOnly);
}

template <class P>
void FeedRawSurface(P& p, const EvaTessRawSurface& surface, bool verticesOnly) {
  const CTessRawSurface& entity = surface.Surface();
  const CFeedVertexSource s = FeedVertexSourceOf(surface, entity.vertices);
  if (!entity.strips.empty()) {
    feeding::FeedStripsByPass(p, s, entity.strips, verticesOnly);
    return;
  }
  if (feeding::VertexPass(p)) VisitRawVertices(p, s, 0);
  if (verticesOnly) return;
  if (feeding::TrianglePass(p)) VisitRawTriangles(p, s, 0);
  if (feeding::EdgePass(p)) VisitRawEdges(p, s, 0);
}

// Stock models are fed cell by cell through their own operations; an area of that type without them feeds
// nothing.
template <class P>
void FeedStockModelSurface(P&, EvaTessArea&, bool) {}

// The raw, grid and triangulated types and the collections the walk knows.
constexpr bool IsFedSurfaceType(std::int32_t type) {
  switch (type) {
    case 5030: case 5043: case 5044: case 5032: case 5042: case 5034: case 5038: case 5045: case 5046:
    case SurfaceKind::kSurfaceCollection: case SurfaceKind::kStockModel:
      return true;
    default: return false;
  }
}

// Feeds one surface by its entity type; a null surface or a failed cast feeds nothing, a type the walk does not
// know is a failed check (8019) that leaves what was fed before.
template <class P>
void FeedSurface(P& p, EvaTessArea* surface, bool verticesOnly) {
  if (!surface) return;
  switch (surface->GetEntityType()) {
    case 5030: case 5043: case 5044:
      if (const auto* s = dynamic_cast<const EvaTessUntrimmedSurface*>(surface)) FeedUntrimmedSurface(p, *s, verticesOnly);
      return;
    case 5032: case 5042:
      if (const auto* s = dynamic_cast<const EvaTessTrimmedSurface*>(surface)) FeedTrimmedSurface(p, *s, verticesOnly);
      return;
    case 5034: case 5038:
      if (const auto* s = dynamic_cast<const EvaTessRawSurface*>(surface)) FeedRawSurface(p, *s, verticesOnly);
      return;
    case 5045: case 5046:
      if (const auto* s = dynamic_cast<const EvaTriangulatedSurface*>(surface)) FeedTriangulatedSurface(p, *s, verticesOnly);
      return;
    case SurfaceKind::kSurfaceCollection: return;
    case SurfaceKind::kStockModel: FeedStockModelSurface(p, *surface, verticesOnly); return;
    default: ThrowAtSourceLocation("machining\\BoxSetFuncs", 291, MessageId::UnspecifiedException);
  }
}

// The edge records of an area in table order: each to OnElementEdge (when `edges`), and the facet on its forward
// side to OnElementFacet (when `facets`) from the record whose first vertex comes before the facet's third.
template <class P>
void FeedEdgeTable(P& p, const EvaTessArea& area, bool edges, bool facets) {
  CAreaEdgeView view;
  for (const CAreaEdge& record : area.Edges()) {
    if constexpr (feeding::HasElementEdge<P>)
      if (edges) p.OnElementEdge(record);
    if constexpr (feeding::HasElementFacet<P>) {
      if (!facets) continue;
      view.Init(record);
      if (view.second && view.a < view.c) p.OnElementFacet(view);
    }
  }
}

// The members of a collection in order (the count is asked again before each); each one that is an area and
// passes `filter` on its box is fed by `feed`; `progress` (may be null) hears i / count before member i.
// Returns whether any member passed.
template <class Collection, class Filter, class Feed>
bool ForEachFedMember(Collection& collection, CProgressScope* progress, Filter&& filter, Feed&& feed) {
  bool any = false;
  for (int i = 0; i < collection.GetChildCount(); ++i) {
    if (progress)
      progress->SetProgress(static_cast<float>(i) / static_cast<float>(collection.GetChildCount()));
    auto* area = dynamic_cast<EvaTessArea*>(collection.Child(i));
    if (!area || !filter(area->AreaBox())) continue;
    any = true;
    feed(*area);
  }
  return any;
}
