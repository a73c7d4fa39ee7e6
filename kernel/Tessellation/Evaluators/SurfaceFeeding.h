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
#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/StockModel/StockModelFeed.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessStrip.h"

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
// A stock colour hook: stock pieces with their own points go to it, with their piece word, instead of OnTriangle.
template <class P>
concept HasStockPieceHook = requires(P& p, const CVector3f& v) { p.OnStockPiece(v, v, v, 0, std::uint16_t(0)); };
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

namespace feeding {

// A stock piece: through the records' vertex indices when the stock's vertex array is given, else their own points.
template <class P>
void VisitStockTriangle(P& p, const CStockPolygonRecord& a, const CStockPolygonRecord& b, const CStockPolygonRecord& c,
                        int colour, const CVector3f* vertices) {
  if constexpr (HasTriangle<P>) {
    if (vertices)
      p.OnTriangle(vertices[a.tableIndex], vertices[b.tableIndex], vertices[c.tableIndex], SurfaceKind::kTriangleIndependent, colour);
    else
      p.OnTriangle(a.position, b.position, c.position, SurfaceKind::kTriangleIndependent, colour);
  }
}

// A piece of a cut cell with its piece word: a piece with its own points goes to the stock colour hook where
// the processor has one.
template <class P>
void VisitStockPiece(P& p, const CStockPolygonRecord& a, const CStockPolygonRecord& b, const CStockPolygonRecord& c,
                     int colour, const CVector3f* vertices, std::uint16_t word) {
  if constexpr (HasStockPieceHook<P>) {
    if (!vertices) {
      p.OnStockPiece(a.position, b.position, c.position, colour, word);
      return;
    }
  }
  VisitStockTriangle(p, a, b, c, colour, vertices);
}

template <class P>
void VisitStockEdge(P& p, const CStockPolygonRecord& a, const CStockPolygonRecord& b, const CVector3f* vertices) {
  if constexpr (HasEdge<P>)
    if (vertices) p.OnEdge(vertices[a.tableIndex], vertices[b.tableIndex], false, 0);
}

}  // namespace feeding

// One fine cell, columns and rows counted from 1: nodes col - 1 .. col and row - 1 .. row. Inner cells of even
// column + row feed no vertices and no outline edges; their neighbours feed them, so every side comes once.
template <class P>
void FeedStockCell(P& p, const CStockModelFeedSource& stock, int col, int row, bool verticesOnly) {
  using namespace feeding;
  const bool vertices = VertexPass(p), triangles = !verticesOnly && TrianglePass(p), edges = !verticesOnly && EdgePass(p);
  const int nx = stock.NodeColumns(), ny = stock.NodeRows();
  const auto isInnerEven = [&](int c, int r) { return c >= 2 && c < nx - 1 && r >= 2 && r < ny - 1 && (c + r) % 2 == 0; };
  const bool innerEven = isInnerEven(col, row);
  const CStockCellNeighbourhood cell = stock.GetStockCellNeighbourhood(col, row);
  const CVector3f* v = stock.StockVertices();
  const int ll = stock.NodeVertex(col - 1, row - 1), lr = stock.NodeVertex(col, row - 1),
            ul = stock.NodeVertex(col - 1, row), ur = stock.NodeVertex(col, row);
  const CStockNode& record = stock.Node(col, row);
  if (!cell.AnyCut()) {
    const int colour = record.Colour();
    if (colour == kEmptyStockColour) return;
    if (vertices && !innerEven) {
      if constexpr (HasVertex<P>) {
        p.OnVertex(v[ur], stock.Node(col, row).Colour());
        p.OnVertex(v[lr], stock.Node(col, row - 1).Colour());
        p.OnVertex(v[ul], stock.Node(col - 1, row).Colour());
        p.OnVertex(v[ll], stock.Node(col - 1, row - 1).Colour());
      }
    }
    if (triangles) {
      if constexpr (HasTriangle<P>) {
        constexpr int kind = SurfaceKind::kTriangleIndependent;
        if (!record.OtherDiagonal()) {
          p.OnTriangle(v[lr], v[ll], v[ur], kind, colour);
          p.OnTriangle(v[ur], v[ll], v[ul], kind, colour);
        } else {
          p.OnTriangle(v[lr], v[ll], v[ul], kind, colour);
          p.OnTriangle(v[lr], v[ul], v[ur], kind, colour);
        }
      }
      Break(p);
    }
    if (edges) {
      if constexpr (HasEdge<P>) {
        if (!record.OtherDiagonal())
          p.OnEdge(v[ll], v[ur], false, 0);
        else
          p.OnEdge(v[lr], v[ul], false, 0);
        if (!innerEven) {
          p.OnEdge(v[ul], v[ur], false, 0);
          p.OnEdge(v[lr], v[ur], false, 0);
        }
        // An inner even cell feeds no outline: its neighbours on the left and below take its top and right sides.
        if (col == 1 || isInnerEven(col - 1, row)) p.OnEdge(v[ll], v[ul], false, 0);
        if (row == 1 || isInnerEven(col, row - 1)) p.OnEdge(v[ll], v[lr], false, 0);
      }
    }
    return;
  }
  // A cut cell is box-tested on its own.
  CBox3f box;
  if (stock.OwnRotation().IsIdentity()) {
    box.count = 6;
    box.xmin = v[ll].x, box.xmax = v[lr].x;
    box.ymin = v[ll].y, box.ymax = v[ul].y;
  } else {
    for (int corner : {ll, lr, ul, ur}) box.AddPoint(v[corner]);
  }
  if (const float* z = stock.CellZRange(col, row)) {
    box.zmin = z[0], box.zmax = z[1];
  } else {
    box.zmin = stock.StockSurfaceBox().zmin, box.zmax = stock.StockSurfaceBox().zmax;
  }
  if (!Accepts(p, box)) return;
  const bool stored = stock.KeepsPieceLists();
  CStockCellPieces built;
  std::vector<CStockPolygonRecord> polygon;
  std::span<const std::uint16_t> words;
  const std::vector<CStockPolygonRecord>* cuts = &stock.CutRecords();
  const CVector3f* source = v;  // pieces with their own points feed no edges
  if (stored) {
    polygon = stock.BuildStockCellPolygon(cell, stock.PolygonFlag());
    words = stock.CellPieceWords(col, row);
  } else if (triangles || edges) {
    built = stock.BuildStockCellPieces(cell, stock.PolygonFlag());
    polygon = built.polygon;
    words = built.words;
    cuts = &built.cuts;
    source = nullptr;
  } else {
    polygon = stock.BuildStockCellPolygon(cell, stock.PolygonFlag());
  }
  const auto empty = [](const CStockPolygonRecord& r) { return r.Colour() == kEmptyStockColour; };
  const std::size_t ring = polygon.size();
  const std::span<const CStockExplicitTriangle> kept =
      stored ? stock.CellExplicitTriangles(col, row) : std::span<const CStockExplicitTriangle>(built.triangles);
  if (vertices) {
    if constexpr (HasVertex<P>) {
      // Vertices a kept triangle list added inside the cell.
      for (const CStockExplicitTriangle& t : kept)
        for (const CStockPolygonRecord& r : t.v)
          if (r.sideCode == 0) p.OnVertex(r.position, r.Colour());
      int k = stored ? stock.CellCutStart(col, row) : 0;
      for (std::size_t w = 0; stored && w + 1 < words.size(); ++w)
        if (words[w] >= 0xE000) {
          for (int c : {k, k + 1}) {
            const CStockPolygonRecord& cut = (*cuts)[static_cast<std::size_t>(c)];
            p.OnVertex(stored ? v[cut.tableIndex] : cut.position, cut.Colour());
          }
          k += 2;
          ++w;
        }
      if (!innerEven)
        for (std::size_t i = 0; i < ring; ++i) {
          const CStockPolygonRecord& r = polygon[i];
          if (!empty(r) || !empty(polygon[(i + ring - 1) % ring]) || !empty(polygon[(i + 1) % ring]))
            p.OnVertex(source ? v[r.tableIndex] : r.position, r.Colour());
        }
    }
  }
  if (!triangles && !edges) return;
  // The outline before the pieces change the ring.
  const std::vector<CStockPolygonRecord> outline(polygon.begin(), polygon.end());
  int k = stored ? stock.CellCutStart(col, row) : 0;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::uint16_t word = words[w];
    if (word >= 0xE000 && w + 1 < words.size()) {
      const int a = word & 0xFFF, b = words[w + 1] & 0xFFF;
      k = stock.AddStockCutPoint(polygon, a, b, *cuts, k);
      const CStockPolygonRecord &ra = polygon[static_cast<std::size_t>(a)], &rb = polygon[static_cast<std::size_t>(b)],
                                &last = polygon.back(), &lastButOne = polygon[polygon.size() - 2];
      if (triangles) {
        VisitStockPiece(p, rb, last, lastButOne, 0, source, word);
        VisitStockPiece(p, rb, lastButOne, ra, 0, source, word);
      }
      if (edges) {
        VisitStockEdge(p, rb, last, source);
        VisitStockEdge(p, last, lastButOne, source);
        VisitStockEdge(p, lastButOne, rb, source);
        VisitStockEdge(p, lastButOne, ra, source);
        VisitStockEdge(p, ra, rb, source);
      }
      ++w;
      continue;
    }
    const int colourSource = (word >> 13) & 3;
    if (colourSource == 3) continue;
    CStockPolygonRecord& q = polygon[static_cast<std::size_t>(word & 0xFFF)];
    const CStockPolygonRecord& n1 = polygon[static_cast<std::size_t>(q.next)];
    const CStockPolygonRecord& n2 = polygon[static_cast<std::size_t>(n1.next)];
    const CStockPolygonRecord& chosen = colourSource == 0 ? q : colourSource == 1 ? n1 : n2;
    if (!empty(q) || !empty(n1) || !empty(n2)) {
      if (triangles) VisitStockPiece(p, q, n1, n2, chosen.Colour(), source, word);
      if (edges) VisitStockEdge(p, q, n2, source);
    }
    q.next = n1.next;  // the middle record is clipped off
  }
  if (triangles)
    for (const CStockExplicitTriangle& t : kept)
      if (t.insertFace || !empty(t.v[0]) || !empty(t.v[1]) || !empty(t.v[2]))
        VisitStockTriangle(p, t.v[0], t.v[1], t.v[2], t.tool, nullptr);
  if (edges && !innerEven)
    for (std::size_t i = 0; i < ring; ++i) {
      const CStockPolygonRecord &r = outline[i], &s = outline[(i + 1) % ring];
      if (!empty(r) || !empty(s)) VisitStockEdge(p, r, s, v);
    }
  if (triangles) Break(p);
}

// Block by block (a block whose box fails Accept is left out whole), then its cells, columns outer.
template <class P>
void FeedStockModel(P& p, const CStockModelFeedSource& stock, bool verticesOnly) {
  const std::vector<std::int32_t>& bx = stock.BlockBoundsX();
  const std::vector<std::int32_t>& by = stock.BlockBoundsY();
  for (std::size_t kx = 1; kx < bx.size(); ++kx)
    for (std::size_t ky = 1; ky < by.size(); ++ky) {
      if (!feeding::Accepts(p, stock.BlockBox(static_cast<int>(kx), static_cast<int>(ky)))) continue;
      for (int col = bx[kx - 1] + 1; col <= bx[kx]; ++col)
        for (int row = by[ky - 1] + 1; row <= by[ky]; ++row) FeedStockCell(p, stock, col, row, verticesOnly);
    }
}

// A stock-model area is fed through its stock source; an area of that type without one feeds nothing.
template <class P>
void FeedStockModelSurface(P& p, EvaTessArea& surface, bool verticesOnly) {
  if (const auto* stock = dynamic_cast<const CStockModelFeedSource*>(&surface)) FeedStockModel(p, *stock, verticesOnly);
}

// The raw, grid and triangulated types and the collections the walk knows.
constexpr bool IsFedSurfaceType(std::int32_t type) {
  switch (type) {
    case 5030: case 5043: case 5044: case 5032: case 5042: case 5034: case 5038: case 5045: case 5046:
    case SurfaceKind::kSurfaceCollection: case SurfaceKind::kStockModel:
      return true;
    default: return false;
  }
}

// Whether every area of a collection is a mesh, fed from its stored triangles alone, so that several threads may
// walk the collection at once.
template <class Collection>
bool FeedsStoredMeshesOnly(const Collection& collection) {
  for (int i = 0; i < collection.GetChildCount(); ++i) {
    const auto* area = dynamic_cast<const EvaTessArea*>(collection.Child(i));
    if (!area) continue;
    switch (area->GetEntityType()) {
      case 5034: case 5038: case 5045: case 5046: continue;
      default: return false;
    }
  }
  return true;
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
// side to OnElementFacet (when `facets`) from the record whose first vertex comes before the facet's third; with
// a range, records [first, end) alone.
template <class P>
void FeedEdgeTableRange(P& p, const EvaTessArea& area, std::size_t first, std::size_t end, bool edges, bool facets) {
  CAreaEdgeView view;
  const std::vector<CAreaEdge>& table = area.Edges();
  for (std::size_t i = first; i < end && i < table.size(); ++i) {
    const CAreaEdge& record = table[i];
    if constexpr (feeding::HasElementEdge<P>)
      if (edges) p.OnElementEdge(record);
    if constexpr (feeding::HasElementFacet<P>) {
      if (!facets) continue;
      view.Init(record);
      if (view.second && view.a < view.c) p.OnElementFacet(view);
    }
  }
}
template <class P>
void FeedEdgeTable(P& p, const EvaTessArea& area, bool edges, bool facets) {
  FeedEdgeTableRange(p, area, 0, area.Edges().size(), edges, facets);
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

// Every member whose box the processor accepts, offered whole: an area with an edge table gives its vertices,
// then its records and facets; any other area its vertices and triangles. Returns whether any member passed.
template <class Collection, class P>
bool FeedEveryMemberWhole(Collection& collection, P& processor) {
  return ForEachFedMember(
      collection, nullptr, [&](const CBox3f& box) { return processor.Accept(box); },
      [&](EvaTessArea& area) {
        if (!area.Edges().empty()) {
          FeedSurface(processor, &area, true);
          FeedEdgeTable(processor, area, true, true);
          return;
        }
        FeedSurface(processor, &area, false);
      });
}
