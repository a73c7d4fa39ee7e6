// The border bisection: the switch and split tests of the bi-tangent criteria, the side's node list and status
// words, the refinement of one side and the bracket of a crossing, and the stage over a V-groove whose
// crossings are known in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "PencilNetFixtures.h"

namespace {

using namespace pencil_testing;

TEST(PencilBiTangentTestsTest, TheSwitchTestStepByStep) {
  const CCutterShape ball(3.0, 3.0), flat(3.0, 0.0);
  const CVector3d up(0, 0, 1), steep(0.8, 0, 0.6), tilted(0.1, 0, 1), left(-0.8, 0, 0.6);
  struct Case {
    const char* name;
    const CCutterShape* cutter;
    CVector3d na, nb;
    float za, zb;
    int segmentA;
    double flatAngle, slot;
    bool expected;
  };
  const Case cases[] = {
      {"equal contacts", &ball, steep, steep, 0, 0, 0, -1.0, -1.0, false},
      {"chord change exceeded", &ball, steep, left, 0, 0, 0, -1.0, -1.0, true},
      {"small chord change", &ball, up, tilted, 0, 0, 0, -1.0, -1.0, false},
      {"profile segment 2 gates the chord", &ball, steep, left, 0, 0, 2, -1.0, -1.0, false},
      {"flat cutter climbs past the vertical change", &flat, up, up, 0, 3, 0, -1.0, -1.0, true},
      {"flat cutter within the vertical change", &flat, up, up, 0, 1, 0, -1.0, -1.0, false},
      {"ball climbs without a switch", &ball, up, up, 0, 3, 0, -1.0, -1.0, false},
      {"one flat one steep", &ball, up, CVector3d(0.3, 0, 0.95), 0, 0, 0, 0.2, -1.0, true},
      {"both steep", &ball, CVector3d(0.3, 0, 0.95), CVector3d(0.32, 0, 0.95), 0, 0, 0, 0.1, -1.0, false},
      {"both flat, slot limit off", &flat, up, up, 0, 0, 0, 0.2, -1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CPencilBiTangentCriteria k(0.01, -1.0, 2.5, 0.35, 2.0, *c.cutter, c.flatAngle, c.slot);
    const CPencilPoint a = PointWithNormal(*c.cutter, 0, 0, c.za, c.na, c.segmentA);
    const CPencilPoint b = PointWithNormal(*c.cutter, 1, 0, c.zb, c.nb);
    EXPECT_EQ(k.ContactSwitch(a, b), c.expected);
  }
  // Two flat contacts under the axis are one slot apart by nothing: a positive slot limit keeps them together.
  const CPencilBiTangentCriteria slotted(0.01, -1.0, 2.5, 0.35, 2.0, flat, 0.2, 0.5);
  EXPECT_FALSE(slotted.ContactSwitch(PointWithNormal(flat, 0, 0, 0, up), PointWithNormal(flat, 1, 0, 0, up)));
}

TEST(PencilBiTangentTestsTest, TheSplitTestStepByStep) {
  const CCutterShape ball(3.0, 3.0);
  const CVector3d up(0, 0, 1), steep(0.8, 0, 0.6), left(-0.8, 0, 0.6);
  struct Case {
    const char* name;
    float dx, dz;
    CVector3d na, nb;
    double flatAngle;
    double machTolerance;
    bool expected;
  };
  const Case cases[] = {
      {"shorter than the minimum, even across a switch", 0.005f, 0, steep, left, -1.0, -1.0, false},
      {"a switch", 1.0f, 0, steep, left, -1.0, -1.0, true},
      {"longer than the maximum step", 3.0f, 0, up, up, -1.0, -1.0, true},
      {"within every limit", 1.0f, 0, up, up, -1.0, -1.0, false},
      {"a climb past the vertical change", 1.0f, 2.5f, up, up, -1.0, -1.0, true},
      {"the normal swings through flat", 1.0f, 0, CVector3d(0.3, 0, 0.95), CVector3d(-0.3, 0, 0.95), 0.2, -1.0,
       true},
      {"a deviation past the tolerance", 2.0f, 1.0f, up, up, -1.0, 1e-6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CPencilBiTangentCriteria k(0.01, c.machTolerance, 2.5, 0.7, 2.0, ball, c.flatAngle, -1.0);
    EXPECT_EQ(k.SplitNeeded(PointWithNormal(ball, 0, 0, 0, c.na), PointWithNormal(ball, c.dx, 0, c.dz, c.nb)),
              c.expected);
  }
}

TEST(PencilEdgeTest, NodesKeepTheirOrderAndStatusWordsTheirSigns) {
  CPencilEdge edge;
  CPencilPoint p[3];
  CPencilSamplePair pair;
  CPencilEdgeNode* mid = edge.InitSingle(&p[1]);
  CPencilEdgeNode* before = edge.InsertPoint(mid, true, &p[0]);
  CPencilEdgeNode* after = edge.InsertPoint(mid, false, &p[2]);
  CPencilEdgeNode* atEnd = edge.InsertPairBefore(PencilMarkers::None(), &pair);
  CPencilEdgeNode* inside = edge.InsertPairBefore(mid, &pair);
  std::vector<CPencilEdgeNode*> order;
  for (CPencilEdgeNode* n = edge.first;; n = n->next) {
    order.push_back(n);
    if (n == edge.last) break;
  }
  EXPECT_EQ(order, (std::vector<CPencilEdgeNode*>{before, inside, mid, after, atEnd}));
  EXPECT_EQ(PencilStatusSign(inside), 1);
  EXPECT_EQ(PencilStatusSign(mid), 0);
  EXPECT_EQ(PencilStatusSign(PencilMarkers::None()), 0);
  CPencilEdgeNode* word = inside;
  PencilStatusMarkUsed(word);
  EXPECT_EQ(PencilStatusSign(word), -1);
  PencilStatusMarkUnused(word);
  EXPECT_EQ(PencilStatusSign(word), 1);
  CPencilEdgeNode* bare = PencilMarkers::BarePlus();
  PencilStatusMarkUsed(bare);
  EXPECT_EQ(bare, PencilMarkers::BareMinus());
  EXPECT_EQ(PencilStatusSign(bare), -1);
  PencilStatusMarkUnused(bare);
  EXPECT_EQ(bare, PencilMarkers::BarePlus());

  edge.Remove(before);
  edge.Remove(atEnd);
  EXPECT_EQ(edge.first, inside);
  EXPECT_EQ(edge.last, after);
  edge.Remove(inside);
  edge.Remove(after);
  edge.Remove(mid);
  EXPECT_TRUE(edge.Empty());
  EXPECT_EQ(edge.last, PencilMarkers::None());
}

TEST(PencilBorderBisectionTest, ASideWithoutASwitchStaysWholeAndAShortSideGetsOneCrossing) {
  const CCutterShape ball(3.0, 3.0);
  const CPencilBiTangentCriteria k(0.5, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
  {
    GroovePlan plan(10.0, 1.0, 3.0, 0.0);  // the groove lies off the net: one wall everywhere
    CPencilNet net;
    net.plan = &plan;
    CPencilPoint* a = net.DropCornerPoint(0.0f, 0.0f);
    CPencilPoint* b = net.DropCornerPoint(1.0f, 0.0f);
    CPencilEdge edge;
    CPencilNet::EdgeRefinement side{a, b, &edge};
    EXPECT_FALSE(net.RefineEdge(net.root, side, edge.status, k));
    EXPECT_EQ(edge.status, PencilMarkers::None());
    EXPECT_TRUE(edge.Empty());
  }
  {
    GroovePlan plan(0.2, 1.0, 3.0, 0.0);  // a side of 0.4, shorter than the minimum change, across the groove
    CPencilNet net;
    net.plan = &plan;
    CPencilPoint* a = net.DropCornerPoint(0.0f, 0.0f);
    CPencilPoint* b = net.DropCornerPoint(0.4f, 0.0f);
    CPencilEdge edge;
    CPencilNet::EdgeRefinement side{a, b, &edge};
    EXPECT_TRUE(net.RefineEdge(net.root, side, edge.status, k));
    EXPECT_EQ(edge.status, PencilMarkers::BarePlus());  // no overthickness: no bracket
    EXPECT_TRUE(edge.Empty());
    EXPECT_EQ(plan.drops, 2);
    // A forced split refuses a used crossing and changes nothing.
    PencilStatusMarkUsed(edge.status);
    side.force = true;
    EXPECT_FALSE(net.RefineEdge(net.root, side, edge.status, k));
    EXPECT_EQ(edge.status, PencilMarkers::BareMinus());
    EXPECT_EQ(plan.drops, 2);
  }
}

TEST(PencilBorderBisectionTest, TheBracketSearchProbesOnlyWhileTheChordIsLongerThanTheStep) {
  const CCutterShape ball(3.0, 3.0);
  struct Case {
    const char* name;
    double minHorizontalStep;
    bool expectProbes;
  };
  const Case cases[] = {
      {"step longer than the chord: the end samples", 100.0, false},
      {"a fine step", 0.001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroovePlan plan(0.2, 1.0, 3.0, 0.5);
    CPencilNet net;
    net.plan = &plan;
    net.overthickness = 0.5;
    net.minHorizontalStep = c.minHorizontalStep;
    const CPencilBiTangentCriteria k(0.5, -1.0, 2.5, 0.35, 2.0, plan.pencil, -1.0, -1.0);
    CPencilPoint* a = net.DropCornerPoint(0.0f, 0.0f);
    CPencilPoint* b = net.DropCornerPoint(0.4f, 0.0f);
    CPencilEdge edge;
    CPencilNet::EdgeRefinement side{a, b, &edge};
    ASSERT_TRUE(net.RefineEdge(net.root, side, edge.status, k));
    const std::vector<CPencilEdgeNode*> nodes = Nodes(edge);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(edge.status, nodes[0]);
    EXPECT_EQ(PencilStatusSign(edge.status), 1);
    const auto& pair = *static_cast<CPencilSamplePair*>(nodes[0]->payload);
    // Opposed normals on a ball: bisection, which probes nothing when the step covers the chord.
    EXPECT_EQ(plan.probes > 0, c.expectProbes);
    EXPECT_LE(pair.samples[0].x, plan.x0);
    EXPECT_GE(pair.samples[1].x, plan.x0);
    if (c.expectProbes) {
      EXPECT_LE(pair.samples[1].x - pair.samples[0].x, c.minHorizontalStep * (1 + 1e-9));
      // Both samples are probes right beside the groove line: the closed-form height of the ball.
      const double alpha = std::atan(1.0 / plan.s);  // half-angle between a wall and the vertical
      for (const CPencilSample& sample : pair.samples)
        EXPECT_NEAR(sample.z, 3.0 / std::sin(alpha) - 3.0, 2e-3);
    } else {
      // The end samples are the contact points of the grown cutter on the two walls.
      const CVector3f n = a->contact.Normal(plan.pencil);
      EXPECT_NEAR(pair.samples[0].x, a->x - 0.5 * n.x, 1e-6);
      EXPECT_NEAR(pair.samples[0].z, a->z + 0.5 - 0.5 * n.z, 1e-5);
    }
  }
}

TEST(PencilBorderBisectionTest, EverySideAcrossTheGrooveGetsOneCrossingWithinTheMinimumChange) {
  const double minChange = 0.01;
  for (double slope : {std::tan(M_PI / 3), 1.0, std::tan(M_PI / 6)}) {
    SCOPED_TRACE(slope);
    GroovePlan plan(0.37, slope, 3.0, 0.0);
    CPencilNet net;
    OneCellNet(net, plan, 0.0, -1.0);
    const CPencilBiTangentCriteria k(minChange, -1.0, 2.5, 0.35, 2.0, plan.pencil, -1.0, -1.0);
    // A quiet cell gets refined the side it shares with the busy one.
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(net.BisectInitialBorders(k, silent));
    // The busy cell's top side (its own) and bottom side (the top of the cell below) cross the groove.
    for (const CPencilGridCell* owner : {&net.GridCell(1, 1), &net.GridCell(1, 0)}) {
      const CPencilEdge& edge = owner->cell.topEdge;
      const std::vector<CPencilEdgeNode*> nodes = Nodes(edge);
      ASSERT_FALSE(nodes.empty());
      std::vector<const CPencilPoint*> points{owner->cell.corners[CPencilCell::kUpperLeft]};
      for (CPencilEdgeNode* n : nodes) points.push_back(static_cast<const CPencilPoint*>(n->payload));
      points.push_back(owner->cell.corners[CPencilCell::kUpperRight]);
      // A leaf interval's status is the high status of the node before it or the low status of the one after.
      int crossings = 0;
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const bool below = i > 0 && PencilStatusSign(nodes[i - 1]->highStatus) == 1;
        const bool above = i < nodes.size() && PencilStatusSign(nodes[i]->lowStatus) == 1;
        if (!below && !above) continue;
        ++crossings;
        EXPECT_LE(points[i]->x, plan.x0);
        EXPECT_GE(points[i + 1]->x, plan.x0);
        EXPECT_LE(points[i + 1]->x - points[i]->x, minChange);
      }
      for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1]->x, points[i]->x);
      EXPECT_EQ(crossings, 1);
    }
    // Sides along the groove lie on one wall: nothing recorded, nothing split.
    for (const CPencilCell* cell : {&net.GridCell(1, 1).cell, &net.GridCell(0, 1).cell}) {
      EXPECT_EQ(cell->rightEdge.status, PencilMarkers::None());
      EXPECT_TRUE(cell->rightEdge.Empty());
    }
  }
}

}  // namespace
