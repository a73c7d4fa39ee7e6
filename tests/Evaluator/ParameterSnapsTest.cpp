/*
 * Tests how surface parameters are kept away from break points. Find records a snap zone around
 * each break and the spans whose two ends coincide on the surface; Avoid then moves u and v out of
 * them, or returns false when it finds no place inside the range.
 */
#include <gtest/gtest.h>

#include "Evaluator/ParameterSnaps.h"

#include <cmath>

namespace {

CVector3d Plane(double u, double v) { return {u, v, 0}; }

TEST(ParameterSnaps, OneSpanPushesBothEndsInwards) {
  CSurfaceSnaps snaps;
  snaps.Find({2, 6}, {0, 1}, Plane);
  ASSERT_EQ(snaps.USnaps().size(), 2u);
  EXPECT_EQ(snaps.USnaps()[0].lo, 2.0);
  EXPECT_EQ(snaps.USnaps()[0].hi, 2.0 + 0.01 * 4);
  // The split decides which way a value goes: above it to hi, below it to lo. Placed at 2 - 1 and
  // 6 + 1, outside the zones, it sends both ends inwards.
  EXPECT_EQ(snaps.USnaps()[0].split, 1.0);
  EXPECT_EQ(snaps.USnaps()[1].lo, 6.0 - 0.01 * 4);
  EXPECT_EQ(snaps.USnaps()[1].hi, 6.0);
  EXPECT_EQ(snaps.USnaps()[1].split, 7.0);
  EXPECT_TRUE(snaps.CollapsedU().empty());

  struct Case {
    double u, expected;
  };
  const Case cases[] = {{2.0, 2.04}, {2.03, 2.04}, {6.0, 5.96}, {5.97, 5.96}, {4.0, 4.0}};
  for (const auto& c : cases) {
    double u = c.u, v = 0.5;
    EXPECT_TRUE(snaps.Avoid(u, v, {2, 6}, {0, 1}));
    EXPECT_EQ(u, c.expected) << c.u;
    EXPECT_EQ(v, 0.5);
  }
}

TEST(ParameterSnaps, InteriorBreakPushesToTheNearerSide) {
  CSurfaceSnaps snaps;
  snaps.Find({0, 1, 3}, {0, 1}, Plane);
  double u = 1.005, v = 0.5;
  snaps.Avoid(u, v, {0, 3}, {0, 1});
  // The margin is a hundredth of the span on that side: 0.02 after the break, 0.01 before it.
  EXPECT_EQ(u, 1.0 + 0.01 * 2);
  u = 0.995;
  snaps.Avoid(u, v, {0, 3}, {0, 1});
  EXPECT_EQ(u, 1.0 - 0.01);
}

// A surface whose first u span closes on itself (a full turn), so its two ends coincide at every v.
CVector3d ClosedFirstSpan(double u, double v) {
  // u = 0 and u = 1 both give (1, 0, v), and the second span goes on from there in a straight
  // line.
  if (u <= 1.0) return {std::cos(6.283185307179586 * u), std::sin(6.283185307179586 * u), v};
  return {u, 0, v};
}

TEST(ParameterSnaps, CollapsedSpanMovesToAnEndInsideTheRange) {
  CSurfaceSnaps snaps;
  snaps.Find({0, 1, 2}, {0, 1}, ClosedFirstSpan);
  ASSERT_EQ(snaps.CollapsedU().size(), 1u);
  EXPECT_EQ(snaps.CollapsedU()[0], CInterval(-0.01, 1.01));
  EXPECT_TRUE(snaps.CollapsedV().empty());
  struct Case {
    double u;
    CInterval range;
    bool ok;
    double expected;
  };
  const Case cases[] = {
      {0.8, {0, 2}, true, 1.01},    // upper half, upper end inside
      {0.8, {-1, 1}, true, -0.01},  // upper end outside, lower end inside
      {0.3, {0, 2}, false, 0},      // lower half: only the lower end is tried
      {0.8, {0, 1}, false, 0},      // both widened ends outside
  };
  for (const auto& c : cases) {
    double u = c.u, v = 0.5;
    EXPECT_EQ(snaps.Avoid(u, v, c.range, {0, 1}), c.ok) << c.u;
    // After a refusal u is not compared, so the expected 0 in those rows has no meaning.
    if (c.ok) {
      EXPECT_EQ(u, c.expected);
    }
  }
}

// Without recorded zones even the range ends stay put; after Find on these breaks 0.0 would move
// to 0.01.
TEST(ParameterSnaps, NothingMovesBeforeFind) {
  const CSurfaceSnaps snaps;
  double u = 0.0, v = 1.0;
  EXPECT_TRUE(snaps.Avoid(u, v, {0, 1}, {0, 1}));
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(v, 1.0);
}

}  // namespace
