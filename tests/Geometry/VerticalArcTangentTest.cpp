#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/Curves/VerticalArcTangent.h"

namespace {

void ExpectNear(const CVector3d& a, const CVector3d& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

const double kS3 = std::sqrt(3.0) / 2;

TEST(VerticalArcTangent, TangentFromOutside) {
  struct Case {
    CVector3d A, B;
    int upper;
    CVector3d P, T;
    double fraction;
  };
  const Case cases[] = {
      // Quarter arc rising from +x to the top; P two radii out on +x: the tangent point at 60 degrees.
      {{1, 0, 0}, {0, 0, 1}, 1, {2, 0, 0}, {0.5, 0, kS3}, 2.0 / 3.0},
      {{1, 0, 0}, {0, 0, 1}, 1, {2, 5, 0}, {0.5, 0, kS3}, 2.0 / 3.0},  // off the plane: projected
      // The lower quarter from +x down to the bottom: the tangent point below.
      {{1, 0, 0}, {0, 0, -1}, 0, {2, 0, 0}, {0.5, 0, -kS3}, 2.0 / 3.0},
      // P on the circle: both tangent points are P itself.
      {{1, 0, 0}, {0, 0, 1}, 1, {0, 0, 1}, {0, 0, 1}, 1.0},
  };
  for (const auto& c : cases) {
    CVector3d T;
    EXPECT_NEAR(VerticalArcTangentFraction(T, {0, 0, 0}, c.A, c.B, c.upper, c.P), c.fraction, 1e-12);
    ExpectNear(T, c.T);
  }
}

TEST(VerticalArcTangent, InsideTheCircle) {
  CVector3d T;
  const CVector3d P(0.1, 0.2, 0.3);
  EXPECT_EQ(VerticalArcTangentFraction(T, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, P), -1.0);
  EXPECT_EQ(T, P);
}

TEST(VerticalArcTangent, EndsAboveEachOther) {
  // A and B share x and y: the plane comes from e x f, here the XZ plane.
  CVector3d T;
  const double fraction = VerticalArcTangentFraction(T, {0, 0, 0}, {0.6, 0, -0.8}, {0.6, 0, 0.8}, 1, {3, 0, 0});
  EXPECT_NEAR(T.x * T.x + T.z * T.z, 1.0, 1e-12);
  EXPECT_NEAR(T.y, 0.0, 1e-15);
  EXPECT_NEAR(T.x, 1.0 / 3.0, 1e-12);  // tangent from (3, 0): cos = 1/3
  EXPECT_GT(T.z, 0.0);
  // T lies beyond B, so its fraction exceeds 1.
  const double half = std::atan2(0.8, 0.6);
  EXPECT_NEAR(fraction, (std::acos(1.0 / 3.0) + half) / (2 * half), 1e-12);
}

TEST(VerticalArcTangent, HalfCircleSplitsAtTheTop) {
  // Upper half circle from +x over the top to -x; P far out on the far side, level with the top.
  CVector3d T;
  const double fraction = VerticalArcTangentFraction(T, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 1, {-2, 0, 0});
  ExpectNear(T, {-0.5, 0, kS3});
  EXPECT_NEAR(fraction, 2.0 / 3.0, 1e-12);  // 120 of 180 degrees
  const double first = VerticalArcTangentFraction(T, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 1, {2, 0, 0});
  ExpectNear(T, {0.5, 0, kS3});
  EXPECT_NEAR(first, 1.0 / 3.0, 1e-12);
}

}  // namespace
