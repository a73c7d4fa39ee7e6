/*
 * Checks small geometry helpers against values worked out by hand, and two of them over random
 * input as well. Results are compared exactly where the arithmetic should leave no rounding, and
 * with a tolerance elsewhere. Several helpers report failure through a special value such as -1
 * while still writing their output arguments, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/AngleConstants.h"
#include "Geometry/DiamondAngles.h"
#include "Geometry/FontPoint.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Perturbation.h"
#include "Geometry/Curves/RectangleDistance.h"
#include "Geometry/TriangleGeometry.h"

namespace {

// Initialisers in other units use the turn fractions (an arc fit's largest sweep, a helix's pieces): they must
// be set before any of them runs, which only a constant guarantees whatever the compiler.
static_assert(kTwoPi > 6.28318 && kTwoPi < 6.28319 && kHalfPi * 4.0 == kTwoPi);

// Compared without tolerance: the constants must be the very doubles that acos returns.
TEST(Utilities, TheTurnFractionsAreTheValuesTheLibraryGives) {
  EXPECT_EQ(kPi, std::acos(-1.0));
  EXPECT_EQ(kHalfPi, std::acos(0.0));
  EXPECT_EQ(kTwoPi, 2.0 * std::acos(-1.0));
}

// The weighted form (1 - t) * a + t * b can be off by a rounding even when both ends are equal, so
// equal ends are required to come back unchanged, in float and double.
TEST(Utilities, InterpolationKeepsEqualEndsExact) {
  EXPECT_EQ(LerpScalar(0.3, 5.0, 5.0), 5.0);
  EXPECT_EQ(LerpScalar(0.5, 0.0, 2.0), 1.0);
  EXPECT_EQ(LerpScalar(0.3f, 0.1f, 0.1f), 0.1f);
  EXPECT_EQ(LerpScalar(0.25f, 0.0f, 4.0f), 1.0f);
  EXPECT_EQ(LerpVector2d(0.7, {0.1, 0.3}, {0.1, 0.3}), CVector2d(0.1, 0.3));
  EXPECT_EQ(LerpVector2d(0.5, {0, 0}, {2, 4}), CVector2d(1, 2));
  EXPECT_EQ(Midpoint2d({0.1, 0.3}, {0.1, 0.3}), CVector2d(0.1, 0.3));
  EXPECT_EQ(Midpoint2d({0, 1}, {2, 3}), CVector2d(1, 2));
  EXPECT_EQ(PerpRight(CVector2f(1, 2)), CVector2f(2, -1));
}

TEST(Utilities, DiamondAngleBetween) {
  struct Case {
    double a, b, c;
    bool clockwise, inside;
  };
  const Case cases[] = {
      {3.5, 0.5, 0, false, true},   // counter-clockwise through 0
      {3.5, 0.5, 0, true, false},
      {0.5, 3.5, 0, true, true},    // clockwise through 0
      {0.5, 1.5, 0.5, false, false}, {0.5, 1.5, 1.5, false, false},  // ends are outside
      {0.5, 1.5, 1, false, true},   {0.5, 1.5, 1, true, false},
      {1, 1, 2, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DiamondAngleBetween(c.a, c.b, c.c, c.clockwise), c.inside) << c.a << " " << c.b << " " << c.c;
}

// Here r has angle 0 and w angle 3, one unit clockwise. The direction (1, -1) has angle 3.5, half
// of that turn, hence 0.5. The value -1 has two meanings: there is no turn to measure against, or,
// as for (0, 1), an equally large turn the other way.
TEST(Utilities, DiamondTurns) {
  const CVector2d r(1, 0), w(0, -1);  // a clockwise quarter turn
  EXPECT_EQ(DiamondTurnRatio(r, w, w), 1.0);
  EXPECT_EQ(DiamondTurnRatio(r, r, w), -1.0);         // no turn
  EXPECT_EQ(DiamondTurnRatio(r, {0, 0}, w), -1.0);    // no vector
  EXPECT_EQ(DiamondTurnRatio(r, w, {1, -1}), 0.5);
  EXPECT_EQ(DiamondTurnRatio(r, w, {0, 1}), -1.0);    // counter-clockwise: negative turn
  EXPECT_EQ(DiamondTurnDirection(r, w, 0.5), CVector2d(0.5, -0.5));
  EXPECT_EQ(DiamondTurnDirection(r, w, 1.0), CVector2d(0, -1));
  EXPECT_EQ(DiamondTurnDirection(r, w, 0.0), CVector2d(1, 0));
  EXPECT_EQ(DiamondTurnDirection(r, {0, 1}, 1.0), CVector2d(0, 1));  // counter-clockwise wraps through 4
  // The full turn lands on w's direction scaled onto the unit diamond.
  const CVector2d onDiamond = DiamondTurnDirection(r, {-1, 0.5}, 1.0);
  // The direction (-1, 0.5) is divided by |x| + |y| = 1.5. Thirds have no exact double, hence the
  // tolerance.
  EXPECT_NEAR(onDiamond.x, -2.0 / 3.0, 1e-15);
  EXPECT_NEAR(onDiamond.y, 1.0 / 3.0, 1e-15);
}

TEST(Utilities, FontPointsRoundHalfUp) {
  EXPECT_EQ(PointFromPointFx({{0x8000, -3}, {0x7fff, -3}}), CVector2d(-2, -3));
  EXPECT_EQ(PointFromPointFx({{0xffff, 7}, {0, 0}}), CVector2d(8, 0));
}

// Results are whole multiples of 0.00005, so staying below 1 means fewer than 20000 steps.
// Negative input must still land in the same range.
TEST(Utilities, PerturbationValue) {
  EXPECT_DOUBLE_EQ(PerturbationValue(1.0), 8181 * 0.00005);
  EXPECT_DOUBLE_EQ(PerturbationValue(0.0), 16789 * 0.00005);  // wraps below zero
  EXPECT_DOUBLE_EQ(PerturbationValue(-2.5), 13941 * 0.00005);
  // Two doubles with the same float rounding perturb alike.
  EXPECT_EQ(PerturbationValue(0.1), PerturbationValue(std::nextafter(0.1, 1.0)));
  std::mt19937 random(3);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 1000; ++i) {
    const double v = PerturbationValue(any(random));
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

// Only the part of each coordinate outside its interval counts: (3, 4) is 2 and 3 beyond the
// square, giving 4 + 9 = 13. Points on the border are at distance 0.
TEST(Utilities, PointRectDistance) {
  const CInterval unit(0, 1);
  EXPECT_EQ(PointRectDistanceSquared(unit, unit, {3, 4}), 13.0);
  EXPECT_EQ(PointRectDistanceSquared(unit, unit, {0.5, 2}), 1.0);
  EXPECT_EQ(PointRectDistanceSquared(unit, unit, {1, 0.5}), 0.0);
  EXPECT_EQ(PointRectDistanceSquared(unit, unit, {-2, -1}), 5.0);
}

// Where part of the segment lies in the rectangle, t is the middle of that part. The first segment
// is inside from t = 1/3 to 2/3, giving 0.5; the third from 0.5 to 1, giving 0.75. In the last
// case the point at 0.5 is (2.5, 2.5), which is 1.5 from the corner both ways, so 2.25 + 2.25 =
// 4.5.
TEST(Utilities, SegmentRectClosestParamCases) {
  const CInterval unit(0, 1);
  struct Case {
    CVector2d s, e;
    double t, distanceSquared;
  };
  const Case cases[] = {
      {{-1, 0.5}, {2, 0.5}, 0.5, 0},     // through the square
      {{0.2, 0.2}, {0.4, 0.6}, 0.5, 0},  // wholly inside: the middle of the segment
      {{-0.5, 0.5}, {0.5, 0.5}, 0.75, 0},  // half inside: the middle of that half
      {{-1, 0}, {1, 2}, 0.5, 0},         // touches the corner (0, 1)
      {{2, 0.5}, {3, 0.5}, 0, 1},        // beyond the right side
      {{0.5, 3}, {0.5, 5}, 0, 4},        // above, vertical
      {{2, 3}, {3, 2}, 0.5, 4.5},        // the corner (1, 1) is nearest
  };
  for (const auto& c : cases) {
    const CClosestParam r = SegmentRectClosestParam(unit, unit, c.s, c.e);
    EXPECT_DOUBLE_EQ(r.t, c.t) << c.s.x << ", " << c.s.y;
    EXPECT_DOUBLE_EQ(r.distanceSquared, c.distanceSquared) << c.s.x << ", " << c.s.y;
  }
}

TEST(Utilities, SegmentRectClosestParamMatchesSampling) {
  std::mt19937 random(12);
  std::uniform_real_distribution<double> coordinate(-4, 4);
  const CInterval xRange(-1, 0.5), yRange(0.25, 2);
  for (int trial = 0; trial < 500; ++trial) {
    const CVector2d s(coordinate(random), coordinate(random)), e(coordinate(random), coordinate(random));
    double best = 1e300;
    // A segment is at most about 11.3 long, so the best sample lies within about 0.0006 of the
    // true closest point. That shifts the squared distance by well under the 1e-5 allowed below.
    for (int i = 0; i <= 10000; ++i) best = std::min(best, PointRectDistanceSquared(xRange, yRange, s + (e - s) * (i / 10000.0)));
    const CClosestParam c = SegmentRectClosestParam(xRange, yRange, s, e);
    EXPECT_NEAR(c.distanceSquared, best, 1e-5) << trial;
    ASSERT_GE(c.t, 0.0);
    ASSERT_LE(c.t, 1.0);
    // The parameter and the distance must describe the same point, so this check needs no
    // allowance for sampling and is far tighter.
    EXPECT_NEAR(PointRectDistanceSquared(xRange, yRange, s + (e - s) * c.t), c.distanceSquared, 1e-9) << trial;
  }
}

TEST(Utilities, TriangleProjections) {
  // Values that no projection below yields, so it shows whether a call wrote to them.
  double u = -7, v = -7;
  // The point is 3 above the plane, hence 9. Its foot is a quarter of the way along both sides
  // from the first corner.
  EXPECT_EQ(PointTriangleProjection3f(u, v, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, 0.5, 3}), 9.0);
  EXPECT_EQ(u, 0.25);
  EXPECT_EQ(v, 0.25);
  // Outside across the long side: v is fine, u + v > 1.
  EXPECT_EQ(PointTriangleProjection3f(u, v, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1.5, 1.5, 0}), -1.0);
  // A miss still writes the coordinates: 0.75 + 0.75 = 1.5 puts the point beyond the long side.
  EXPECT_EQ(v, 0.75);
  EXPECT_EQ(u, 0.75);
  // Degenerate triangles.
  u = v = -7;
  // Two corners coincide here, and all three are in line in the next call. Neither has a plane to
  // project on, so u keeps its marker.
  EXPECT_EQ(PointTriangleProjection3f(u, v, {0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 0}), -1.0);
  EXPECT_EQ(PointTriangleProjection3f(u, v, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}), -1.0);
  EXPECT_EQ(u, -7.0);
  EXPECT_EQ(PointTriangleProjection2d(u, v, {0, 0}, {2, 0}, {0, 2}, {0.5, 1}), 0.0);
  EXPECT_EQ(u, 0.25);
  EXPECT_EQ(v, 0.5);
  // Below the first side: v = -1 / 2, written although the result is -1.
  EXPECT_EQ(PointTriangleProjection2d(u, v, {0, 0}, {2, 0}, {0, 2}, {0.5, -1}), -1.0);
  EXPECT_EQ(v, -0.5);
}

TEST(Utilities, Circumcircle) {
  CVector3d centre, normal;
  double radius = 0;
  // The right angle is at the first corner, so the centre is the middle of the opposite side and
  // the radius half its length. The normal has length 1 and follows the order of the corners.
  ASSERT_TRUE(Circumcircle3d({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, centre, radius, normal));
  EXPECT_EQ(centre, CVector3d(1, 1, 0));
  EXPECT_DOUBLE_EQ(radius, std::sqrt(2.0));
  EXPECT_EQ(normal, CVector3d(0, 0, 1));
  EXPECT_FALSE(Circumcircle3d({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, centre, radius, normal));
  // The third corner is only 0.0001 off the line through the others. The triangle has some area,
  // yet it must be refused, so a test for exactly zero area would not be enough.
  EXPECT_FALSE(Circumcircle3d({0, 0, 0}, {1, 0, 0}, {2, 0.0001, 0}, centre, radius, normal));
  ASSERT_TRUE(Circumcircle3d({1, 0, 5}, {0, 1, 5}, {-1, 0, 5}, centre, radius, normal));
  EXPECT_NEAR(centre.x, 0, 1e-15);
  EXPECT_NEAR(centre.y, 0, 1e-15);
  EXPECT_EQ(centre.z, 5);
  EXPECT_DOUBLE_EQ(radius, 1);
}

}  // namespace
