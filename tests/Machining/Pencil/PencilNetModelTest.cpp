// The pencil net's records and pools, its drops and the links of the point lists, and the grid index.

#include <gtest/gtest.h>

#include <set>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"

namespace {

// A plan whose part is the plane z = x + 2y; every drop is counted.
class PlanePlan : public CPencilNetPlan {
public:
  ToolBoxSet& PencilBoundaries() override { throw std::logic_error("no boundaries"); }
  const CCutterShape& PencilCutter() const override { return cutter; }
  const CCutterShape& ProbeCutter() const override { return cutter; }
  CDropCutterQuery ProbeCutterAt(double x, double y) override { return CDropCutterQuery(x, y, 0.0, cutter); }
  bool PencilPointWithinLimits(const CPencilPoint&) override { return true; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    CPencilPoint p;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.z = static_cast<float>(x + 2.0 * y);
    p.link = &sentinel;  // a drop hands back no list: the net must link it itself
    return p;
  }
  CCutterShape cutter{3.0, 3.0};
  CPencilPoint sentinel;
  int drops = 0;
};

int ListLength(const CPencilPoint* p) {
  int n = 0;
  for (; p; p = p->link) ++n;
  return n;
}

TEST(PencilNetPoolTest, PointsComeFromBlocksOf1024FromTheLastEntryDownAndRecycledPointsFirst) {
  CPencilNet net;
  CPencilPoint* first = net.AllocatePoint();
  ASSERT_EQ(net.pointBlocks.size(), 1u);
  EXPECT_EQ(first, &net.pointBlocks.back()[1023]);
  EXPECT_EQ(net.pointsLeft, 1023);
  std::set<CPencilPoint*> seen{first};
  for (int k = 1; k < 1024; ++k) seen.insert(net.AllocatePoint());
  EXPECT_EQ(seen.size(), 1024u);
  EXPECT_EQ(net.pointBlocks.size(), 1u);
  EXPECT_EQ(net.pointsLeft, 0);
  EXPECT_TRUE(seen.count(&net.pointBlocks.back()[0]));

  CPencilPoint* second = net.AllocatePoint();  // the 1025th
  EXPECT_EQ(net.pointBlocks.size(), 2u);
  EXPECT_EQ(second, &net.pointBlocks.back()[1023]);
  EXPECT_FALSE(seen.count(second));

  // A list a -> b -> c; recycling b through a's link leaves a -> c and hands b out next.
  CPencilPoint* a = net.AllocatePoint();
  CPencilPoint* b = net.AllocatePoint();
  CPencilPoint* c = net.AllocatePoint();
  a->link = b;
  b->link = c;
  c->link = nullptr;
  const int left = net.pointsLeft;
  net.RecyclePoint(&a->link);
  EXPECT_EQ(a->link, c);
  EXPECT_EQ(net.freePoints, b);
  EXPECT_EQ(net.AllocatePoint(), b);
  EXPECT_EQ(net.freePoints, nullptr);
  EXPECT_EQ(net.pointsLeft, left);
  EXPECT_EQ(net.AllocatePoint(), &net.pointBlocks.back()[static_cast<size_t>(left - 1)]);
}

TEST(PencilNetPoolTest, SamplePairsArePooledAlikeWithoutRecycling) {
  CPencilNet net;
  std::set<CPencilSamplePair*> seen;
  for (int k = 0; k < 1025; ++k) seen.insert(net.AllocatePair());
  EXPECT_EQ(seen.size(), 1025u);
  EXPECT_EQ(net.pairBlocks.size(), 2u);
  EXPECT_EQ(net.pairsLeft, 1023);
  EXPECT_TRUE(seen.count(&net.pairBlocks.front()[0]));
  EXPECT_TRUE(seen.count(&net.pairBlocks.back()[1023]));
}

TEST(PencilNetModelTest, ANewGridCellAndANewNetAreEmpty) {
  const CPencilGridCell cell;
  CPencilNet net;
  const CPencilGridCell* cells[] = {&cell, &net.root};
  for (const CPencilGridCell* g : cells) {
    EXPECT_EQ(g->box.x0, 99999.99f);
    EXPECT_EQ(g->box.y0, 99999.99f);
    EXPECT_EQ(g->box.x1, -8.88888e28f);
    EXPECT_EQ(g->box.y1, -8.88888e28f);
    EXPECT_TRUE(g->subCells.empty());
    EXPECT_EQ(g->points, nullptr);
    EXPECT_TRUE(g->pendingSet.empty());
    EXPECT_TRUE(g->pendingStack.empty());
    EXPECT_TRUE(g->chains.empty());
    EXPECT_FALSE(g->killed);
    EXPECT_FALSE(g->chained);
    EXPECT_EQ(g->cell.topEdge.status, PencilMarkers::None());
    EXPECT_EQ(g->cell.rightEdge.first, PencilMarkers::None());
  }
  EXPECT_EQ(net.root.cell.kind, CPencilCell::Root);
  EXPECT_EQ(net.root.cell.parent, nullptr);
  EXPECT_EQ(net.root.cell.id, -1);
  EXPECT_TRUE(net.gridCells.empty());
  EXPECT_TRUE(net.pointBlocks.empty());
  EXPECT_TRUE(net.Chains().empty());
}

TEST(PencilNetModelTest, MarkersAreDistinctAndTheNoneMarkerCarriesNoUseMark) {
  const std::set<CPencilEdgeNode*> markers{PencilMarkers::None(), PencilMarkers::BarePlus(),
                                           PencilMarkers::BareMinus(), PencilMarkers::Plus(),
                                           PencilMarkers::Minus(), PencilMarkers::Pair()};
  EXPECT_EQ(markers.size(), 6u);
  EXPECT_NE(PencilMarkers::None()->lowStatus, PencilMarkers::Plus());
  EXPECT_NE(PencilMarkers::None()->lowStatus, PencilMarkers::Minus());
}

TEST(PencilNetModelTest, GridIndexRunsRowAfterRowOrTransposed) {
  CPencilNet net;
  net.columns = 6;
  EXPECT_EQ(net.GridIndex(2, 3, false), 20);
  EXPECT_EQ(net.GridIndex(2, 3, true), 15);
  EXPECT_EQ(net.GridIndex(0, 0, false), 0);
}

TEST(PencilNetModelTest, DropsAreLinkedAtTheHeadOfTheirOwnersList) {
  PlanePlan plan;
  CPencilNet net;
  net.plan = &plan;
  CPencilGridCell cell;
  const struct {
    const char* name;
    CPencilGridCell* owner;
    bool shared;
    bool inRoot;
  } cases[] = {
      {"on the net", &net.root, false, true},
      {"shared from a grid cell", &cell, true, true},
      {"a grid cell's own", &cell, false, false},
  };
  float x = 1.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int rootBefore = ListLength(net.root.points), cellBefore = ListLength(cell.points);
    CPencilPoint* p = net.DropPoint(*c.owner, x, 0.5f, c.shared);
    EXPECT_EQ(p->x, x);
    EXPECT_EQ(p->y, 0.5f);
    EXPECT_EQ(p->z, x + 1.0f);
    EXPECT_EQ(c.inRoot ? net.root.points : cell.points, p);
    EXPECT_EQ(ListLength(net.root.points), rootBefore + (c.inRoot ? 1 : 0));
    EXPECT_EQ(ListLength(cell.points), cellBefore + (c.inRoot ? 0 : 1));
    x += 1.0f;
  }
  CPencilPoint* corner = net.DropCornerPoint(7.0f, 8.0f);
  EXPECT_EQ(net.root.points, corner);
  EXPECT_EQ(plan.drops, 4);
}

}  // namespace
