// The split of a quad into quadrants with the sides of its neighbours kept consistent, the crossings collected
// on the sides of a quad whatever the size of the quads across, their links, and the step tests.

#include <gtest/gtest.h>

#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "PencilNetFixtures.h"
#include "Runtime/Exceptions.h"

namespace {

using namespace pencil_testing;
using C = CPencilCell;

// The V-groove at x = 0.37 crosses cell (1, 1), [0, 1]^2, which is busy with its right neighbour (2, 1).
class QuadSplitTest : public ::testing::Test {
protected:
  void SetUp() override {
    OneCellNet(net, plan, 0.0, -1.0);
    net.GridCell(2, 1).cell.kind = C::Busy;
    CProgressScope silent = CProgressScope::ConstructSilent();
    net.BisectInitialBorders(criteria, silent);
  }
  static void ExpectAt(const CPencilPoint* p, float x, float y) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, x);
    EXPECT_EQ(p->y, y);
  }
  int Collect(C& q, int reset, CPencilCrossingList lists[4]) {
    for (int k = 0; k < 4; ++k) lists[k].clear();
    return CollectSideCrossings(q, lists[0], lists[1], lists[2], lists[3], reset);
  }

  GroovePlan plan{0.37, 1.0, 3.0, 0.0};
  CPencilNet net;
  CPencilBiTangentCriteria criteria{0.01, -1.0, 2.5, 0.35, 2.0, plan.pencil, -1.0, -1.0};
};

TEST_F(QuadSplitTest, TheQuadrantsTakeTheCornersAndMidpointsOfEverySide) {
  C& r = net.GridCell(1, 1).cell;
  CPencilGridCell& g = net.GridCell(1, 1);
  net.Split(r, criteria);
  ASSERT_FALSE(r.IsLeaf());
  EXPECT_EQ(g.subCells.size(), 4u);
  EXPECT_EQ(net.nextCellId, 4);
  const float mid[4][4][2] = {{{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}},
                              {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}},
                              {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}},
                              {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 1}}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    C& child = *r.children[k];
    EXPECT_EQ(child.kind, C::LowerLeft + k);
    EXPECT_EQ(child.id, k);
    EXPECT_EQ(child.parent, &r);
    EXPECT_EQ(child.gridCell, &g);
    for (int corner = 0; corner < 4; ++corner) ExpectAt(child.corners[corner], mid[k][corner][0], mid[k][corner][1]);
    EXPECT_TRUE(g.pendingSet.count(&child));
  }
  // The centre is the grid cell's own point, not one of the net's shared points.
  const auto listed = [](const CPencilPoint* list, const CPencilPoint* p) {
    for (; list; list = list->link)
      if (list == p) return true;
    return false;
  };
  EXPECT_TRUE(listed(g.points, r.children[0]->corners[C::kUpperRight]));
  EXPECT_FALSE(listed(net.root.points, r.children[0]->corners[C::kUpperRight]));
  // Inner neighbours; across the outer sides only bigger leaves, so no neighbour links.
  EXPECT_EQ(r.children[0]->neighbours[C::kRight], r.children[1]);
  EXPECT_EQ(r.children[2]->neighbours[C::kLeft], r.children[3]);
  EXPECT_EQ(r.children[1]->neighbours[C::kRight], nullptr);
  EXPECT_EQ(r.children[0]->neighbours[C::kLeft], nullptr);
  // The forced split of the right side queued the busy grid cell across; quiet cells are never queued.
  EXPECT_TRUE(net.GridCell(2, 1).pendingSet.count(&net.GridCell(2, 1).cell));
  EXPECT_TRUE(net.GridCell(1, 0).pendingSet.empty());
  EXPECT_TRUE(net.GridCell(0, 1).pendingSet.empty());
  EXPECT_TRUE(r.rightEdge.Empty());
  EXPECT_TRUE(r.topEdge.Empty());

  // Splitting the right neighbour takes the existing midpoint and links the children across.
  C& right = net.GridCell(2, 1).cell;
  const int dropsBefore = plan.drops;
  net.Split(right, criteria);
  EXPECT_EQ(right.children[C::kLowerLeft]->corners[C::kUpperLeft], r.children[1]->corners[C::kUpperRight]);
  EXPECT_EQ(right.children[C::kLowerLeft]->neighbours[C::kLeft], r.children[1]);
  EXPECT_EQ(r.children[1]->neighbours[C::kRight], right.children[C::kLowerLeft]);
  EXPECT_EQ(r.children[2]->neighbours[C::kRight], right.children[C::kUpperLeft]);
  EXPECT_FALSE(g.pendingSet.count(&r));
  // The centre, and the midpoints of its right, top and bottom sides: the left one existed.
  EXPECT_GE(plan.drops - dropsBefore, 4);
}

TEST_F(QuadSplitTest, CrossingsAreCollectedFromTheMatchingIntervalOfABiggerQuadAcross) {
  C& r = net.GridCell(1, 1).cell;
  CPencilCrossingList lists[4];
  // Before the split: the groove crosses the bottom and the top side.
  ASSERT_EQ(Collect(r, 0, lists), 2);
  ASSERT_EQ(lists[0].size(), 1u);
  ASSERT_EQ(lists[2].size(), 1u);
  EXPECT_EQ(lists[0][0].across, &net.GridCell(1, 0).cell);

  net.Split(r, criteria);
  C& a = *r.children[C::kLowerLeft];
  C& u = *r.children[C::kUpperLeft];
  // The lower-left quadrant has no quad below its size: its bottom crossing comes from the bigger quad. Its
  // top side, inside the grid cell, crosses the groove too.
  ASSERT_EQ(Collect(a, 0, lists), 2);
  ASSERT_EQ(lists[2].size(), 1u);
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].across, &net.GridCell(1, 0).cell);
  const CPencilChainLink bottom = lists[0][0].ToLink(a, false, true);
  EXPECT_EQ(bottom.pair, nullptr);  // no overthickness: a bare crossing
  EXPECT_FALSE(bottom.swapped);
  EXPECT_LT(bottom.a->x, plan.x0);  // bottom side: left to right
  EXPECT_GT(bottom.b->x, plan.x0);
  EXPECT_NE(bottom.a->contact.code & 0x80000000u, 0u);
  EXPECT_NE(bottom.b->contact.code & 0x80000000u, 0u);
  // The upper-left quadrant owns the half of the top side that holds the crossing.
  ASSERT_EQ(Collect(u, 0, lists), 2);
  ASSERT_EQ(lists[0].size(), 1u);
  ASSERT_EQ(lists[2].size(), 1u);
  const CPencilChainLink top = lists[2][0].ToLink(u, false, false);
  EXPECT_TRUE(top.swapped);
  EXPECT_GT(top.a->x, plan.x0);  // top side: right to left
  EXPECT_LT(top.b->x, plan.x0);
  EXPECT_EQ(Collect(*r.children[C::kUpperRight], 0, lists), 0);

  // A used crossing is skipped unless the collection resets it.
  ASSERT_EQ(Collect(u, 0, lists), 2);
  CPencilEdgeNode*& status = lists[2][0].highSide ? lists[2][0].lowNode->highStatus
                                                  : (lists[2][0].highNode == PencilMarkers::None()
                                                         ? u.topEdge.status
                                                         : lists[2][0].highNode->lowStatus);
  PencilStatusMarkUsed(status);
  EXPECT_EQ(Collect(u, 0, lists), 1);
  EXPECT_EQ(Collect(u, -1, lists), 1);
  EXPECT_EQ(Collect(u, 1, lists), 2);
  ASSERT_EQ(lists[2].size(), 1u);
  EXPECT_EQ(PencilStatusSign(lists[2][0].status), 1);
}

TEST(PencilNeighbourWalkTest, AWalkThatWouldPassTheRootEndsWithAGenericFailure) {
  C root;
  C lone(&root, C::LowerLeft, 0, nullptr);
  CPencilEdgeNode* lowNode;
  CPencilEdgeNode* highNode;
  bool highSide;
  EXPECT_THROW(FindNeighbourInterval(lone, lowNode, highNode, highSide, 0), CExceptionSourceLocation);
}

TEST(PencilStepTest, TwoBareCrossingsAreJudgedOnTheirPoints) {
  const CCutterShape ball(3.0, 3.0);
  const CVector3d up(0, 0, 1);
  CPencilPoint p[4] = {PointWithNormal(ball, 0, 0, 0, up), PointWithNormal(ball, 0, 1, 0, up),
                       PointWithNormal(ball, 0.5f, 0, 0, up), PointWithNormal(ball, 0.5f, 1, 0, up)};
  const CPencilChainLink l1{&p[0], &p[1], false, nullptr}, l2{&p[2], &p[3], false, nullptr};
  struct Case {
    const char* name;
    double minHorizontal, tolerance;
    bool expected;
  };
  const Case cases[] = {
      {"a tolerance of exactly 0 exceeds any step past the minimum", 0.01, 0.0, true},
      {"within the minimum change", 0.6, 0.0, false},
      {"a flat step within every limit", 0.01, 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CStepCriteria s(c.minHorizontal, c.tolerance, 2.5, 0.35, 2.0, ball);
    EXPECT_EQ(PencilLinkStepExceeded(s, ball, l1, l2, false), c.expected);
  }
  // Crosswise a is paired with the other link's b: a step of length sqrt(1.25) past the maximum of 1.
  const CStepCriteria s(0.01, -1.0, 1.0, 0.35, 2.0, ball);
  EXPECT_FALSE(PencilLinkStepExceeded(s, ball, l1, l2, false));
  EXPECT_TRUE(PencilLinkStepExceeded(s, ball, l1, l2, true));
}

TEST(PencilStepTest, BracketedCrossingsCompareTheirSamplesStraightOrCrosswise) {
  const CCutterShape ball(3.0, 3.0);
  CPencilSamplePair p1, p2;
  p1.samples[0] = {0, 0, 0, {}};
  p1.samples[1] = {0, 1, 0, {}};
  p2.samples[0] = {0.5, 0, 0, {}};
  p2.samples[1] = {0.5, 1, 0, {}};
  const CStepCriteria s(0.01, -1.0, 1.0, -1.0, 2.0, ball);
  const CPencilChainLink l1{nullptr, nullptr, false, &p1}, l2{nullptr, nullptr, false, &p2};
  const CPencilChainLink swapped{nullptr, nullptr, true, &p2};
  EXPECT_FALSE(PencilLinkStepExceeded(s, ball, l1, l2, false));  // first with first: 0.5 apart
  EXPECT_TRUE(PencilLinkStepExceeded(s, ball, l1, l2, true));    // first with second: sqrt(1.25)
  EXPECT_TRUE(PencilLinkStepExceeded(s, ball, l1, swapped, false));
  EXPECT_FALSE(PencilLinkStepExceeded(s, ball, l1, swapped, true));
}

}  // namespace
