// A ring's chord over an edge that the cutter's corner rounds passes under where the cutter rests: the corner
// offset rings of a flat cutter grown by its thickness left 0.036 mm too little beside a block's top edge.
// Such moves are split at drops; a chord down a wall, where the resting height jumps, and one over a flat are
// left as they are.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/AreaOffset/RingMoveClearance.h"

namespace {

// Drops onto a height field in x alone.
class ProfilePlan : public CAreaOffsetPlan {
public:
  explicit ProfilePlan(std::function<double(double)> height_) : height(std::move(height_)) {}
  CCutterLocation DropCutterAt(const CVector2d& p) override {
    ++drops;
    CCutterLocation c;
    c.tip = {p.x, p.y, height(p.x)};
    return c;
  }
  double AreaStrength(const CCutterLocation& c, int) override { return c.tip.z > 0.3 ? -1.0 : 1.0; }
  double PosZLo() const override { return -50.0; }
  double PosZHi() const override { return 50.0; }
  double ToolThicknessZ() const override { return 0.0; }
  double ModelFloor() const override { return -50.0; }

  std::function<double(double)> height;
  long drops = 0;
};

// The grown flat cutter's corner (radius 0.5) rolling over a top edge at x = 3: flat at 0.5 inside, falling
// round the corner to 0 at x = 3.5, then nothing but the floor far below.
double RoundedEdge(double x) {
  if (x <= 3.0) return 0.5;
  if (x < 3.5) return std::sqrt(0.25 - (x - 3.0) * (x - 3.0));
  return -20.0;
}

CCutterLocation At(double x, double y, double z) {
  CCutterLocation c;
  c.tip = {x, y, z};
  return c;
}

// The ring as a closed profile of drops at the given x, running along y = x (so that every move is diagonal).
std::vector<CCutterLocation> Ring(ProfilePlan& plan, const std::vector<double>& xs) {
  std::vector<CCutterLocation> ring;
  for (const double x : xs) ring.push_back(At(x, x, plan.height(x)));
  return ring;
}

// How far the deepest of many probes along the closed profile lies under the cutter, walls aside.
double DeepestSag(ProfilePlan& plan, const std::vector<CCutterLocation>& ring) {
  double worst = 0.0;
  for (std::size_t v = 0; v < ring.size(); ++v) {
    const CVector3d& a = ring[(v + ring.size() - 1) % ring.size()].tip;
    const CVector3d& b = ring[v].tip;
    for (int k = 1; k < 100; ++k) {
      const double t = k / 100.0, x = a.x + t * (b.x - a.x);
      if (x > 3.5) continue;
      worst = std::max(worst, plan.height(x) - (a.z + t * (b.z - a.z)));
    }
  }
  return worst;
}

TEST(RingMoveClearance, SplitsAChordOverARoundedEdgeUntilItKeepsWithinTheAllowance) {
  ProfilePlan plan(RoundedEdge);
  // The failing move: from 3.4628 on the corner to 3.2026 near its top, 0.053 under the corner at its middle.
  std::vector<CCutterLocation> ring = Ring(plan, {3.2026, 3.4628, 2.0});
  ASSERT_GT(DeepestSag(plan, ring), 0.05);
  std::vector<bool> marked(ring.size(), false);
  SplitRingMovesUnderTheCutter(ring, marked, plan, 0.02, 0.003);
  EXPECT_GT(ring.size(), 3u);
  // Probed at its quarters, a move may sag a little more between them.
  EXPECT_LE(DeepestSag(plan, ring), 0.025);
  ASSERT_EQ(marked.size(), ring.size());
  // Every point inserted is a drop, between its neighbours along the move.
  for (const CCutterLocation& c : ring) EXPECT_DOUBLE_EQ(c.tip.z, plan.height(c.tip.x));
}

TEST(RingMoveClearance, LeavesAChordDownAWallAndAFlatAlone) {
  // Off the rounded edge by 1e-4 to the floor: the cutter needs the corner's height only a hair beside the wall.
  ProfilePlan wall(RoundedEdge);
  std::vector<CCutterLocation> down = {At(3.4999, 3.4999, wall.height(3.4999)), At(3.5101, 3.5101, -20.0),
                                       At(3.52, 3.0, -20.0)};
  std::vector<bool> marked(down.size(), false);
  SplitRingMovesUnderTheCutter(down, marked, wall, 0.02, 0.003);
  EXPECT_EQ(down.size(), 3u);

  ProfilePlan flat([](double) { return 0.5; });
  std::vector<CCutterLocation> ring = Ring(flat, {0.0, 1.0, 2.0});
  std::vector<bool> flags(ring.size(), false);
  SplitRingMovesUnderTheCutter(ring, flags, flat, 0.02, 0.003);
  EXPECT_EQ(ring.size(), 3u);
}

TEST(RingMoveClearance, MarksAnInsertedPointLikeBothEndsOrByTheAreaTest) {
  ProfilePlan plan(RoundedEdge);
  // Both ends marked: so is the point between; one end marked: the area test (above 0.3 fails) decides.
  for (const bool bothMarked : {true, false}) {
    std::vector<CCutterLocation> ring = Ring(plan, {3.2026, 3.4628, 2.0});
    std::vector<bool> marked = {true, bothMarked, true};
    SplitRingMovesUnderTheCutter(ring, marked, plan, 0.02, 0.003);
    ASSERT_GT(ring.size(), 3u);
    for (std::size_t v = 0; v < ring.size(); ++v) {
      const CCutterLocation& c = ring[v];
      const bool original = c.tip.x == 3.2026 || c.tip.x == 3.4628 || c.tip.x == 2.0;
      if (original) continue;
      EXPECT_EQ(marked[v], bothMarked ? true : c.tip.z > 0.3) << "at x " << c.tip.x;
    }
  }
}

}  // namespace
