// The cell rules of the box-set build on hand-made surfaces: the grid's boundaries, elements in one cell and
// across many, smoothed edges, vertical facets and the floor height of cells without vertices.

#include <gtest/gtest.h>

#include <set>

#include "tests/Machining/BoxSetTestSupport.h"

using namespace boxset_testing;

namespace {

// Independent triangles over the given points.
void Triangles(CTriangulatedSurface& s, std::vector<CVector3f> points) {
  s.points = std::move(points);
  CTessStrip strip;
  for (std::size_t i = 0; i < s.points.size(); ++i)
    strip.words.push_back(StripWord::Make(static_cast<int>(i), i == 0 ? StripWord::kTriangles : 0));
  s.strips = {strip};
  s.RecomputeBoxes();
}

class BoxSetCellRulesTest : public BoxSetFixture {
protected:
  std::unique_ptr<EvaBoxSet> Set(std::vector<CVector3f> points, bool facets, bool cutter) {
    auto set = Model(Collection({Surface([&](CTriangulatedSurface& s) { Triangles(s, points); })}));
    set->Grid().facetListFlag = facets;
    if (cutter) set->Grid().cutter = CCutterShape(1.0, 0.5);
    set->floorHeight = -7;
    return set;
  }
};

}  // namespace

TEST_F(BoxSetCellRulesTest, VerticesOnTheHighBoundaryAreDroppedAndOnTheLowBoundaryKept) {
  auto set = Set({{0, 1, 1}, {10, 1, 2}, {4, 9, 3}}, false, false);
  Build(*set, 0, 10, 0, 10, 0.0f, 4.9f);  // two columns and rows of 5
  ASSERT_TRUE(set->Built());
  const BoxSetGrid& g = set->Grid();
  ASSERT_EQ(g.columns, 2);
  EXPECT_EQ(set->CellVertices(g.CellOf(0, 0)).size(), 1u);  // (0, 1)
  EXPECT_EQ(set->CellVertices(g.CellOf(0, 1)).size(), 1u);  // (4, 9)
  EXPECT_EQ(set->CellVertices(g.CellOf(1, 0)).size(), 0u);  // (10, 1) lies on the high boundary
}

TEST_F(BoxSetCellRulesTest, EdgesAndFacetsInOneCellAndAcrossMany) {
  // A small sloping triangle inside one cell, and a large horizontal one over many cells.
  auto set = Set({{1.2f, 1.2f, 1}, {1.8f, 1.3f, 4}, {1.5f, 1.9f, 2}, {3, 3, 5}, {19, 3, 5}, {3, 19, 5}}, true, false);
  Build(*set, 0, 20, 0, 20, 0.0f, 0.99f);
  ASSERT_TRUE(set->Built());
  const BoxSetGrid& g = set->Grid();
  const std::int64_t small = g.CellOf(g.ColumnOf(1.5), g.RowOf(1.5));
  ASSERT_EQ(set->CellFacets(small).size(), 1u);
  EXPECT_EQ(set->CellFacets(small)[0].height, 4.0f);  // its highest vertex
  ASSERT_EQ(set->CellEdges(small).size(), 3u);
  EXPECT_EQ(set->CellEdges(small)[0].height, 4.0f);  // each edge at its higher end
  EXPECT_EQ(set->CellEdges(small)[2].height, 2.0f);
  // The horizontal facet gives every cell it covers its height; its corner cells their vertex.
  int covered = 0;
  for (int j = 0; j < g.rows; ++j)
    for (int i = 0; i < g.columns; ++i) {
      const std::int64_t c = g.CellOf(i, j);
      for (const CBoxCellEntry& e : set->CellFacets(c))
        if (c != small) {
          EXPECT_EQ(e.height, 5.0f);
        }
      covered += c != small && !set->CellFacets(c).empty();
      // Cells without vertices: the floor, raised by facets and edges since facet lists are kept.
      if (set->CellVertices(c).empty()) {
        const bool any = !set->CellFacets(c).empty() || !set->CellEdges(c).empty();
        EXPECT_EQ(set->TopHeight(c), any ? 5.0f : -7.0f);
      }
    }
  EXPECT_GT(covered, 100);
}

TEST_F(BoxSetCellRulesTest, WithoutFacetListsEdgesDoNotRaiseTopHeightsAndSmoothedEdgesAreLeftOut) {
  auto set = Set({{1, 1, 3}, {9, 1, 3}, {5, 9, 3}}, false, false);
  // Both facets beside the first record smoothed.
  set->Area(0)->EdgeWord(0) |= AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed;
  Build(*set, 0, 10, 0, 10, 0.0f, 0.99f);
  ASSERT_TRUE(set->Built());
  const BoxSetGrid& g = set->Grid();
  const CAreaEdge* smoothed = &set->Area(0)->Edges()[0];
  const std::int64_t middle = g.CellOf(g.ColumnOf(5), g.RowOf(1));
  std::size_t entries = 0;
  for (std::int64_t c = 0; c < g.cellCount; ++c) {
    for (const CBoxCellEntry& e : set->CellEdges(c)) {
      EXPECT_NE(e.record, smoothed);
      ++entries;
    }
    EXPECT_TRUE(set->CellFacets(c).empty());
  }
  EXPECT_GT(entries, 0u);
  EXPECT_EQ(set->TopHeight(middle), -7.0f);  // an edge passes, no vertex: the floor
}

TEST_F(BoxSetCellRulesTest, AVerticalFacetMakesNoOffsetFacet) {
  auto set = Set({{2, 2, 0}, {2, 8, 0}, {2, 5, 6}, {5, 2, 0}, {8, 2, 1}, {6, 7, 2}}, true, true);
  Build(*set, 0, 10, 0, 10, 1.0f, 1.0f);
  ASSERT_TRUE(set->Built());
  std::set<const CAreaEdge*> facets, offsets;
  for (std::int64_t c = 0; c < set->Grid().cellCount; ++c) {
    for (const CBoxCellEntry& e : set->CellFacets(c)) facets.insert(e.record);
    for (const CBoxCellEntry& e : set->CellOffsetFacets(c)) offsets.insert(e.record);
  }
  EXPECT_EQ(facets.size(), 2u);
  EXPECT_EQ(offsets.size(), 1u);  // only the sloping one
}
