// Passes morphed over patches, against closed forms: on a rectangle they are straight lines of constant v no
// further apart than the stepover; between concentric circles they are circles. Also the step along a pass,
// chains of patches, the neighbour lists and the seam between two rings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "tests/Plans/MorphDriveFixture.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Passes/MorphedPassesMorph.h"
#include "Plans/Passes/MorphedPassesSeam.h"

namespace morph_test {
namespace {

struct Laid {
  MorphGraph graph;
  std::vector<MorphChain> chains;
  std::vector<MorphPassRecord> records;
  GridLineStore store;

  std::vector<CVector2d> Pass(std::size_t i) const {
    std::vector<CVector2d> points;
    const int line = static_cast<int>(i);
    for (int p = 0; p < store.VertexCount(line); ++p) {
      const CVector3d q = store.Vertex(line, p);
      points.push_back({q.x, q.y});
    }
    return points;
  }
};

class MorphPassesTest : public plan_test::PlanDatabaseTest {
protected:
  // Every pass kept: no trimming boundaries.
  void Lay(const Drives& drives, const MorphPassSettings& settings, Laid& out) {
    boundaries = drives.Boundaries();
    out.graph.BuildBoundaryGraph(boundaries);
    out.graph.FindPatches(boundaries);
    out.chains = BuildChains(out.graph, settings);
    MorphPassMaker maker(out.graph, boundaries, out.store, [](GridLineStore&) { return true; }, out.records);
    for (const MorphComponent& component : GroupChains(out.chains))
      for (int chain : component.order) maker.GeneratePasses(out.chains, chain);
    CollectNeighbourLists(out.records, out.chains);
  }
  std::vector<MorphBoundary> boundaries;
};

double Length(const CVector2d& a, const CVector2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

struct CountCase {
  double height, stepover;
  int intervals;  // one more than the truncated quotient
};

TEST_F(MorphPassesTest, RectanglePassesAreLinesOfConstantVNoFurtherApartThanTheStepover) {
  for (const CountCase& c : {CountCase{5, 1, 6}, CountCase{5, 2, 3}, CountCase{5, 0.3, 17}, CountCase{5, 10, 1},
                             CountCase{7.5, 2.5, 4}}) {
    SCOPED_TRACE(testing::Message() << c.height << " / " << c.stepover);
    Laid laid;
    MorphPassSettings settings;
    settings.stepover = c.stepover;
    Lay(Rectangle(20, c.height), settings, laid);
    ASSERT_EQ(laid.records.size(), static_cast<std::size_t>(c.intervals + 1));
    for (std::size_t k = 0; k < laid.records.size(); ++k) {
      SCOPED_TRACE(k);
      const int kind = k == 0 ? 3 : k + 1 == laid.records.size() ? 1 : 2;
      EXPECT_EQ(laid.records[k].kind, kind);
      const double y = c.height * static_cast<double>(k) / c.intervals;
      const std::vector<CVector2d> pass = laid.Pass(k);
      ASSERT_GE(pass.size(), 2u);
      EXPECT_NEAR(pass.front().x, 0.0, 1e-5);
      EXPECT_NEAR(pass.back().x, 20.0, 1e-5);
      for (const CVector2d& p : pass) EXPECT_NEAR(p.y, y, 1e-5);
    }
    EXPECT_LE(c.height / c.intervals, c.stepover);
  }
}

// The longest segment as set, halved on a patch whose parallel sides are 20 long only to stay within half of
// it; a longest segment of 0 steps like the default instead of never leaving the start.
TEST_F(MorphPassesTest, StepsAlongAPassAreNoLongerThanTheLongestSegment) {
  struct Case {
    double longest, expected;
  };
  for (const Case& c : {Case{-1, 10}, Case{0, 10}, Case{4, 4}, Case{30, 10}}) {
    SCOPED_TRACE(c.longest);
    Laid laid;
    MorphPassSettings settings;
    settings.stepover = 2;
    settings.longestSegment = c.longest;
    Lay(Rectangle(20, 4), settings, laid);
    ASSERT_EQ(laid.records.size(), 4u);
    const std::vector<CVector2d> pass = laid.Pass(1);
    double longest = 0.0;
    for (std::size_t i = 1; i < pass.size(); ++i) longest = std::max(longest, Length(pass[i - 1], pass[i]));
    EXPECT_NEAR(longest, c.expected, 1e-5);
  }
}

// Between concentric circles of radius 10 and 20 the passes are the circles between, from the inner ring
// (first pass) to the outer one (last pass), their points within the chord tolerance of the circle.
TEST_F(MorphPassesTest, PassesBetweenConcentricRingsAreCircles) {
  Drives d;
  d.Circle({0, 0}, 10, kParallel).Circle({0, 0}, 20, kParallel).Open({{10, 0}, {20, 0}}, kPerpendicular);
  Laid laid;
  MorphPassSettings settings;
  settings.stepover = 3;
  settings.spiralLinearisationTolerance = 0.01;
  Lay(d, settings, laid);
  ASSERT_EQ(laid.records.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const double r = 10.0 + 2.5 * static_cast<double>(k);
    const std::vector<CVector2d> pass = laid.Pass(k);
    ASSERT_GT(pass.size(), 8u);
    for (std::size_t i = 0; i < pass.size(); ++i) {
      EXPECT_NEAR(std::hypot(pass[i].x, pass[i].y), r, 1e-4);
      // Chords stay within the tolerance of the circle.
      if (i > 0) {
        const CVector2d m = (pass[i - 1] + pass[i]) * 0.5;
        EXPECT_LE(r - std::hypot(m.x, m.y), 0.01 + 1e-4);
      }
    }
    // Each pass goes round once, from the seam back to it.
    EXPECT_NEAR(pass.front().x, r, 1e-4);
    EXPECT_NEAR(pass.back().x, r, 1e-4);
  }
}

// Each pass follows the one before it: the first pass precedes the first interior pass, every interior pass
// the next, the last interior pass the last pass.
TEST_F(MorphPassesTest, PassesOfOneChainFollowOneAnother) {
  Laid laid;
  MorphPassSettings settings;
  settings.stepover = 1;
  Lay(Rectangle(10, 3), settings, laid);
  ASSERT_EQ(laid.records.size(), 5u);
  EXPECT_TRUE(laid.records[0].before.empty());
  EXPECT_EQ(laid.records[0].after, std::vector<int>{1});
  EXPECT_EQ(laid.records[1].before, (std::vector<int>{0, 2}));
  EXPECT_EQ(laid.records[2].before, (std::vector<int>{1, 3}));
  EXPECT_EQ(laid.records[3].before, (std::vector<int>{2, 4}));
  EXPECT_EQ(laid.records[4].before, std::vector<int>{3});
  EXPECT_TRUE(laid.records[4].after.empty());
}

// Two rectangles sharing their middle perpendicular side form one chain: each pass runs across both.
TEST_F(MorphPassesTest, PatchesSharingAPerpendicularSideFormOneChain) {
  Drives d;
  d.Open({{0, 0}, {10, 0}, {20, 0}}, kParallel)
      .Open({{0, 4}, {10, 4}, {20, 4}}, kParallel)
      .Open({{0, 0}, {0, 4}}, kPerpendicular)
      .Open({{10, 0}, {10, 4}}, kPerpendicular)
      .Open({{20, 0}, {20, 4}}, kPerpendicular);
  Laid laid;
  MorphPassSettings settings;
  settings.stepover = 2;
  Lay(d, settings, laid);
  ASSERT_EQ(laid.graph.patches.size(), 2u);
  ASSERT_EQ(laid.chains.size(), 1u);
  EXPECT_EQ(laid.chains[0].patches.size(), 2u);
  ASSERT_EQ(laid.records.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::vector<CVector2d> pass = laid.Pass(k);
    EXPECT_NEAR(pass.front().x, 0.0, 1e-5) << k;
    EXPECT_NEAR(pass.back().x, 20.0, 1e-5) << k;
    for (const CVector2d& p : pass) EXPECT_NEAR(p.y, 4.0 * static_cast<double>(k) / 3.0, 1e-5) << k;
  }
}

// Two rectangles stacked: the upper one's bottom is the lower one's top, so that edge is output once, as the
// lower chain's last pass, and the upper chain starts from it.
TEST_F(MorphPassesTest, ASharedParallelSideIsOneLastPassThatTheNextChainFollows) {
  Drives d;
  d.Open({{0, 0}, {10, 0}}, kParallel)
      .Open({{0, 2}, {10, 2}}, kParallel)
      .Open({{0, 4}, {10, 4}}, kParallel)
      .Open({{0, 0}, {0, 2}, {0, 4}}, kPerpendicular)
      .Open({{10, 0}, {10, 2}, {10, 4}}, kPerpendicular);
  Laid laid;
  MorphPassSettings settings;
  settings.stepover = 1;
  Lay(d, settings, laid);
  ASSERT_EQ(laid.chains.size(), 2u);
  const bool lowerFirst = !laid.chains[0].firstPasses.empty();
  const MorphChain& lower = laid.chains[lowerFirst ? 0 : 1];
  const MorphChain& upper = laid.chains[lowerFirst ? 1 : 0];
  EXPECT_TRUE(upper.firstPasses.empty());
  ASSERT_EQ(lower.lastPasses.size(), 1u);
  // Lines two thirds apart, the middle one once.
  std::multiset<double> heights;
  for (std::size_t k = 0; k < laid.records.size(); ++k) heights.insert(std::round(laid.Pass(k).front().y * 1e4) / 1e4);
  EXPECT_EQ(heights, (std::multiset<double>{0.0, 0.6667, 1.3333, 2.0, 2.6667, 3.3333, 4.0}));
  // The upper chain's first interior pass follows the shared edge's pass.
  ASSERT_GE(upper.firstInteriorPass, 0);
  const std::vector<int>& before = laid.records[static_cast<std::size_t>(upper.firstInteriorPass)].before;
  EXPECT_NE(std::find(before.begin(), before.end(), lower.lastPasses.front()), before.end());
}

// A patch whose side 3 meets two patches chains with neither: three chains, the two on the right after the
// one on the left.
TEST_F(MorphPassesTest, APatchMeetingTwoPatchesAcrossASideChainsWithNeither) {
  Drives d;
  d.Open({{0, 0}, {10, 0}, {20, 0}}, kParallel)
      .Open({{0, 4}, {10, 4}, {20, 4}}, kParallel)
      .Open({{10, 2}, {20, 2}}, kParallel)
      .Open({{0, 0}, {0, 4}}, kPerpendicular)
      .Open({{10, 0}, {10, 2}, {10, 4}}, kPerpendicular)
      .Open({{20, 0}, {20, 2}, {20, 4}}, kPerpendicular);
  Laid laid;
  MorphPassSettings settings;
  settings.stepover = 1;
  Lay(d, settings, laid);
  ASSERT_EQ(laid.graph.patches.size(), 3u);
  ASSERT_EQ(laid.chains.size(), 3u);
  // The left patch is the one whose side 3 has two edges.
  int left = -1;
  for (std::size_t c = 0; c < 3; ++c)
    if (laid.graph.patches[static_cast<std::size_t>(laid.chains[c].patches.front())].sideEdges[3].size() == 2)
      left = static_cast<int>(c);
  ASSERT_GE(left, 0);
  const MorphChain& chain = laid.chains[static_cast<std::size_t>(left)];
  EXPECT_EQ(chain.patches.size(), 1u);
  EXPECT_EQ(chain.afterEnd.size(), 2u);
  for (const MorphChain& c : laid.chains) EXPECT_GE(c.firstInteriorPass, 0);
}

// A patch whose parallel sides both have length 0 (two perpendicular curves from A to B): the step along a
// pass divides the longest segment by 0.1, so each interior pass is the chord from side 2 to side 3 in steps
// of a fifth, and the shortest chord of 1 ends no step early.
TEST(MorphZeroParallelSidesTest, PassesStepAcrossAtTheLongestSegmentOverATenth) {
  MorphGraph graph;
  MorphPatch patch;
  const CVector2d a{0, 0}, b{10, 0};
  patch.points = {a, {5, -3}, b, {5, 3}};
  patch.sides[2] = {GridVal::Make(0), GridVal::Make(1), GridVal::Make(2)};
  patch.sides[3] = {GridVal::Make(0), GridVal::Make(3), GridVal::Make(2)};
  for (int side : {2, 3})
    patch.sideParameters[side] = NormalisedLengths(patch.sides[side], patch.points, patch.sideLengths[side]);
  patch.c0 = patch.c2 = a;
  patch.c1 = patch.c3 = b;
  graph.patches.push_back(patch);
  MorphPassSettings settings;
  settings.stepover = 3;
  settings.longestSegment = 0.02;
  std::vector<MorphChain> chains = BuildChains(graph, settings);
  ASSERT_EQ(chains.size(), 1u);
  GridLineStore store;
  std::vector<MorphPassRecord> records;
  const std::vector<MorphBoundary> noBoundaries;
  MorphPassMaker maker(graph, noBoundaries, store, [](GridLineStore&) { return true; }, records);
  maker.GeneratePasses(chains, 0);
  // Sides of length 2 sqrt(34) at stepover 3: four intervals, three interior passes and no side passes.
  ASSERT_EQ(records.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(records[static_cast<std::size_t>(k)].kind, 2);
    const double v = 0.25 * (k + 1);
    // Side 2 at v runs through (5, -3) at its middle, side 3 through (5, 3).
    const double x = 10 * v, y = 6 * std::min(v, 1 - v);
    // The parameter sums its steps, so the last one may be a rounding sliver: points that close count once.
    std::vector<CVector3d> points;
    for (int i = 0; i < store.VertexCount(k); ++i) {
      const CVector3d p = store.Vertex(k, i);
      if (points.empty() || std::hypot(p.x - points.back().x, p.y - points.back().y) > 1e-6) points.push_back(p);
    }
    ASSERT_EQ(points.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(points[i].x, x, 1e-5) << i;
      EXPECT_NEAR(points[i].y, -y + 2 * y * static_cast<double>(i) / 5.0, 1e-5) << i;
    }
  }
}

// Components whose chains wait on each other in a cycle still order every chain.
TEST(MorphComponentTest, ACycleOfPredecessorsStillOrdersEveryChain) {
  std::vector<MorphChain> chains(3);
  chains[0].predecessors = {2};
  chains[1].predecessors = {0};
  chains[2].predecessors = {1};
  MorphComponent component;
  component.chains = {0, 1, 2};
  component.OrderChains(chains);
  EXPECT_EQ(component.order, (std::vector<int>{0, 1, 2}));
  chains[0].predecessors = {1, 2};
  component.OrderChains(chains);
  EXPECT_EQ(component.order, (std::vector<int>{1, 2, 0}));
}

TEST(MorphSettingsTest, LongestSegmentThatIsNotPositiveCountsAsTen) {
  for (double value : {-1.0, 0.0, -0.0, std::nan("")}) EXPECT_EQ(MorphLongestSegment(value), 10.0) << value;
  EXPECT_EQ(MorphLongestSegment(0.25), 0.25);
}

// ---------------------------------------------------------------------------------------------------------
// The seam between two rings

class MorphSeamTest : public plan_test::PlanDatabaseTest {};

TEST_F(MorphSeamTest, RingsOfFewerThanThreeWordsGiveNoCandidates) {
  Drives d;
  d.Open({{0, 0}, {1, 0}}, kParallel).Ring({{5, 5}, {6, 5}, {6, 6}}, kParallel);
  const std::vector<MorphBoundary> b = d.Boundaries();
  EXPECT_TRUE(ScoreSeamCandidates(b[0], b[1]).empty());
  EXPECT_TRUE(ScoreSeamCandidates(b[1], b[0]).empty());
  EXPECT_EQ(FindRingSeam(b[0], b[1]), (std::pair<int, int>{0, 0}));
}

// Between concentric circles every seam along the x axis cuts both rings at right angles (score 2); those
// from one side to the other cross the inner ring and are rejected.
TEST_F(MorphSeamTest, SeamsCrossingARingAreRejected) {
  Drives d;
  d.Circle({0, 0}, 10, kParallel).Circle({0, 0}, 20, kParallel);
  const std::vector<MorphBoundary> b = d.Boundaries();
  const std::vector<MorphScoredSeam> scored = ScoreSeamCandidates(b[0], b[1]);
  ASSERT_EQ(scored.size(), 9u);
  for (const MorphScoredSeam& s : scored) EXPECT_NEAR(s.score, 2.0, 1e-12);
  const std::vector<std::pair<int, int>> accepted = AcceptSeamCandidates(scored, b[0], b[1]);
  for (const auto& [i, j] : accepted) {
    // Word positions 0 and 4 are the point (r, 0), 2 the point (-r, 0).
    EXPECT_EQ(i == 2, j == 2) << i << " " << j;
  }
  EXPECT_FALSE(accepted.empty());
}

// Squares about one centre, the outer turned so that its corners face the inner square's sides: the seam
// joins corners where both rings' corners are halved, and it is found whatever ring word starts the rings.
TEST_F(MorphSeamTest, SeamBetweenNestedSquaresHalvesBothCorners) {
  Drives d;
  d.Ring({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, kParallel).Ring({{-9, -9}, {9, -9}, {9, 9}, {-9, 9}}, kParallel);
  const std::vector<MorphBoundary> b = d.Boundaries();
  const auto [g, e] = FindRingSeam(b[0], b[1]);
  const CVector2d p = b[0].PointD(g), q = b[1].PointD(e);
  // A corner-to-corner seam along a diagonal: both ends on the same diagonal ray.
  EXPECT_NEAR(std::fabs(p.x), 5.0, 1e-6);
  EXPECT_NEAR(std::fabs(p.y), 5.0, 1e-6);
  EXPECT_NEAR(q.x / 9.0, p.x / 5.0, 1e-6);
  EXPECT_NEAR(q.y / 9.0, p.y / 5.0, 1e-6);
}

// A pair whose slid samples all run along both rings says nothing of the seam and ranks last. Ring 1 runs out
// and back along y = 0, ring 2 as well but for a spike over its lengths 0.07 to 0.09, which the samples slid
// from word 0 (at 0.01, 0.03, 0.06, 0.10, ...) miss and those from word 1 (at 0.07) reach at once.
TEST_F(MorphSeamTest, PairWhoseSamplesAllRunAlongTheRingsRanksLast) {
  const double length = 19.8 / 0.98, a = 0.07 * length, h = std::sqrt(std::pow(0.01 * length, 2) - 0.01);
  Drives d;
  d.Ring({{0, 0}, {10, 0}}, kParallel)
      .Ring({{20, 0}, {20 + a, 0}, {20 + a + 0.1, h}, {20 + a + 0.2, 0}, {30, 0}}, kParallel);
  const std::vector<MorphBoundary> b = d.Boundaries();
  const MorphCurveView view(b[1]);
  EXPECT_NEAR(view.ParameterOf(1), 0.07, 1e-6);
  EXPECT_NEAR(view.ParameterOf(3), 0.09, 1e-6);
  EXPECT_EQ(ChooseSeam(b[0], b[1], {{0, 0}, {0, 1}}), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(ChooseSeam(b[0], b[1], {{0, 1}, {0, 0}}), (std::pair<int, int>{0, 1}));
}

TEST(MorphCurveTest, PointsAtLengthsFollowLinesAndArcs) {
  // A half circle of radius 1 from (1, 0) anticlockwise to (-1, 0), then a line of length pi to (-1, -pi).
  const std::vector<CVector2d> points{{1, 0}, {0, 0}, {-1, 0}, {-1, -std::numbers::pi}};
  const std::vector<CGridVal> words{GridVal::Make(0), GridVal::Make(1, GridVal::kCounterClockwiseCentre),
                                    GridVal::Make(2), GridVal::Make(3)};
  double length = 0.0;
  const std::vector<double> params = NormalisedLengths(words, points, length);
  EXPECT_NEAR(length, 2 * std::numbers::pi, 1e-12);
  EXPECT_EQ(params, (std::vector<double>{0.0, -1.0, 0.5, 1.0}));
  struct Case {
    double t;
    CVector2d expected;
  };
  for (const Case& c : {Case{0.0, {1, 0}}, Case{0.25, {0, 1}}, Case{0.5, {-1, 0}}, Case{0.75, {-1, -std::numbers::pi / 2}},
                        Case{1.0, {-1, -std::numbers::pi}}}) {
    const CVector2d p = PointAtNormalisedLength(words, params, points, c.t);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.t;
    EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.t;
  }
}

}  // namespace
}  // namespace morph_test
