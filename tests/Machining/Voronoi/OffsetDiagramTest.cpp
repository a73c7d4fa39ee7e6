// Offset diagrams of Voronoi regions: the loop tree against the pocket's shape, and points at a radius against a
// brute-force clearance over every boundary segment.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Runtime/Exceptions.h"
#include "Machining/VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

// A pocket's diagram with one offset diagram per region at the shift.
struct Regions {
  Regions(const Pocket& p, double shift_) : pocket(p), diagram(1e6, 1e-4, 1e-4), shift(shift_) {
    ok = diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003);
    if (!ok) return;
    count = diagram.CountRegions(shift);
    for (int j = 0; j < count; ++j) {
      auto& d = offsets.emplace_back(std::make_unique<OffsetDiagram>(2e-5, 2e-4, 0.00022));
      loops.push_back(d->Build(diagram, j, shift));
    }
  }
  Pocket pocket;
  VoronoiDiagram diagram;
  double shift;
  bool ok = false;
  int count = 0;
  std::vector<std::unique_ptr<OffsetDiagram>> offsets;
  std::vector<int> loops;
};

Pocket Square() { return MakePocket({Rectangle(-3, -3, 3, 3)}); }

// Two 20 x 20 chambers joined by a channel 4 wide and 10 long: bottleneck radius 2 at (25, 10).
Pocket Chambers() {
  return MakePocket({{{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12},
                      {20, 20}, {0, 20}}});
}

// A 40 x 20 rectangle with an island whose gap to the bottom wall (2) is far narrower than any other.
Pocket Island() { return MakePocket({Rectangle(0, 0, 40, 20), Rectangle(12, 2, 28, 12)}); }

Pocket Slot() { return MakePocket({Rectangle(0, 0, 60, 10)}); }

// The loop of sites from a site's end node onwards, as the data model links it.
std::vector<const OffsetSite*> LoopOf(const OffsetSite* s) {
  std::vector<const OffsetSite*> loop;
  const OffsetSite* p = s;
  do {
    loop.push_back(p);
    p = p->endNode->upper1->right;
  } while (p != s && loop.size() < 100000);
  return loop;
}

TEST(OffsetDiagramBuild, SquareHasOneLoopUnderItsCentralPeak) {
  Regions r(Square(), 1.0);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.count, 1);
  const OffsetDiagram& d = *r.offsets[0];
  EXPECT_EQ(r.loops[0], 1);
  ASSERT_EQ(d.sites.size(), 4u);
  EXPECT_TRUE(d.bottlenecks.empty());
  ASSERT_EQ(d.loopRoots.size(), 1u);
  const OffsetNode* root = d.loopRoots[0];
  EXPECT_TRUE(root->IsBase());
  ASSERT_NE(root->parent1, nullptr);
  EXPECT_TRUE(root->parent1->IsPeak());
  EXPECT_EQ(root->parent1->child1, root);
  EXPECT_NEAR(root->parent1->radius, 2.0, 1e-12);
  EXPECT_NEAR(d.topPeakPos.x, 0.0, 1e-12);
  EXPECT_NEAR(d.topPeakPos.y, 0.0, 1e-12);
  // The base level crosses the corner bisectors one unit in from the corners.
  for (const OffsetNode& n : d.baseNodes) {
    EXPECT_NEAR(std::fabs(n.pos.x), 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(n.pos.y), 2.0, 1e-12);
    EXPECT_EQ(n.radius, 0.0);
  }
  std::set<int> positions;
  for (const OffsetSite& s : d.sites) {
    EXPECT_EQ(s.loopIndex, 0);
    positions.insert(s.loopPosition);
    EXPECT_FALSE(s.isArc);
    EXPECT_DOUBLE_EQ(s.radiusOrOffset, -3.0 + 1.0);  // the side's line offset plus the shift
    EXPECT_TRUE(s.topNode->IsPeak());
  }
  EXPECT_EQ(positions, (std::set<int>{0, 1, 2, 3}));
}

// Below the channel's clearance one region holds both chambers: its bottleneck has the loop's root below it and
// a tree node of each chamber above; above it the chambers are regions of their own.
TEST(OffsetDiagramBuild, ChannelBottleneckSplitsTheTreeIntoTheChambers) {
  Regions open(Chambers(), 1.0);
  ASSERT_TRUE(open.ok);
  ASSERT_EQ(open.count, 1);
  const OffsetDiagram& d = *open.offsets[0];
  ASSERT_EQ(d.loopRoots.size(), 1u);
  const OffsetNode* channel = nullptr;
  for (const OffsetNode& b : d.bottlenecks)
    if (std::fabs(b.pos.x - 25.0) < 1e-9 && std::fabs(b.pos.y - 10.0) < 1e-9) channel = &b;
  ASSERT_NE(channel, nullptr);
  EXPECT_NEAR(channel->radius, 1.0, 1e-12);
  EXPECT_EQ(d.loopRoots[0]->parent1, channel);
  EXPECT_EQ(channel->child1, d.loopRoots[0]);
  EXPECT_EQ(channel->child2, nullptr);
  ASSERT_NE(channel->parent1, nullptr);
  ASSERT_NE(channel->parent2, nullptr);
  EXPECT_GT(channel->parent1->radius, channel->radius);
  EXPECT_GT(channel->parent2->radius, channel->radius);
  EXPECT_LT((channel->parent1->pos.x - 25.0) * (channel->parent2->pos.x - 25.0), 0.0) << "one per chamber";
  // The channel's walls are constant-radius edges: its range covers the whole channel.
  EXPECT_NEAR(channel->rangeLo, 1.0, 1e-12);

  Regions closed(Chambers(), 3.0);
  ASSERT_EQ(closed.count, 2);
  for (const auto& c : closed.offsets) {
    ASSERT_EQ(c->loopRoots.size(), 1u);
    ASSERT_NE(c->loopRoots[0]->parent1, nullptr);
    for (const OffsetNode& b : c->bottlenecks) EXPECT_TRUE(b.pos.x < 20.0 || b.pos.x > 30.0);
  }
}

TEST(OffsetDiagramBuild, NarrowGapToAnIslandJoinsBothLoops) {
  Regions r(Island(), 0.5);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.count, 1);
  const OffsetDiagram& d = *r.offsets[0];
  ASSERT_EQ(r.loops[0], 2);
  const OffsetNode* gap = d.loopRoots[0]->parent1;
  ASSERT_NE(gap, nullptr);
  ASSERT_TRUE(gap->IsBottleneck());
  EXPECT_NEAR(gap->radius, 0.5, 1e-9);
  EXPECT_EQ(d.loopRoots[1]->parent1, gap);
  EXPECT_TRUE((gap->child1 == d.loopRoots[0] && gap->child2 == d.loopRoots[1]) ||
              (gap->child1 == d.loopRoots[1] && gap->child2 == d.loopRoots[0]));
  EXPECT_NE(gap->parent1, nullptr);
  EXPECT_EQ(gap->parent2, nullptr);
  // The two loops: every site belongs to the loop its links walk.
  for (const OffsetSite& s : d.sites) {
    for (const OffsetSite* q : LoopOf(&s)) EXPECT_EQ(q->loopIndex, s.loopIndex);
  }
}

// Every vertex at or below the shift: each edge starts at a base node, no node has a positive radius left.
TEST(OffsetDiagramBuild, RegionJustBelowItsPeak) {
  Regions r(MakePocket({Rectangle(0, 0, 10, 4)}), 2.0 - 1e-6);
  ASSERT_EQ(r.count, 1);
  const OffsetDiagram& d = *r.offsets[0];
  for (const OffsetEdge& e : d.edges) EXPECT_TRUE(e.lower->IsBase() || e.lower->radius <= 1e-6 + 1e-12);
  for (const OffsetNode& n : d.peaks) EXPECT_NEAR(n.radius, 1e-6, 1e-9);
}

struct StarCase {
  int seed;
  double shift;
};

class OffsetDiagramStars : public testing::TestWithParam<StarCase> {};

// Base nodes lie at the shift's clearance; the crossing edges of every loop at a radius give points at that
// clearance plus the shift, in loop order, and every site of a region is on exactly one of its loops.
TEST_P(OffsetDiagramStars, PointsAtARadiusHaveThatClearance) {
  const StarCase c = GetParam();
  Regions r(StarWithHoles(c.seed), c.shift);
  ASSERT_TRUE(r.ok);
  const double tol = 1e-9 * PocketSize(r.pocket) + 1e-8;
  for (const auto& od : r.offsets) {
    const OffsetDiagram& d = *od;
    for (const OffsetNode& n : d.baseNodes) EXPECT_NEAR(Clearance(r.pocket, n.pos), c.shift, tol);
    std::vector<int> seen(d.sites.size(), 0);
    for (const OffsetNode* root : d.loopRoots) {
      for (const OffsetSite* s : LoopOf(root->upper1->right)) ++seen[s->index];
      ASSERT_NE(root->parent1, nullptr);
      const double top = std::min(root->parent1->radius, root->parent1->rangeLo);
      for (double f : {0.1, 0.5, 0.9}) {
        const double radius = f * top;
        VoronoiHeapVector<int32_t> crossing{HeapAllocator<int32_t>(GetThreadHeap())};
        d.CollectCrossingEdges(crossing, root, root->parent1, radius);
        ASSERT_FALSE(crossing.empty());
        for (int32_t e : crossing) {
          const CVector2d p = d.edges[e].PointAtRadius(radius);
          EXPECT_NEAR(Clearance(r.pocket, p), c.shift + radius, tol) << "edge kind " << d.edges[e].kind;
        }
      }
    }
    for (int k : seen) EXPECT_EQ(k, 1);
    // Site offsets: a parameter taken from a point is where the site puts its offset.
    for (const OffsetSite& s : d.sites) {
      const OffsetEdge* e = s.startNode->upper1;
      const double radius = 0.5 * std::min(e->upper->radius, 1.0);
      const CVector2d p = e->PointAtRadius(radius);
      const double t = s.ParameterOf(p);
      if (s.isArc && s.radiusOrOffset < 0.0) continue;
      const CVector2d q = s.PointAt(radius, t);
      EXPECT_NEAR(q.x, p.x, 1e-7 * PocketSize(r.pocket));
      EXPECT_NEAR(q.y, p.y, 1e-7 * PocketSize(r.pocket));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OffsetDiagramStars,
                         testing::Values(StarCase{1, 0.0}, StarCase{2, 0.5}, StarCase{3, 1.5}, StarCase{4, 3.0},
                                         StarCase{5, 0.25}, StarCase{6, 2.0}, StarCase{7, 4.0}, StarCase{9, 1.0},
                                         StarCase{11, 0.75}, StarCase{14, 6.0}));

// Hand-made records for the edge and site formulas.
struct Loose {
  OffsetNode lower, upper;
  OffsetSite left, right;
  OffsetEdge edge;
  Loose() { edge.lower = &lower, edge.upper = &upper, edge.left = &left, edge.right = &right; }
};

TEST(OffsetEdgeQueries, StraightAndConicPoints) {
  Loose s;
  s.edge.kind = OffsetEdgeKind::kStraight;
  s.lower.pos = {0, 0}, s.lower.radius = 1.0;
  s.upper.pos = {2, 0}, s.upper.radius = 3.0;
  EXPECT_EQ(s.edge.PointAtRadius(2.0), CVector2d(1, 0));
  s.upper.radius = 1.0;
  EXPECT_EQ(s.edge.PointAtRadius(5.0), CVector2d(0, 0));

  // A point site at (0, 2) and the line y = 0.
  Loose c;
  c.left.isArc = true, c.left.centreOrNormal = {0, 2}, c.left.radiusOrOffset = 0.0;
  c.right.centreOrNormal = {0, 1}, c.right.radiusOrOffset = 0.0;
  for (int kind : {OffsetEdgeKind::kConicPlus, OffsetEdgeKind::kConicMinus}) {
    c.edge.kind = kind;
    const CVector2d at1 = c.edge.PointAtRadius(1.0);
    EXPECT_NEAR(at1.x, 0.0, 1e-15);
    EXPECT_NEAR(at1.y, 1.0, 1e-15);
    const CVector2d at2 = c.edge.PointAtRadius(2.0);
    EXPECT_NEAR(at2.x, kind == OffsetEdgeKind::kConicPlus ? -2.0 : 2.0, 1e-15);
    EXPECT_NEAR(at2.y, 2.0, 1e-15);
  }
}

TEST(OffsetEdgeQueries, RadiusAtDistance) {
  Loose s;
  s.edge.kind = OffsetEdgeKind::kStraight;
  s.lower.pos = {0, 0}, s.lower.radius = 0.0;
  s.upper.pos = {10, 0}, s.upper.radius = 10.0;
  EXPECT_NEAR(s.edge.RadiusAtDistance({0, 0}, 4.0, 0.0, 10.0, 1e-9), 4.0, 1e-9);
  s.edge.kind = OffsetEdgeKind::kParallel;
  EXPECT_EQ(s.edge.RadiusAtDistance({0, 0}, 4.0, 1.5, 10.0, 1e-9), 1.5);
  // No interval left to halve: the distance is out of reach within [lo, hi].
  s.edge.kind = OffsetEdgeKind::kStraight;
  EXPECT_THROW(s.edge.RadiusAtDistance({0, 0}, 40.0, 0.0, 10.0, 1e-9), CExceptionSourceLocation);
  s.edge.kind = OffsetEdgeKind::kParallel;
  EXPECT_THROW(s.edge.PointAtRadius(1.0), CExceptionSourceLocation);
}

TEST(OffsetSiteQueries, ConcaveArcHasNoParameter) {
  OffsetSite s;
  s.isArc = true;
  s.centreOrNormal = {1, 1};
  s.radiusOrOffset = -2.0;
  EXPECT_EQ(s.ParameterOf({5, 5}), -1.0);
}

// A face whose climb ends at a peak below the radius has no crossing edge.
TEST(OffsetSiteQueries, CrossingEdgeAboveThePeakIsRefused) {
  Loose s;
  OffsetNode base;
  base.kind = OffsetNodeKind::kBase;
  base.upper1 = &s.edge;
  s.right.startNode = &base;
  s.edge.kind = OffsetEdgeKind::kStraight;
  s.lower.kind = OffsetNodeKind::kBase;
  s.upper.kind = OffsetNodeKind::kPeak;
  s.upper.radius = 2.0;
  EXPECT_EQ(s.right.CrossingEdge(1.0, 10), &s.edge);
  EXPECT_THROW(s.right.CrossingEdge(3.0, 10), CExceptionSourceLocation);
}

// ---- level positions ----

TEST(OffsetLevelPositions, WithoutSpacingOneBaseLevelPerLoop) {
  Regions r(Island(), 0.5);
  ASSERT_EQ(r.count, 1);
  VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
  r.offsets[0]->PositionOffsets(levels, 0.0, 0.0, 0.0, 0.3);
  ASSERT_EQ(levels.size(), 2u);
  for (size_t k = 0; k < levels.size(); ++k) {
    EXPECT_EQ(levels[k].from, r.offsets[0]->loopRoots[k]);
    EXPECT_EQ(levels[k].to, r.offsets[0]->loopRoots[k]->parent1);
    EXPECT_EQ(levels[k].radius, 0.0);
    EXPECT_EQ(levels[k].smoothRadius, 0.3);
    EXPECT_TRUE(levels[k].predecessors.empty());
  }
}

TEST(OffsetLevelPositions, RunStopsShortOfTheSlotsMidLine) {
  Regions r(Slot(), 0.0);
  ASSERT_EQ(r.count, 1);
  OffsetDiagram& d = *r.offsets[0];
  d.avoidBottleneck = 0.5;
  VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
  d.PositionOffsets(levels, 0.1, 1.0, 0.0, 0.0);
  ASSERT_GE(levels.size(), 3u);
  for (size_t k = 1; k < levels.size(); ++k) {
    EXPECT_GE(levels[k].radius - levels[k - 1].radius, 0.1 - 1e-12);
    EXPECT_LE(levels[k].radius, 4.5 + 1e-12);
    ASSERT_EQ(levels[k].predecessors.size(), 1u);
    EXPECT_EQ(levels[k].predecessors[0], static_cast<int32_t>(k) - 1);
  }
  // The first run starts 0.5 in; the corners move fastest, 1 along their bisectors per 1/sqrt(2) of radius.
  EXPECT_NEAR(levels[1].radius, 0.5 + std::sqrt(0.5), 1e-3);
  EXPECT_GE(levels.back().radius + 0.1, 4.5 - 1e-12) << "room for one more level";
}

TEST(OffsetLevelPositions, NoSpacingLeftByTheCornerToleranceFails) {
  Regions r(Slot(), 0.0);
  VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
  EXPECT_THROW(r.offsets[0]->PositionOffsets(levels, 0.2, 1.0, 0.2, 0.3), CExceptionSourceLocation);
  EXPECT_THROW(r.offsets[0]->PositionOffsets(levels, 0.1, 1.0, 0.3, 0.3), CExceptionSourceLocation);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels[0].radius, 0.0);
}

// Both loops arrive at the island's gap before anything is placed above it; the first level above lists the
// last levels of both runs.
TEST(OffsetLevelPositions, BottleneckWaitsForBothChildren) {
  Regions r(Island(), 0.0);
  ASSERT_EQ(r.count, 1);
  const OffsetDiagram& d = *r.offsets[0];
  VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
  r.offsets[0]->PositionOffsets(levels, 0.1, 0.3, 0.0, 0.0);
  const OffsetNode* gap = d.loopRoots[0]->parent1;
  ASSERT_TRUE(gap->IsBottleneck());
  int lastBelow[2] = {-1, -1};
  int firstAbove = -1;
  for (size_t k = 0; k < levels.size(); ++k) {
    for (int32_t p : levels[k].predecessors) EXPECT_LT(p, static_cast<int32_t>(k));
    for (int loop = 0; loop < 2; ++loop)
      if (levels[k].from == d.loopRoots[loop]) lastBelow[loop] = static_cast<int>(k);
    if (levels[k].from == gap && firstAbove < 0) firstAbove = static_cast<int>(k);
    if (levels[k].to == gap) {
      EXPECT_LT(levels[k].radius, gap->radius);
    }
  }
  ASSERT_GE(firstAbove, 0);
  EXPECT_GT(firstAbove, lastBelow[0]);
  EXPECT_GT(firstAbove, lastBelow[1]);
  const auto& pred = levels[firstAbove].predecessors;
  ASSERT_EQ(pred.size(), 2u);
  EXPECT_EQ(std::set<int32_t>(pred.begin(), pred.end()), (std::set<int32_t>{lastBelow[0], lastBelow[1]}));
  EXPECT_GT(levels[firstAbove].radius, gap->radius);
}

}  // namespace
