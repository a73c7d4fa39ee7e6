#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Box3f.h"

namespace {

const double kR2 = std::sqrt(0.5);

CArc2d QuarterArc(bool clockwise) { return CArc2d({1, 0}, {0, 0}, {0, 1}, clockwise); }

TEST(Arc2d, QuarterArcInBothDirections) {
  const CArc2d ccw = QuarterArc(false);
  EXPECT_DOUBLE_EQ(ccw.Sweep(), M_PI / 2);
  EXPECT_DOUBLE_EQ(ccw.Length(), M_PI / 2);
  EXPECT_DOUBLE_EQ(ccw.midVector.x, kR2);
  EXPECT_DOUBLE_EQ(ccw.midVector.y, kR2);
  EXPECT_DOUBLE_EQ(ccw.chordRange.lo, -kR2);
  EXPECT_DOUBLE_EQ(ccw.chordRange.hi, kR2);
  const CArc2d cw = QuarterArc(true);
  EXPECT_DOUBLE_EQ(cw.Sweep(), 3 * M_PI / 2);
  EXPECT_EQ(cw.chordRange, CInterval(-1, 1));
  EXPECT_DOUBLE_EQ(cw.midVector.x, -kR2);
  const CVector2d middle = cw.PointAtFraction(0.5);
  EXPECT_NEAR(middle.x, -kR2, 1e-15);
  EXPECT_NEAR(middle.y, -kR2, 1e-15);
}

TEST(Arc2d, CircleFormAndChordRangeBeforeUpdate) {
  CArc2d circle({1, 2}, 3, true);
  EXPECT_EQ(circle.radius, 3.0);
  EXPECT_EQ(circle.chordRange, CInterval(kEmptyRangeLo, kEmptyRangeHi));
  EXPECT_EQ(circle.chordRange.lo, 99999.9921875);
  EXPECT_EQ(circle.chordRange.hi, -8.888880207560043e+28);
  circle.start = {4, 2};
  circle.end = {1, -1};
  circle.Update();
  EXPECT_DOUBLE_EQ(circle.Sweep(), M_PI / 2);
}

TEST(Arc2d, FractionOfTakesTheNearerWayRound) {
  const CArc2d arc = QuarterArc(false);
  struct Case {
    CVector2d q;
    double fraction;
  };
  const Case cases[] = {{{0, -1}, -1}, {{-1, 0}, 2}, {{1, 0}, 0}, {{0, 5}, 1}, {{1, 1}, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(arc.FractionOf(c.q), c.fraction) << c.q.x << ", " << c.q.y;
}

TEST(Arc2d, ZeroSweepArc) {
  const CArc2d arc({1, 0}, {0, 0}, {1, 0}, false);
  EXPECT_EQ(arc.Sweep(), 0.0);
  EXPECT_EQ(arc.Length(), 0.0);
  EXPECT_EQ(arc.FractionOf({3, 0}), 0.5);
  EXPECT_EQ(arc.FractionOf({0, 1}), 2.0);
  EXPECT_EQ(arc.FractionOf({0, -1}), -1.0);
  EXPECT_EQ(arc.midVector, CVector2d(0, 0));
}

TEST(Arc2d, ClosestOutsideTheArcIsAnEnd) {
  const CArc2d arc = QuarterArc(false);
  const CClosestParam onStart = arc.Closest({2, 0});
  EXPECT_EQ(onStart.t, 0.0);
  EXPECT_EQ(onStart.distanceSquared, 1.0);
  const CClosestParam tie = arc.Closest({-1, -1});
  EXPECT_EQ(tie.t, 1.0);
  EXPECT_EQ(tie.distanceSquared, 5.0);
  const CClosestParam inside = arc.Closest({0.5, 0.5});
  EXPECT_DOUBLE_EQ(inside.t, 0.5);
  EXPECT_NEAR(inside.distanceSquared, (1 - kR2) * (1 - kR2), 1e-15);
}

TEST(Arc2d, ChordParameters) {
  const CArc2d arc = QuarterArc(false);
  EXPECT_DOUBLE_EQ(arc.ChordParameterOf({kR2, kR2}), 0.0);
  // Behind the middle: pushed out to the end of the range on its side, or beyond when already there.
  EXPECT_EQ(arc.ChordParameterOf({-0.5, -0.2}), 1.0);
  EXPECT_EQ(arc.ChordParameterOf({-0.2, -0.5}), -1.0);
  EXPECT_DOUBLE_EQ(arc.ChordParameterOf({-3, 0.1}), 3.1 * kR2);
  EXPECT_EQ(arc.ChordParameterOf({-kR2, -kR2}), -1.0);
  const CVector2d p0 = arc.PointAtChordFraction(0), p1 = arc.PointAtChordFraction(1);
  EXPECT_NEAR(p0.x, 1, 1e-15);
  EXPECT_NEAR(p0.y, 0, 1e-15);
  EXPECT_NEAR(p1.x, 0, 1e-15);
  EXPECT_NEAR(p1.y, 1, 1e-15);
  EXPECT_DOUBLE_EQ(arc.ChordFractionAtFraction(0.5), 0.5);
  EXPECT_EQ(CArc2d({1, 0}, {0, 0}, {1, 0}, false).ChordFractionAtFraction(0.3), 0.0);
}

TEST(Arc2d, FromThreePoints) {
  const CArc2d quarter = CArc2d::FromThreePoints({1, 0}, {0.7071, 0.7071}, {0, 1}, 0.1);
  ASSERT_TRUE(quarter.IsValid());
  EXPECT_FALSE(quarter.clockwise);
  EXPECT_NEAR(quarter.centre.x, 0, 1e-4);
  EXPECT_NEAR(quarter.centre.y, 0, 1e-4);
  EXPECT_NEAR(quarter.radius, 1, 1e-4);
  EXPECT_NEAR(quarter.Sweep(), M_PI / 2, 1e-4);
  EXPECT_TRUE(CArc2d::FromThreePoints({0, 1}, {0.7071, 0.7071}, {1, 0}, 0.1).clockwise);
  struct Case {
    CVector2d a, b, c;
    double minDistance;
  };
  const Case failures[] = {
      {{0, 0}, {1, 0}, {2, 0}, 0.1},       // collinear
      {{1, 0}, {0, 1}, {-1, 0}, 0.1},      // half circle: 180 degrees
      {{1, 0}, {1, 0}, {0, 1}, 0.1},       // coincident points
      {{1, 0}, {0.7071, 0.7071}, {0, 1}, 0.9},  // points closer than minDistance
      {{1, 0}, {0.9999, 0.01}, {0.9998, 0.02}, 0.001},  // sweep below one degree
  };
  for (const auto& f : failures) {
    const CArc2d arc = CArc2d::FromThreePoints(f.a, f.b, f.c, f.minDistance);
    EXPECT_EQ(arc.radius, -1.0);
    EXPECT_EQ(arc.start, f.a);
    EXPECT_EQ(arc.end, f.c);
  }
}

TEST(Arc2d, BoundsAddOnlyTheExtremesPassed) {
  const double a0 = 100 * M_PI / 180, a1 = 80 * M_PI / 180;
  const CArc2d arc({std::cos(a0), std::sin(a0)}, {0, 0}, {std::cos(a1), std::sin(a1)}, false);
  const CRect2d r = arc.Bounds();
  EXPECT_DOUBLE_EQ(r.xmin, -1);
  EXPECT_DOUBLE_EQ(r.xmax, 1);
  EXPECT_DOUBLE_EQ(r.ymin, -1);
  EXPECT_EQ(r.ymax, std::max(std::sin(a0), std::sin(a1)));
  EXPECT_EQ(QuarterArc(false).Bounds(), (CRect2d{0, 1, 0, 1}));
  EXPECT_EQ(QuarterArc(true).Bounds(), (CRect2d{-1, 1, -1, 1}));
}

TEST(Arc2d, SegmentCounts) {
  struct Case {
    double radius, sweep, tolerance;
    int count;
  };
  const Case cases[] = {
      {1, M_PI, 1, 3},            // tolerance reaches the radius: quarter turns
      {1, M_PI, 2, 3},
      {10, M_PI, 0.01, 36},
      {10, 0, 0.01, 1},           // zero sweep
      {10, M_PI, 0, kMaxArcSegments},     // no chord count meets a zero tolerance
      {10, M_PI, -1, kMaxArcSegments},
      {10, M_PI, NAN, kMaxArcSegments},
      {10, 0, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ArcSegmentCount(c.radius, c.sweep, c.tolerance), c.count) << c.tolerance;
  EXPECT_EQ(static_cast<int>(M_PI / (2 * std::acos(0.999))) + 1, 36);
}

TEST(Arc2d, ChordCountKeepsTheChordErrorWithinTolerance) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 2000; ++trial) {
    const double radius = 0.01 + 50 * unit(random);
    const double sweep = 2 * M_PI * unit(random);
    const double tolerance = radius * std::pow(10.0, -6 * unit(random));
    const CArc2d arc({radius, 0}, {0, 0}, {radius * std::cos(sweep), radius * std::sin(sweep)}, false);
    const int n = arc.SegmentCount(tolerance);
    ASSERT_GE(n, 1);
    // Sagitta of one chord, measured on the arc itself.
    const CVector2d a = arc.PointAtFraction(0), b = arc.PointAtFraction(1.0 / n);
    const CVector2d mid = (a + b) / 2.0;
    const double error = radius - std::sqrt(mid.Dot(mid));
    EXPECT_LE(error, tolerance * (1 + 1e-9) + 1e-12) << radius << " " << sweep << " " << tolerance;
    // And the count is not wasteful: one chord fewer would break the tolerance (when more than one is needed).
    if (n > 1 && radius > tolerance) {
      EXPECT_GT(radius * (1 - std::cos(sweep / (2 * (n - 1)))), tolerance * (1 - 1e-9));
    }
  }
}

CArc2d RandomArc(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const CVector2d centre(10 * unit(random) - 5, 10 * unit(random) - 5);
  const double radius = 0.1 + 5 * unit(random);
  const double a0 = 2 * M_PI * unit(random), a1 = 2 * M_PI * unit(random);
  return CArc2d(centre + CVector2d(std::cos(a0), std::sin(a0)) * radius, centre,
                centre + CVector2d(std::cos(a1), std::sin(a1)) * radius, unit(random) < 0.5);
}

TEST(Arc2d, ClosestMatchesDenseSampling) {
  std::mt19937 random(314159);
  std::uniform_real_distribution<double> coordinate(-12, 12);
  for (int trial = 0; trial < 400; ++trial) {
    const CArc2d arc = RandomArc(random);
    const CVector2d q(coordinate(random), coordinate(random));
    double best = 1e300;
    for (int i = 0; i <= 20000; ++i) {
      const CVector2d e = q - arc.PointAtFraction(i / 20000.0);
      best = std::min(best, e.Dot(e));
    }
    const CClosestParam c = arc.Closest(q);
    ASSERT_GE(c.t, 0.0);
    ASSERT_LE(c.t, 1.0);
    EXPECT_NEAR(c.distanceSquared, best, 1e-5 * (1 + best)) << trial;
    const CVector2d e = q - arc.PointAtFraction(c.t);
    EXPECT_NEAR(e.Dot(e), c.distanceSquared, 1e-9 * (1 + best)) << trial;
  }
}

TEST(Arc2d, PointAtFractionFollowsTheDirection) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const CArc2d arc = RandomArc(random);
    const CVector2d end = arc.PointAtFraction(1);
    EXPECT_NEAR(end.x, arc.end.x, 1e-9);
    EXPECT_NEAR(end.y, arc.end.y, 1e-9);
    const CVector2d middle = arc.PointAtFraction(0.5);
    EXPECT_NEAR(middle.x, arc.centre.x + arc.midVector.x, 1e-9);
    EXPECT_NEAR(middle.y, arc.centre.y + arc.midVector.y, 1e-9);
    EXPECT_NEAR(arc.FractionOf(arc.PointAtFraction(0.3)), 0.3, 1e-9);
  }
}

}  // namespace

namespace {

TEST(Arc2d, BoundsAndBoxesHoldTheArcAndReachItsExtremes) {
  std::mt19937 random(55);
  for (int trial = 0; trial < 300; ++trial) {
    const CArc2d arc = RandomArc(random);
    const CRect2d r = arc.Bounds();
    CBox3f box;
    box.AddArc(arc.clockwise, CVector3f(float(arc.start.x), float(arc.start.y), 1), ToVector3f(MakeVector3d(arc.centre, 1)),
               CVector3f(float(arc.end.x), float(arc.end.y), 1), false);
    CRect2d sampled{1e300, -1e300, 1e300, -1e300};
    for (int i = 0; i <= 4000; ++i) {
      const CVector2d p = arc.PointAtFraction(i / 4000.0);
      EXPECT_GE(p.x, r.xmin - 1e-9);
      EXPECT_LE(p.x, r.xmax + 1e-9);
      EXPECT_GE(p.y, r.ymin - 1e-9);
      EXPECT_LE(p.y, r.ymax + 1e-9);
      EXPECT_LT(box.SquaredDistance(CVector3f(float(p.x), float(p.y), 1)), 1e-9) << trial;
      sampled = {std::min(sampled.xmin, p.x), std::max(sampled.xmax, p.x), std::min(sampled.ymin, p.y),
                 std::max(sampled.ymax, p.y)};
    }
    // Tight: every side of the rectangle is reached by the arc.
    EXPECT_NEAR(sampled.xmin, r.xmin, 1e-5) << trial;
    EXPECT_NEAR(sampled.xmax, r.xmax, 1e-5) << trial;
    EXPECT_NEAR(sampled.ymin, r.ymin, 1e-5) << trial;
    EXPECT_NEAR(sampled.ymax, r.ymax, 1e-5) << trial;
  }
}

TEST(Arc2d, ChordParametersFollowTheArcUpToAHalfTurn) {
  std::mt19937 random(56);
  int checked = 0;
  for (int trial = 0; trial < 400 && checked < 150; ++trial) {
    const CArc2d arc = RandomArc(random);
    if (arc.Sweep() > M_PI) {
      EXPECT_EQ(arc.chordRange, CInterval(-1, 1));
      continue;
    }
    ++checked;
    EXPECT_NEAR(arc.chordRange.hi, std::sin(arc.Sweep() / 2), 1e-9);
    EXPECT_NEAR(arc.chordRange.lo, -std::sin(arc.Sweep() / 2), 1e-9);
    double previous = -2;
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      const double chordFraction = arc.ChordFractionAtFraction(t);
      EXPECT_GT(chordFraction, previous);
      previous = chordFraction;
      const CVector2d a = arc.PointAtFraction(t), b = arc.PointAtChordFraction(chordFraction);
      EXPECT_NEAR(a.x, b.x, 1e-6 * arc.radius) << trial << " " << t;
      EXPECT_NEAR(a.y, b.y, 1e-6 * arc.radius) << trial << " " << t;
    }
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
