/*
 * Pins down the arithmetic of the float and double vector types and the shared tolerances.
 * Equality is exact and division is unguarded, so callers get no hidden tolerance and no check for
 * zero. Float vectors compute in double and round once when a float result is stored. The diamond
 * angle is a substitute for the polar angle that keeps its order but runs from 0 up to, not
 * including, 4.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Geometry/Coordinates.h"
#include "Geometry/Tolerances.h"

namespace {

struct DiamondCase {
  double x, y, angle;
};

TEST(Coordinates, DiamondAngleOfTheAxesAndDiagonals) {
  // Each quadrant spans 1; in the first the value is y / (x + y), so (1, 1) gives 0.5. In the last
  // case 4 minus a tiny amount rounds to 4 and has to wrap to 0.
  const DiamondCase cases[] = {
      {1, 0, 0},    {1, 1, 0.5},  {0, 1, 1},   {-1, 1, 1.5}, {-1, 0, 2},
      {-1, -1, 2.5}, {0, -1, 3},  {1, -1, 3.5}, {0, 0, 0},   {1, -1e-30, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CVector2d(c.x, c.y).DiamondAngle(), c.angle) << c.x << ", " << c.y;
    EXPECT_EQ(CVector2f(float(c.x), float(c.y)).DiamondAngle(), float(c.angle)) << c.x << ", " << c.y;
  }
}

TEST(Coordinates, DiamondAngleGrowsWithThePolarAngle) {
  // Starts below the range so that the first angle, exactly 0, also passes the strict comparison.
  double previous = -1.0;
  for (int i = 0; i < 3600; ++i) {
    const double a = i * (2.0 * M_PI / 3600.0);
    const double d = CVector2d(std::cos(a), std::sin(a)).DiamondAngle();
    EXPECT_GT(d, previous) << i;
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 4.0);
    previous = d;
  }
}

TEST(Coordinates, UnitVectorsKeepTheZeroVectorAndScaleTinyOnes) {
  EXPECT_EQ(UnitVector2d({0, 0}), CVector2d(0, 0));
  // A short vector is still scaled to full length; only the exact zero vector is returned as it
  // is.
  EXPECT_EQ(UnitVector2d({1e-10, 0}), CVector2d(1, 0));
  EXPECT_EQ(UnitVector3d({0, 0, 0}), CVector3d(0, 0, 0));
  EXPECT_EQ(UnitVector3d({0, 0, -3}), CVector3d(0, 0, -1));
  EXPECT_EQ(UnitVector2f({0, 0}), CVector2f(0, 0));
  EXPECT_EQ(UnitVector2f({3, 4}), CVector2f(0.6f, 0.8f));
}

TEST(Coordinates, EqualityIsExact) {
  const double next = std::nextafter(1.0, 2.0);
  EXPECT_FALSE(CVector2d(1, 2) == CVector2d(next, 2));
  EXPECT_FALSE(CVector3d(1, 2, 3) == CVector3d(1, 2, std::nextafter(3.0, 4.0)));
  EXPECT_FALSE(CVector3f(1, 2, 3) == CVector3f(1, std::nextafter(2.0f, 3.0f), 3));
  EXPECT_TRUE(CVector3d(1, 2, 3) == CVector3d(1, 2, 3));
}

TEST(Coordinates, DivisionByZeroGivesWhatTheHardwareGives) {
  // By IEEE rules 1 / 0 is infinite and 0 / 0 is NaN.
  const CVector2d q = CVector2d(1, 0) / 0.0;
  EXPECT_TRUE(std::isinf(q.x));
  EXPECT_TRUE(std::isnan(q.y));
  const CVector3f f = CVector3f(-1, 0, 2) / 0.0;
  EXPECT_TRUE(std::isinf(f.x) && f.x < 0);
  EXPECT_TRUE(std::isnan(f.y));
}

TEST(Coordinates, FloatDotIsNotRoundedToFloat) {
  const CVector2f big(1e20f, 1e20f);
  const double dot = big.Dot(big);
  EXPECT_TRUE(std::isfinite(dot));
  // 1e20f differs from 1e20 by about 2e-8 of its value, which puts the sum off by about 8e32,
  // within the slack.
  EXPECT_NEAR(dot, 2e40, 1e33);
  const CVector3f big3(1e20f, 0, 1e20f);
  EXPECT_GT(big3.Dot(big3), double(std::numeric_limits<float>::max()));
}

TEST(Coordinates, FloatArithmeticRoundsOnlyTheResult) {
  // Products are formed in double and rounded to float once.
  const CVector3f v(0.1f, 1e-8f, 16777216.0f);
  const CVector3f scaled = v * 3.0;
  EXPECT_EQ(scaled.x, static_cast<float>(double(0.1f) * 3.0));
  // This is 3 * 2^24, which a float holds exactly.
  EXPECT_EQ(scaled.z, 50331648.0f);
  const CVector2f sum = CVector2f(16777216.0f, 1.0f) + CVector2f(1.0f, 0.5f);
  EXPECT_EQ(sum.x, 16777216.0f);  // 16777217 is not a float: it rounds to even
  EXPECT_EQ(sum.y, 1.5f);
}

TEST(Coordinates, CrossProductAndPerpendiculars) {
  EXPECT_EQ(CrossProduct({1, 0, 0}, {0, 1, 0}), CVector3d(0, 0, 1));
  // Right-handed: the x component is 0 * 0 - 2 * 3 = -6.
  EXPECT_EQ(CrossProduct({0, 0, 2}, {0, 3, 0}), CVector3d(-6, 0, 0));
  EXPECT_EQ(PerpLeft(CVector2d(1, 2)), CVector2d(-2, 1));
  EXPECT_EQ(PerpRight(CVector2d(1, 2)), CVector2d(2, -1));
  EXPECT_EQ(PerpLeft(CVector2f(1, 2)), CVector2f(-2, 1));
  EXPECT_EQ(MakeVector3d({1, 2}, 3), CVector3d(1, 2, 3));
  EXPECT_EQ(ToVector3f(CVector3d(0.1, 0, 0)).x, 0.1f);
}

TEST(Coordinates, SharedTolerances) {
  EXPECT_EQ(kDoubleTolerance, 10 * std::numeric_limits<double>::epsilon());
  EXPECT_EQ(kFloatTolerance, 10 * double(std::numeric_limits<float>::epsilon()));
  EXPECT_EQ(kSquaredTolerance, kSquaredTolerance2);
  EXPECT_NEAR(kSquaredTolerance, 1e-12, 1e-27);
}

}  // namespace
