// Stepping of grid passes: the step rule, refinement against the step criteria, keep flags, node reuse and
// the written profile, on surfaces whose heights are known in closed form or by brute force over triangles.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Machining/DropCutterOracle.h"
#include "Machining/Passes/GridPassStepping.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"

namespace {

// A negative limit leaves a step criterion out of play. Tests that need the vertical change set it
// to 0.5 themselves.
constexpr double kOff = -1.0;

// A surface given by a height function with an upward normal and a classification by planar position.
class FunctionSurface : public GridPassSurface {
public:
  // Until a test replaces them, the surface is a plane at height 0 on which each position passes
  // both the strict and the loose limits.
  std::function<double(double, double)> height = [](double, double) { return 0.0; };
  std::function<bool(const CToolPosition&, bool)> accept = [](const CToolPosition&, bool) { return true; };
  int drops = 0;

  CToolPosition Drop(const CVector2d& p) override {
    ++drops;
    CToolPosition position;
    position.x = p.x, position.y = p.y, position.z = height(p.x, p.y);
    return position;
  }
  // A negative result means rejected, and 0 accepted.
  double Classify(const CToolPosition& position, bool loose) override { return accept(position, loose) ? 0.0 : -1.0; }
};

// The order of the members matters: the criteria are built from the cutter, and the stepper from
// the criteria, surface and limits, so it has to come last. Tests change these members after the
// stepper exists and count on it seeing the change.
struct SteppingFixture {
  CCutterShape cutter{3.0, 3.0};
  CStepCriteria criteria{0.003, 0.01, 1.0, kOff, kOff, cutter};
  GridPassLimits limits;
  FunctionSurface surface;
  GridPassStepper stepper{criteria, surface, limits};
};

std::vector<double> Xs(const GridPassStepper& stepper) {
  std::vector<double> xs;
  for (const CToolPosition& p : stepper.Pass()) xs.push_back(p.x);
  return xs;
}

TEST(GridPassStepping, FlatSegmentTakesEqualStepsWithinTheLongestStep) {
  SteppingFixture f;
  f.stepper.StepAlongSegment({0, 0}, {10, 0}, false);
  const std::vector<double> xs = Xs(f.stepper);
  ASSERT_EQ(xs.size(), 12u);  // 10 / (1 * 0.98) = 10.2, so 11 steps
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 10.0 * double(i) / 11.0, 1e-12) << i;
  // The last node must lie on the segment's end without any rounding, since a following segment
  // continues from there.
  EXPECT_EQ(xs.back(), 10.0);
}

// The continuing segment uses the node that already ends the pass as its start. Three steps
// therefore add three nodes; a second drop at (2, 0) would make it four and leave a duplicate.
TEST(GridPassStepping, ContinuingSegmentDoesNotDropAtItsStartAgain) {
  SteppingFixture f;
  f.stepper.StepAlongSegment({0, 0}, {2, 0}, false);
  const std::size_t first = f.stepper.Pass().size();
  f.stepper.StepAlongSegment({2, 0}, {2, 2}, true);
  EXPECT_EQ(f.stepper.Pass().size(), first + 3);  // 2 / 0.98 -> 3 steps
  EXPECT_EQ(f.stepper.Pass().back().y, 2.0);
}

// Here t is the share of the segment already travelled, from 0 to 1, and expected is the share
// reached after the next step.
struct StepCase {
  const char* name;
  double t, length;
  CVector3f normal;
  double expected;
};

// What is left of the segment is divided into equal steps no longer than the slope allows. At t =
// 0.5 of a length of 10, the remaining 5 over 0.98 gives 5.1, so six steps. A rest shorter than
// one step, or a segment of no length, goes straight to 1, which ends the stepping.
TEST(GridPassStepping, NextStepParameterFollowsTheSlopeAndItsFloor) {
  SteppingFixture f;
  const StepCase cases[] = {
      {"zero length", 0.0, 0.0, {0, 0, 1}, 1.0},
      {"flat", 0.0, 10.0, {0, 0, 1}, 1.0 / 11.0},
      // A wall along the travel allows no step; the floor 0.08 of the longest step holds: 10 / 0.0784 -> 128.
      {"wall", 0.0, 10.0, {1, 0, 0}, 1.0 / 128.0},
      {"last step", 0.95, 10.0, {0, 0, 1}, 1.0},
      {"rest divided evenly", 0.5, 10.0, {0, 0, 1}, 0.5 + 0.5 / 6.0},
  };
  for (const StepCase& c : cases)
    EXPECT_NEAR(f.stepper.NextStepParameter(c.t, {c.length, 0}, c.length, c.normal), c.expected, 1e-9) << c.name;
  // A horizontal normal across the travel leaves no slope to measure: the floor again.
  EXPECT_NEAR(f.stepper.NextStepParameter(0, {10, 0}, 10, {0, 1, 0}), 1.0 / 128.0, 1e-9);
}

// With both the shortest and the longest step at 0, the floor, a share of the longest step, is 0
// as well. The stepper must report bad input, as steps of no length would never reach the end.
TEST(GridPassStepping, ZeroStepIsRefused) {
  CCutterShape cutter(3.0, 3.0);
  const CStepCriteria criteria(0.0, 0.01, 0.0, kOff, kOff, cutter);
  GridPassLimits limits;
  FunctionSurface surface;
  GridPassStepper stepper(criteria, surface, limits);
  try {
    stepper.NextStepParameter(0, {1, 0}, 1, {1, 0, 0});
    FAIL() << "no error";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::BadInputData));
  }
}

// No spacing brings the jump of 5 under the vertical limit of 0.5, so the shortest step is what
// ends the refinement. Halving the base step of 10 / 11 = 0.909 nine times gives 0.0018, the first
// value below 0.003.
TEST(GridPassStepping, RefinementEndsAtAVerticalWall) {
  SteppingFixture f;
  f.criteria.maxVerticalChange = 0.5;
  f.surface.height = [](double x, double) { return x < 5.3 ? 0.0 : 5.0; };
  f.stepper.StepAlongSegment({0, 0}, {10, 0}, false);
  const auto& pass = f.stepper.Pass();
  ASSERT_GE(pass.size(), 12u);
  for (auto a = pass.begin(), b = std::next(a); b != pass.end(); ++a, ++b) {
    // Refined nodes have to be inserted in travel order and without duplicates.
    EXPECT_LT(a->x, b->x);
    EXPECT_FALSE(f.criteria.Exceeded(*a, *b)) << a->x << " " << b->x;
  }
  // The wall is bracketed to within the shortest step.
  double below = 0, above = 10;
  for (const CToolPosition& p : pass) {
    if (p.x < 5.3)
      below = std::max(below, p.x);
    else
      above = std::min(above, p.x);
  }
  EXPECT_LE(above - below, 0.003);
  EXPECT_EQ(pass.back().x, 10.0);
}

// A ball rolled over a ridge of two facets: between kept positions the straight move stays within the machining
// tolerance of the true cutter height, computed over every triangle.
TEST(GridPassStepping, MovesOverARidgeStayWithinTheMachiningToleranceOfBruteForceHeights) {
  // The facets rise with slope 0.4 up to X = 0 and fall with slope 0.3 beyond it. The oracle's
  // ball and the cutter below must keep the same dimensions, or the heights and contacts would
  // belong to different tools.
  const drop_oracle::Cutter ball{3.0, 3.0};
  const std::vector<drop_oracle::Triangle> ridge = {
      {{{-20, -20, 0}, {0, -20, 8}, {0, 20, 8}}}, {{{-20, -20, 0}, {0, 20, 8}, {-20, 20, 0}}},
      {{{0, -20, 8}, {20, -20, 2}, {20, 20, 2}}}, {{{0, -20, 8}, {20, 20, 2}, {0, 20, 8}}}};
  CCutterShape cutter(3.0, 3.0);
  const CStepCriteria criteria(0.003, 0.01, 1.0, kOff, kOff, cutter);
  struct OracleSurface : GridPassSurface {
    const drop_oracle::Cutter* k;
    const std::vector<drop_oracle::Triangle>* t;
    const CCutterShape* cutter;
    // The result is dereferenced unchecked, so positions must stay over the triangles, as the path
    // from X = -15 to 15 at Y = 1 does.
    double H(double x, double y) const { return *drop_oracle::Drop(*k, x, y, *t); }
    CToolPosition Drop(const CVector2d& p) override {
      CToolPosition q;
      q.x = p.x, q.y = p.y, q.z = H(p.x, p.y);
      // The contact normal of a ball is that of its offset surface.
      const double h = 1e-6, gx = (H(p.x + h, p.y) - H(p.x - h, p.y)) / (2 * h),
                   gy = (H(p.x, p.y + h) - H(p.x, p.y - h)) / (2 * h);
      // The gradient from the central differences becomes the unit normal (-gx, -gy, 1) / len.
      const double len = std::sqrt(gx * gx + gy * gy + 1);
      const CVector3d n{-gx / len, -gy / len, 1 / len};
      // The ball's centre is 3 above its tip, and the contact lies 3 from the centre against the
      // normal. On level ground the normal (0, 0, 1) puts the contact at the tip, (0, 0, 0).
      q.contact.Encode({-3 * n.x, -3 * n.y, 3 - 3 * n.z}, n, 0, true, *cutter);
      return q;
    }
    double Classify(const CToolPosition&, bool) override { return 0.0; }
  } surface;
  surface.k = &ball, surface.t = &ridge, surface.cutter = &cutter;
  GridPassLimits limits;
  GridPassStepper stepper(criteria, surface, limits);
  stepper.StepAlongSegment({-15, 1}, {15, 1}, false);
  const auto& pass = stepper.Pass();
  double worst = 0.0;
  for (auto a = pass.begin(), b = std::next(a); b != pass.end(); ++a, ++b) {
    for (int i = 1; i < 16; ++i) {
      const double s = i / 16.0, x = a->x + s * (b->x - a->x), y = a->y + s * (b->y - a->y);
      // Only a move running below the true height counts, since that is where the cutter would
      // enter the part. Moves above it do not raise the worst value.
      worst = std::max(worst, surface.H(x, y) - (a->z + s * (b->z - a->z)));
    }
  }
  EXPECT_LE(worst, 0.01 + 1e-6);
  // At 0.98 per step at most, a path of 30 takes at least 31 steps and so 32 drops.
  EXPECT_GT(stepper.RefinementDrops() + stepper.BaseDrops(), 31);
}

struct KeepCase {
  const char* name;
  const char* strict;  // per node: 1 accepted by the strict limits
  const char* loose;   // per node: 1 accepted by the loose limits
  const char* kept;
};

// A strictly accepted node is kept. The nodes between such nodes, or out to an end of the pass,
// are kept as a run only if they all pass the loose limits: in the third case node 2 fails
// loosely, and node 1 is lost with it.
TEST(GridPassStepping, KeepFlagsFollowStrictNodesAndUnbrokenLooseRuns) {
  const KeepCase cases[] = {
      {"all strict", "1111111", "1111111", "1111111"},
      {"loose run between kept nodes", "1001111", "1111111", "1111111"},
      {"a loose failure leaves the run out", "1001111", "1101111", "1001111"},
      {"loose run at the start", "0011111", "1111111", "1111111"},
      {"loose run at the end", "1111100", "1111111", "1111111"},
      {"loose failure at the end", "1111100", "1111110", "1111100"},
      {"nothing strict, nothing failing", "0000000", "1111111", "1111111"},
  };
  for (const KeepCase& c : cases) {
    CCutterShape cutter(3.0, 3.0);
    // The shortest step exceeds the node spacing, so no transition is bisected.
    const CStepCriteria criteria(2.0, 0.01, 1.0, kOff, kOff, cutter);
    GridPassLimits limits;
    FunctionSurface surface;
    surface.accept = [&](const CToolPosition& p, bool loose) {
      // Six steps over 10 put the nodes 10 / 6 apart, so X * 0.6 is the node's index: X = 5 is
      // node 3. Rounding to nearest absorbs small errors in X.
      const int i = static_cast<int>(std::lround(p.x * 0.6));
      return (loose ? c.loose : c.strict)[i] == '1';
    };
    GridPassStepper stepper(criteria, surface, limits);
    stepper.StepAlongSegment({0, 0}, {10, 0}, false);
    // The strings describe exactly seven nodes, so another node count would make the flags
    // meaningless.
    ASSERT_EQ(stepper.Pass().size(), 7u) << c.name;
    stepper.FinishPass();
    std::string kept;
    for (const CToolPosition& p : stepper.Pass()) kept += IsKept(p) ? '1' : '0';
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// Nodes from 4.33 to 6 pass the loose limits, yet they are dropped because that run goes on into
// nodes that fail them. The edge of the kept part is thus the strict limit at 4.33, and nodes are
// added there until its two sides are close enough.
TEST(GridPassStepping, TransitionsAreBisectedToTheShortestStep) {
  SteppingFixture f;
  f.surface.accept = [](const CToolPosition& p, bool loose) { return loose ? p.x < 6.0 : p.x < 4.33; };
  f.stepper.StepAlongSegment({0, 0}, {10, 0}, false);
  f.stepper.FinishPass();
  // Both start values lie outside the segment, so a pass with no kept or no dropped node fails the
  // checks below.
  double lastKept = -1, firstDropped = 11;
  for (const CToolPosition& p : f.stepper.Pass()) {
    if (IsKept(p))
      lastKept = std::max(lastKept, p.x);
    else
      firstDropped = std::min(firstDropped, p.x);
  }
  EXPECT_LT(lastKept, 4.33);
  EXPECT_GE(firstDropped, 4.33);
  EXPECT_LE(firstDropped - lastKept, 0.003 * 1.0000001);
}

// The surface rejects each node under both limits, so only the wall step itself can keep any. With
// looseHi at 0.9 the two nodes on either side of the wall are kept, with 1.1 none.
TEST(GridPassStepping, WallStepsShorterThanTheShortestStepAreKeptWhenVerticalContactsCount) {
  struct WallCase {
    double looseHi;
    bool kept;
  };
  for (const WallCase c : {WallCase{0.9, true}, WallCase{1.1, false}}) {
    SteppingFixture f;
    f.criteria.maxVerticalChange = 0.5;
    f.limits.looseLo = 0.0;
    f.limits.looseHi = c.looseHi;
    f.surface.height = [](double x, double) { return x < 5.3 ? 0.0 : 5.0; };
    f.surface.accept = [](const CToolPosition&, bool) { return false; };
    f.stepper.StepAlongSegment({0, 0}, {10, 0}, false);
    f.stepper.FinishPass();
    int kept = 0;
    for (const CToolPosition& p : f.stepper.Pass()) {
      if (!IsKept(p)) continue;
      ++kept;
      EXPECT_NEAR(p.x, 5.3, 0.003);
    }
    EXPECT_EQ(kept, c.kept ? 2 : 0) << c.looseHi;
  }
}

// Recycling hands the nodes of a pass to the spares, and the next pass draws on those first. The
// second segment takes 5 / 0.98 = 5.1, so six steps and seven nodes, leaving five of the twelve;
// the peak stays at the longer pass.
TEST(GridPassStepping, NodesAreReusedBetweenPasses) {
  SteppingFixture f;
  f.stepper.StepAlongSegment({0, 0}, {10, 0}, false);
  f.stepper.RecyclePass();
  EXPECT_EQ(f.stepper.SpareCount(), 12u);
  f.stepper.StepAlongSegment({0, 1}, {5, 1}, false);
  EXPECT_EQ(f.stepper.SpareCount(), 12u - f.stepper.Pass().size());
  f.stepper.RecyclePass();
  EXPECT_EQ(f.stepper.SpareCount(), 12u);
  EXPECT_EQ(f.stepper.PeakPassNodes(), 12u);
}

// The offset is added when the pass is written: the last node has height 3 at X = 3 and comes out
// at 3.5. The record handed over becomes the stepper's reference line.
TEST(GridPassStepping, PassIsWrittenAsOneRaisedProfile) {
  SteppingFixture f;
  f.limits.zOffset = 0.5;
  f.surface.height = [](double x, double) { return x; };
  f.stepper.StepAlongSegment({0, 0}, {3, 0}, false);
  f.stepper.FinishPass();
  ToolpathBuilder builder;
  builder.Setup({}, 0, 0.0003);
  const GridLineRecord record{0, 1, 0};
  f.stepper.WritePass(builder, &record);
  ASSERT_EQ(builder.FirstSet().size(), 1u);
  EXPECT_EQ(builder.ProfileCodes(), std::vector<std::int32_t>{25});
  EXPECT_EQ(builder.Options().andFlags, 1);
  EXPECT_EQ(f.stepper.ReferenceLine().ny, 1.0);
  WorkMsArray store;
  std::vector<WorkGridC> polylines;
  builder.ExtractProfiles(store, polylines, false);
  ASSERT_EQ(polylines.size(), 1u);
  const CVector3f last = store.Get(store.Count() - 1);
  EXPECT_FLOAT_EQ(last.x, 3.0f);
  EXPECT_FLOAT_EQ(last.z, 3.5f);
  // An empty pass writes nothing.
  f.stepper.RecyclePass();
  // After recycling, the pass has no nodes, so the call adds no profile to this builder, and it
  // may be made without a record.
  ToolpathBuilder empty;
  f.stepper.WritePass(empty, nullptr);
  EXPECT_TRUE(empty.FirstSet().empty());
}

}  // namespace
