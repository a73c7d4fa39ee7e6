// A cell the boundary crosses twice, resolved by probing the model: two covered rectangles meet at the
// corners of one cell; the probe across the cell joins them into one region when the model covers the probe's
// whole length and keeps them apart otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/Weave/Weave.h"

namespace {

using drop_oracle::Triangle;

struct Rect {
  float x0, x1, y0, y1;
};

class WeaveResolveCell : public boxset_testing::BoxSetFixture {
protected:
  // Fibres one apart, a flat cutter, level 0; each family covers exactly the rectangles' stretches.
  static CWeave Covering(const std::vector<Rect>& rects) {
    CWeave weave;
    weave.ConstructOverRect(CBox3f(CVector3f(0, 0, 0), CVector3f(10, 10, 0)), -1.0f, 1.0f);
    weave.cutter = CCutterShape(0.2, 0);
    weave.box = CBox3f(CVector3f(-100, -100, -1e6f), CVector3f(100, 100, 1e6f));
    for (int f = 0; f < 2; ++f) {
      CWeaveFibreSet& set = weave.families[f];
      for (int i = 0; i < set.count; ++i) {
        const float c = set[i].coordinate;
        for (const Rect& r : rects) {
          const float lo = f == 0 ? r.y0 : r.x0, hi = f == 0 ? r.y1 : r.x1;
          const float a = f == 0 ? r.x0 : r.y0, b = f == 0 ? r.x1 : r.y1;
          if (c >= a && c <= b) set[i].AddInterval(CWeaveInterval::Plain(lo, hi));
        }
      }
    }
    return weave;
  }
  // A flat facet over the rectangle at height z.
  std::unique_ptr<EvaBoxSet> Facet(const Rect& r, float z) {
    const std::vector<Triangle> triangles = {{{{r.x0, r.y0, z}, {r.x1, r.y0, z}, {r.x1, r.y1, z}}},
                                             {{{r.x0, r.y0, z}, {r.x1, r.y1, z}, {r.x0, r.y1, z}}}};
    const CEntityKey surface =
        Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
    return Model(Collection({surface}));
  }
};

TEST_F(WeaveResolveCell, ProbingJoinsTheCrossingsOnlyWhereTheModelCoversTheProbe) {
  struct Case {
    const char* what;
    Rect facet;
    bool joined;
  };
  const Case cases[] = {
      {"facet over the whole cell", {3, 7, 3, 7}, true},
      {"facet far away", {20, 24, 20, 24}, false},
      {"facet over the cell's left part only", {3, 4.45f, 3, 7}, false},
  };
  // The rectangles cover the cell corners (4, 5) and (5, 4); the cell [4, 5] x [4, 5] is crossed twice.
  const std::vector<Rect> rects = {{2.5f, 4.4f, 4.6f, 6.5f}, {4.6f, 6.5f, 2.5f, 4.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWeave weave = Covering(rects);
    auto model = Facet(c.facet, 1.0f);
    std::vector<CWeaveNode> nodes;
    std::vector<int32_t> ambiguous;
    weave.BuildCrossingGraph(nodes, ambiguous, true);
    ASSERT_EQ(ambiguous.size(), 1u);
    const CWeaveNode::Key cell = CWeaveNode::OutKey(nodes[static_cast<size_t>(ambiguous[0])]);
    std::vector<CWeaveLinkPair> bridges;
    weave.ResolveCell(nodes, ambiguous[0], bridges, model.get(), {}, false);
    std::vector<int> into(nodes.size(), 0);
    for (const CWeaveNode& n : nodes) {
      ASSERT_GE(n.next, 0);
      ++into[static_cast<size_t>(n.next)];
    }
    for (const int k : into) EXPECT_EQ(k, 1);
    std::vector<CWeaveLoopGroup> groups;
    EXPECT_EQ(weave.CollectLoops(groups, nodes), c.joined ? 1 : 2);
    ASSERT_EQ(bridges.size(), c.joined ? 1u : 0u);
    // The cell's two leaving nodes name the bridge, or mark the cell as crossed more than once.
    int leaving = 0;
    for (const CWeaveNode& n : nodes)
      if (CWeaveNode::OutKey(n) == cell) {
        ++leaving;
        EXPECT_EQ(n.bridge, c.joined ? 0 : -2);
      }
    EXPECT_EQ(leaving, 2);
    if (c.joined) {
      // The bridge runs between the two rectangles' corners inside the cell.
      for (const CVector2d& p : {bridges[0].first, bridges[0].second}) {
        EXPECT_GE(p.x, 4.0);
        EXPECT_LE(p.x, 5.0);
        EXPECT_GE(p.y, 4.0);
        EXPECT_LE(p.y, 5.0);
      }
    }
  }
}

}  // namespace
