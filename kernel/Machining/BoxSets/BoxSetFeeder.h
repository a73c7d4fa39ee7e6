#pragma once
// The processor of both passes of a box-set build: for every vertex, edge and facet the walk hands over it
// decides which cells receive it and with which height. The count pass's sink only counts; the fill pass's sink
// (the box set) stores. Both make the same cell decisions, so the fill writes into storage sized by the count.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "Geometry/Box3f.h"
#include "Machining/BoxSets/BoxSetGeometry.h"
#include "Machining/BoxSets/BoxSetGrid.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

// The entry totals of a count pass, or of one piece of it.
struct CBoxSetTallies {
  std::int64_t totalEdges = 0;   // edge records seen
  std::int64_t totalFacets = 0;  // facets seen
  std::int64_t vertexEntries = 0;
  std::int64_t facetEntries = 0;
  std::int64_t offsetFacetEntries = 0;
  std::int64_t edgeEntries = 0;
};

// One piece of a build split over threads: its per-cell counts of facet, moved-facet and edge entries (empty
// where the grid keeps no such list); before the fill they become the piece's first slot in every cell.
struct CBoxSetPieceCounts {
  std::vector<std::uint32_t> facets, offsetFacets, edges;
};

// The per-cell tallies of one build attempt; laying it out lays out the grid.
class CBoxSetCounter : public CBoxSetTallies {
public:
  CBoxSetCounter(BoxSetGrid& grid, const float xRange[2], const float yRange[2], float width, const float zRange[2],
                 const CGridWindow* window = nullptr);

  BoxSetGrid* grid;
  std::vector<std::uint32_t> vertexCounts;
  std::vector<std::uint32_t> facetCounts;        // empty without facet lists
  std::vector<std::uint32_t> offsetFacetCounts;  // empty without a cutter shape
  std::vector<std::uint32_t> edgeCounts;
  // A count split over threads: each piece's own counts, in the order of the one-thread feed, and the edge
  // records the pieces share out.
  std::vector<CBoxSetPieceCounts> pieces;
  std::size_t pieceRecords = 0;
};

// The count pass's sink: the cell counts go into the counter's arrays, or those of edges and facets into a piece's,
// and the totals into its own fields, so that pieces may count at once.
class CBoxSetCountSink : public CBoxSetTallies {
public:
  explicit CBoxSetCountSink(CBoxSetCounter& counter, CBoxSetPieceCounts* piece = nullptr)
      : vertices_(counter.vertexCounts.data()),
        facets_(piece ? piece->facets.data() : counter.facetCounts.data()),
        offsetFacets_(piece ? piece->offsetFacets.data() : counter.offsetFacetCounts.data()),
        edges_(piece ? piece->edges.data() : counter.edgeCounts.data()) {}

  static constexpr bool kComputesHeights = false;
  void OnVertex(const CVector3f&, std::int64_t cell) {
    ++vertexEntries;
    ++vertices_[cell];
  }
  void OnEdge(const CAreaEdge*, std::int64_t cell, float) {
    ++edgeEntries;
    ++edges_[cell];
  }
  void OnFacet(const CAreaEdge*, std::int64_t cell, float, bool isFacet) {
    if (isFacet) {
      ++facetEntries;
      ++facets_[cell];
    } else {
      ++offsetFacetEntries;
      ++offsetFacets_[cell];
    }
  }

private:
  std::uint32_t* vertices_;
  std::uint32_t* facets_;
  std::uint32_t* offsetFacets_;
  std::uint32_t* edges_;
};

// The rows [first, end) of the grid whose vertices a feeder hands over; the whole grid unless a band is given.
struct CGridRowBand {
  std::int32_t first = 0;
  std::int32_t end = std::numeric_limits<std::int32_t>::max();
  bool Holds(std::int32_t row) const { return row >= first && row < end; }
};

// Whether a member with this box is fed to a grid: an empty box, or one that meets the grid's.
inline bool GridTakes(const BoxSetGrid& grid, const CBox3f& box) { return box.count == 0 || box.Intersects(grid.box); }

template <class Sink>
class CBoxSetFeeder {
public:
  // With a band, only the vertices in its rows are handed over (a vertex list's order is its own sort's); with
  // element rows, only the cells of edges and facets in those rows.
  CBoxSetFeeder(Sink& sink, const BoxSetGrid& grid, CGridRowBand band = {}, CGridRowBand elementRows = {})
      : sink_(sink), grid_(grid), band_(band), elementRows_(elementRows) {}

  bool Accept(const CBox3f& box) const { return GridTakes(grid_, box); }

  void OnVertex(const CVector3f& v, int) {
    const std::int32_t column = grid_.ColumnOf(v.x), row = grid_.RowOf(v.y);
    if (column < 0 || column >= grid_.columns || row < 0 || row >= grid_.rows || !band_.Holds(row)) return;
    sink_.OnVertex(v, grid_.CellOf(column, row));
  }

  void OnEdge(const CVector3f& a, const CVector3f& b, bool, int) { AddEdge(nullptr, a, b); }

  void OnElementEdge(const CAreaEdge& record) {
    if (!grid_.facetListFlag) {
      const std::uint32_t word = WordOf(record);
      if ((word & AreaEdgeFlag::ForwardSmoothed) && (word & AreaEdgeFlag::ReverseSmoothed)) return;
    }
    if constexpr (requires { sink_.totalEdges; }) ++sink_.totalEdges;
    AddEdge(&record, *record.lo, *record.hi);
  }

  void OnElementFacet(const CAreaEdgeView& view);

private:
  static std::uint32_t WordOf(const CAreaEdge& record) {
    return record.area->EdgeFlags()[record.area->EdgeIndex(&record)];
  }
  static CVector3d D(const CVector3f& v) { return ToVector3d(v); }
  CInterval XBand(std::int32_t i) const {
    return {grid_.xBounds[static_cast<std::size_t>(i)], grid_.xBounds[static_cast<std::size_t>(i) + 1]};
  }
  CInterval YBand(std::int32_t j) const {
    return {grid_.yBounds[static_cast<std::size_t>(j)], grid_.yBounds[static_cast<std::size_t>(j) + 1]};
  }

  void AddEdge(const CAreaEdge* record, const CVector3f& a, const CVector3f& b);
  // Cells a triangle (grown by `margin`) covers, each with the triangle's height over it.
  template <class Height>
  void AddTriangleCells(const CVector3d (&q)[3], double margin, Height&& height, const CAreaEdge* record,
                        bool isFacet);
  void AddOffsetFacet(const CAreaEdge& record, const CVector3d (&q)[3], double margin, bool smoothed);

  // The rows of `rows` within the element rows, as [first, end).
  std::int32_t FirstRow(const CCellRange& rows) const { return std::max(rows.first, elementRows_.first); }
  std::int32_t EndRow(const CCellRange& rows) const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(rows.first) + rows.count, elementRows_.end));
  }

  Sink& sink_;
  const BoxSetGrid& grid_;
  CGridRowBand band_;
  CGridRowBand elementRows_;
};

template <class Sink>
void CBoxSetFeeder<Sink>::AddEdge(const CAreaEdge* record, const CVector3f& a, const CVector3f& b) {
  // The lower end by z, then y, then x.
  const bool bLower = b.z < a.z || (b.z == a.z && (b.y < a.y || (b.y == a.y && b.x < a.x)));
  const CVector3d lo = D(bLower ? b : a), up = D(bLower ? a : b);
  const CCellRange columns = grid_.ColumnsOfInterval(std::min(lo.x, up.x), std::max(lo.x, up.x));
  for (std::int32_t i = columns.first; i < columns.first + columns.count; ++i) {
    const CInterval t = RangeFractions(XBand(i), lo.x, up.x);
    const double yA = ClampedLerp(t.lo, lo.y, up.y), yB = ClampedLerp(t.hi, lo.y, up.y);
    const CCellRange rows = grid_.RowsOfInterval(std::min(yA, yB), std::max(yA, yB));
    for (std::int32_t j = FirstRow(rows), end = EndRow(rows); j < end; ++j) {
      float height = 0.0f;
      if constexpr (Sink::kComputesHeights) {
        const CInterval s = RangeFractions(YBand(j), lo.y, up.y);
        const double f = std::min(t.hi, s.hi);
        height = static_cast<float>(lo.z == up.z ? lo.z : lo.z + f * (up.z - lo.z));
      }
      sink_.OnEdge(record, grid_.CellOf(i, j), height);
    }
  }
}

template <class Sink>
template <class Height>
void CBoxSetFeeder<Sink>::AddTriangleCells(const CVector3d (&q)[3], double margin, Height&& height,
                                           const CAreaEdge* record, bool isFacet) {
  const double yLo = std::min({q[0].y, q[1].y, q[2].y}), yHi = std::max({q[0].y, q[1].y, q[2].y});
  const CCellRange rows = grid_.RowsOfInterval(yLo - margin, yHi + margin);
  const CVector2d a{q[0].x, q[0].y}, b{q[1].x, q[1].y}, c{q[2].x, q[2].y};
  for (std::int32_t j = FirstRow(rows), end = EndRow(rows); j < end; ++j) {
    const CInterval band = YBand(j);
    CInterval extent;
    if (!TriangleBandXRange(extent, band, a, b, c, margin)) continue;
    const CCellRange columns = grid_.ColumnsOfInterval(extent.lo, extent.hi);
    for (std::int32_t i = columns.first; i < columns.first + columns.count; ++i) {
      float h = 0.0f;
      if constexpr (Sink::kComputesHeights) h = static_cast<float>(height(XBand(i), band));
      sink_.OnFacet(record, grid_.CellOf(i, j), h, isFacet);
    }
  }
}

template <class Sink>
void CBoxSetFeeder<Sink>::OnElementFacet(const CAreaEdgeView& view) {
  const CAreaEdge& record = *view.edge;
  const std::uint32_t word = WordOf(record);
  if constexpr (requires { sink_.totalFacets; }) ++sink_.totalFacets;
  // Facing down: the facet is used in swapped order, so its normal points up.
  const bool swapped = (word & AreaEdgeFlag::FacesDown) != 0;
  const CVector3f* corners[3] = {view.a, swapped ? view.c : view.b, swapped ? view.b : view.c};
  const CVector3d p[3] = {D(*corners[0]), D(*corners[1]), D(*corners[2])};
  if (grid_.facetListFlag)
    AddTriangleCells(
        p, 0.0, [&](const CInterval& x, const CInterval& y) { return FacetHeightInRect(p[0], p[1], p[2], x, y); },
        &record, true);
  if (grid_.cutter.kind == 0) return;
  const EvaTessArea& area = *record.area;
  const bool smoothed = grid_.smoothingFlag && (word & AreaEdgeFlag::ForwardSmoothed);
  if (smoothed) {
    const std::vector<CVector3f>& offsets = area.OffsetVertices();
    const auto offset = [&](const CVector3f* v) { return D(offsets[static_cast<std::size_t>(v - area.Vertices())]); };
    const CVector3d o[3] = {offset(corners[0]), offset(corners[1]), offset(corners[2])};
    AddOffsetFacet(record, o, grid_.cellTolerance, true);
  }
  // A smoothed facet is listed where its plain offset lies as well, so that a drop without smoothing over the
  // same set (the check that the smoothed surface does not sag below the facets) finds it too.
  const CVector3d n = CrossProduct(p[1] - p[0], p[2] - p[0]);
  if (n.z == 0.0) return;
  const CVector3d d = grid_.cutter.ContactOffsetForNormal(n);
  const CVector3d o[3] = {p[0] + d, p[1] + d, p[2] + d};
  AddOffsetFacet(record, o, grid_.cellTolerance, grid_.smoothingFlag);
}

template <class Sink>
void CBoxSetFeeder<Sink>::AddOffsetFacet(const CAreaEdge& record, const CVector3d (&q)[3], double margin,
                                         bool smoothed) {
  double smoothedHeight = 0.0;
  const bool fromSmoothing = smoothed && (WordOf(record) & AreaEdgeFlag::ForwardSmoothed);
  if constexpr (Sink::kComputesHeights) {
    if (fromSmoothing) {
      // The facet's own corners and the stored smoothing heights of its three records, with a small lift.
      CAreaEdgeView view;
      view.Init(record);
      const EvaTessArea& area = *record.area;
      const auto control = [&](const CAreaEdge* e) {
        return e && !area.EdgeControls().empty() ? double(area.EdgeControls()[area.EdgeIndex(e)].height) : -1e300;
      };
      smoothedHeight = std::max({double(view.a->z), double(view.b->z), double(view.c->z), control(&record),
                                 control(view.second), control(view.third)}) +
                       0.02;
    }
  }
  AddTriangleCells(
      q, margin,
      [&](const CInterval& x, const CInterval& y) {
        return fromSmoothing ? smoothedHeight : FacetHeightInRect(q[0], q[1], q[2], x, y);
      },
      &record, false);
}
