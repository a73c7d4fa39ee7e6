// Vector ranges: the slab test of a box against a turned direction, and the measure of drawn geometry along a
// direction with the extreme points of arcs.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/MeasureVectorRange.h"
#include "Render/VectorRange.h"

namespace {

// Half the square root of two, so {kHalfTurnRoot, kHalfTurnRoot, 0} has length 1 and a measure
// along it is a true distance.
constexpr float kHalfTurnRoot = 0.70710678f;
// The float nearest a right angle is slightly off, with a cosine of about -4e-8 instead of 0, so
// turned directions are compared with a tolerance or with another turn by the same angles.
constexpr float kQuarterTurn = 1.5707963267948966f;

CBox3f Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  CBox3f box;
  box.AddPoint({x0, y0, z0});
  box.AddPoint({x1, y1, z1});
  return box;
}

// Emptiness is told by inverted ends, so code that reads the range has to compare them before it
// uses their difference as a length.
TEST(MeasureVectorRange, MeasuringNothingLeavesTheMinimumAboveTheMaximum) {
  const CMeasureVectorRange measure({1, 0, 0});
  EXPECT_GT(measure.Minimum(), measure.Maximum());
  EXPECT_EQ(measure.Count(), 0);
}

// Angles are absolute. If a repeated call turned the direction further, two quarter turns would
// end on the negative X axis and the exact comparison would fail. Going back to zero must restore
// the starting direction exactly, without rounding left over from the turn.
TEST(MeasureVectorRange, TheSameAnglesDoNotTurnTheDirectionAgain) {
  CMeasureVectorRange measure({1, 0, 0});
  measure.SetRotation(0, 0, kQuarterTurn);
  const CVector3f once = measure.Direction();
  measure.SetRotation(0, 0, kQuarterTurn);
  EXPECT_EQ(measure.Direction(), once);
  EXPECT_NEAR(std::fabs(once.y), 1.0f, 1e-6f) << "a quarter turn about Z takes X onto the Y axis";
  measure.SetRotation(0, 0, 0);
  EXPECT_EQ(measure.Direction(), CVector3f(1, 0, 0));
}

// The start and the end always account for two points. On the diagonal they measure only 0.707,
// while the middle of the arc, (0.707, 0.707, 0), measures 1, so a maximum of 1 needs the extreme
// point. The Z direction has no part in the arc's plane, so no point of the arc stands out.
TEST(MeasureVectorRange, AQuarterArcAddsItsExtremePointOnlyStrictlyInsideItsSweep) {
  struct Case {
    CVector3f direction;
    float maximum;
    int count;
  };
  // Counter-clockwise from (1, 0, 0) to (0, 1, 0) about the origin: the diagonal reaches the arc's middle (added
  // at the start's and the end's height), the X axis is the start's own angle and adds nothing.
  const Case cases[] = {{{kHalfTurnRoot, kHalfTurnRoot, 0}, 1.0f, 4}, {{1, 0, 0}, 1.0f, 2}, {{0, 0, 1}, 0.0f, 2}};
  for (const Case& c : cases) {
    // Each direction needs a new measure, because points and their count accumulate.
    CMeasureVectorRange measure(c.direction);
    measure.DrawArcXY(false, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, false, 0);
    EXPECT_NEAR(measure.Maximum(), c.maximum, 1e-6f) << c.direction.x << " " << c.direction.y;
    EXPECT_EQ(measure.Count(), c.count) << c.direction.x << " " << c.direction.y;
  }
}

// Both ends lie at z = 0, so the maximum of 1 can come only from the extreme point between them.
TEST(MeasureVectorRange, AVerticalHalfArcReachesItsTop) {
  CMeasureVectorRange up({0, 0, 1});
  up.DrawArc3D(true, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, false, 0);
  EXPECT_NEAR(up.Maximum(), 1.0f, 1e-6f);
}

TEST(MeasureVectorRange, BoxesExtendTheRangeOnlyBeyondItsEnds) {
  CMeasureVectorRange measure({1, 0, 0});
  EXPECT_TRUE(measure.BoxMayExtendRange(Box(0, 0, 0, 1, 1, 1))) << "nothing measured yet";
  measure.AddPoint({0, 0, 0});
  measure.AddPoint({10, 0, 0});
  struct Case {
    CBox3f box;
    bool extends;
  };
  // The range is 0..10 here. A box of exactly 0..10 adds nothing, while 9..11 passes the maximum
  // and -1..0 the minimum. An empty box answers true, the cautious answer.
  const Case cases[] = {{CBox3f(), true}, {Box(0, 5, 5, 10, 6, 6), false}, {Box(2, 0, 0, 3, 1, 1), false},
                        {Box(9, 0, 0, 11, 1, 1), true}, {Box(-1, 0, 0, 0, 0, 0), true}};
  for (const Case& c : cases) EXPECT_EQ(measure.BoxMayExtendRange(c.box), c.extends) << c.box.xmin << ".." << c.box.xmax;
}

TEST(MeasureVectorRange, TheZOffsetRaisesVerticesAndBoxes) {
  CMeasureVectorRange measure({0, 0, 1});
  measure.SetZOffset(5);
  measure.AddPoint({0, 0, 1});
  EXPECT_FLOAT_EQ(measure.Maximum(), 6.0f);
  // With the offset the box lies at 6, the height already measured. Taken without it, the box
  // would lie at 1, below the minimum, and would wrongly count as extending the range.
  EXPECT_FALSE(measure.BoxMayExtendRange(Box(0, 0, 1, 1, 1, 1)));
  EXPECT_TRUE(measure.BoxMayExtendRange(Box(0, 0, 2, 1, 1, 2)));
}

TEST(VectorRange, EmptyRangesAndBoxesAreVisibleAndTouchingCounts) {
  const float interval[2] = {0.0f, 10.0f};
  const CVectorRange range({1, 0, 0}, interval);
  struct Case {
    CBox3f box;
    bool visible;
  };
  // The interval is closed at both ends: 10..12 touches it at 10 and stays visible, 11..12 misses
  // it.
  const Case cases[] = {{CBox3f(), true},           {Box(10, 0, 0, 12, 1, 1), true}, {Box(-3, 0, 0, 0, 1, 1), true},
                        {Box(11, 0, 0, 12, 1, 1), false}, {Box(-3, 0, 0, -1, 1, 1), false}, {Box(2, 0, 0, 3, 1, 1), true}};
  for (const Case& c : cases) EXPECT_EQ(range.IsBoxVisible(c.box), c.visible) << c.box.xmin << ".." << c.box.xmax;
  EXPECT_TRUE(CVectorRange().IsBoxVisible(Box(1e6f, 0, 0, 2e6f, 1, 1))) << "an empty range holds everything";
}

TEST(VectorRange, TurningFollowsTheCollectionsAngles) {
  const float interval[2] = {0.0f, 1.0f};
  CVectorRange range({1, 0, 0}, interval);
  // The test leaves the sense of the turn open and asks only that one of the two boxes is visible.
  // Both have x from 5 to 6, outside 0..1, so a range that had not turned would reject both and
  // fail.
  range.SetRotation(0, 0, kQuarterTurn);
  // Turned onto the Y axis the slab limits y, whatever x is.
  const bool plus = range.IsBoxVisible(Box(5, 0.5f, 0, 6, 0.6f, 0));
  const bool minus = range.IsBoxVisible(Box(5, -0.6f, 0, 6, -0.5f, 0));
  EXPECT_NE(plus, minus);
}

}  // namespace
