/*
 * Pins down which way and in which order CQuaternion turns things, by comparing its results with
 * vectors and axes worked out by hand. Rotate and InverseRotate appear side by side because the
 * axis-angle and two-vector constructors describe the turn InverseRotate makes, while the
 * rotation-angle constructor describes the one Rotate makes. Seeded random rotations cover the
 * product rules; fixed inputs cover the degenerate cases, such as opposite or zero vectors and an
 * empty box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Quaternion.h"

namespace {

// The tolerance is absolute: the default 1e-15 suits single turns of unit vectors, while longer
// vectors and chained rotations need a wider one.
void ExpectNear(const CVector3d& actual, const CVector3d& expected, double tolerance = 1e-15) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Four independent normal values divided by their length give a unit quaternion with no preferred
// direction, which four uniform values would not.
CQuaternion RandomRotation(std::mt19937& random) {
  std::normal_distribution<double> normal;
  const double x = normal(random), y = normal(random), z = normal(random), w = normal(random);
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / n, y / n, z / n, w / n};
}

TEST(Quaternion, HalfTurnAboutAPositiveAxisHasAnExactZeroW) {
  const CQuaternion positive(CVector3d(1, 0, 0), M_PI);
  EXPECT_EQ(positive.x, 1.0);
  EXPECT_EQ(positive.w, 0.0);
  const CQuaternion negative(CVector3d(-1, 0, 0), M_PI);
  EXPECT_EQ(negative.x, -1.0);
  // M_PI is rounded, so this cosine is about 6e-17 rather than 0. The negative axis keeps that
  // residue, while the positive one above gets an exact 0.
  EXPECT_EQ(negative.w, std::cos(M_PI / 2));
  EXPECT_NE(negative.w, 0.0);
  // A positive unit axis with a smaller angle is an ordinary rotation.
  EXPECT_DOUBLE_EQ(CQuaternion(CVector3d(0, 1, 0), M_PI / 2).w, std::sqrt(0.5));
}

TEST(Quaternion, RotationAnglesTurnAboutTheFixedAxesInOrder) {
  ExpectNear(CQuaternion(CRotationAngles(0, 0, M_PI / 2)).Rotate(CVector3d(1, 0, 0)), {0, 1, 0});
  ExpectNear(CQuaternion(CRotationAngles(M_PI / 2, 0, 0)).Rotate(CVector3d(0, 1, 0)), {0, 0, 1});
  // The order shows here: X takes (0, 1, 0) to (0, 0, 1) and Y takes that to (1, 0, 0). With Y
  // first, the vector would end at (0, 0, 1).
  ExpectNear(CQuaternion(CRotationAngles(M_PI / 2, M_PI / 2, 0)).Rotate(CVector3d(0, 1, 0)), {1, 0, 0});
  // Reversed: c about Z first, then b about Y, then a about X.
  ExpectNear(CQuaternion::FromReversedAngles(CRotationAngles(M_PI / 2, 0, M_PI / 2)).Rotate(CVector3d(1, 0, 0)),
             {0, 0, 1});
  ExpectNear(CQuaternion(CRotationAngles(M_PI / 2, 0, M_PI / 2)).Rotate(CVector3d(1, 0, 0)), {0, 1, 0});
  // InverseRotate undoes Rotate; the axis-angle constructor turns InverseRotate by +angle.
  const CQuaternion q(CVector3d(0, 0, 1), M_PI / 2);
  ExpectNear(q.InverseRotate(CVector3d(1, 0, 0)), {0, 1, 0});
  ExpectNear(q.Rotate(CVector3d(1, 0, 0)), {0, -1, 0});
}

TEST(Quaternion, ProductRotatesByTheRightFactorFirst) {
  std::mt19937 random(5);
  for (int i = 0; i < 100; ++i) {
    const CQuaternion p = RandomRotation(random), q = RandomRotation(random);
    const CVector3d v(0.3, -1.2, 2.5);
    ExpectNear((p * q).Rotate(v), p.Rotate(q.Rotate(v)), 1e-13);
    ExpectNear(q.Conjugate().Rotate(q.Rotate(v)), v, 1e-13);
    ExpectNear(q.InverseRotate(q.Rotate(v)), v, 1e-13);
    ExpectNear(q.AxisX(), q.Rotate(CVector3d(1, 0, 0)), 1e-15);
    ExpectNear(q.InverseAxisZ(), q.InverseRotate(CVector3d(0, 0, 1)), 1e-15);
  }
}

TEST(Quaternion, IdentityDistanceAndAxisAngle) {
  EXPECT_TRUE(CQuaternion().IsIdentity());
  EXPECT_TRUE(CQuaternion(1e-9, 0, 0, 1).IsIdentity());
  // Negating all four components keeps the rotation, yet IsIdentity rejects w = -1. Distance and
  // IsNearlyEqual below do treat q and -q as equal.
  EXPECT_FALSE(CQuaternion(0, 0, 0, -1).IsIdentity());
  const CQuaternion q(CVector3d(0, 0.6, 0.8), 1.0);
  const CQuaternion minus(-q.x, -q.y, -q.z, -q.w);
  EXPECT_EQ(q.Distance(minus), 0.0);
  EXPECT_TRUE(q.IsNearlyEqual(minus));
  EXPECT_FALSE(q.IsNearlyEqual(CQuaternion(CVector3d(0, 0.6, 0.8), 1.001)));
  // The identity has no axis of its own, so callers get Z with angle 0.
  const CAxisAngle identity = CQuaternion().ToAxisAngle();
  EXPECT_EQ(identity.axis, CVector3d(0, 0, 1));
  EXPECT_EQ(identity.angle, 0.0);
  const CAxisAngle back = q.ToAxisAngle();
  EXPECT_NEAR(back.angle, 1.0, 1e-15);
  ExpectNear(back.axis, {0, 0.6, 0.8});
  // A w rounded just above 1 still gives an angle.
  EXPECT_EQ(CQuaternion(0, 0, 0, std::nextafter(1.0, 2.0)).ToAxisAngle().angle, 0.0);
}

TEST(Quaternion, FromTwoVectors) {
  struct Case {
    CVector3d a, b;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{0.6, 0, 0.8}, {-0.6, 0, -0.8}}, {{1, 0, 0}, {1, 0, 0}},
      {{0, 0.6, 0.8}, {0.8, 0, -0.6}},
  };
  for (const auto& c : cases) {
    const CQuaternion q(c.a, c.b);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-15);
    ExpectNear(q.InverseRotate(c.a), c.b, 1e-15);
  }
  // Opposite vectors have a zero cross product and infinitely many perpendicular axes to flip
  // about, so these checks fix which one is chosen.
  const CAxisAngle flip = CQuaternion(CVector3d(0, 0, 1), CVector3d(0, 0, -1)).ToAxisAngle();
  ExpectNear(flip.axis, {-1, 0, 0});
  EXPECT_DOUBLE_EQ(flip.angle, M_PI);
  const CQuaternion opposite(CVector3d(0.6, 0, 0.8), CVector3d(-0.6, 0, -0.8));
  EXPECT_EQ(opposite.x, 0.0);
  EXPECT_EQ(opposite.y, -1.0);
  EXPECT_TRUE(CQuaternion(CVector3d(0, 0, 0), CVector3d(0, 0, 0)).IsIdentity());
}

TEST(Quaternion, StandardViews) {
  // Where each view sends the Z axis (the direction the viewer looks along) under Rotate.
  struct Case {
    int view;
    CVector3d z;
  };
  // Views 12 and -1 are outside the 0 to 9 range checked below and leave Z in place, as view 4
  // does.
  const Case cases[] = {{2, {0, -1, 0}}, {4, {0, 0, 1}}, {5, {0, 0, -1}}, {12, {0, 0, 1}}, {-1, {0, 0, 1}}};
  for (const auto& c : cases) ExpectNear(CQuaternion::StandardView(c.view).Rotate(CVector3d(0, 0, 1)), c.z);
  EXPECT_TRUE(CQuaternion::StandardView(4).IsIdentity());
  for (int view = 0; view < 10; ++view) {
    const CQuaternion q = CQuaternion::StandardView(view);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-15) << view;
  }
  // View 6: first tilted by -60 degrees about X, then turned 45 degrees about Z.
  const CQuaternion expected = CQuaternion(CVector3d(0, 0, 1), M_PI / 4) * CQuaternion(CVector3d(-1, 0, 0), M_PI / 3);
  EXPECT_LT(CQuaternion::StandardView(6).Distance(expected), 1e-15);
}

TEST(Quaternion, RotateBox) {
  const CBox3f empty;
  EXPECT_EQ(CQuaternion(CVector3d(0, 0, 1), 1).RotateBox(empty), empty);
  const CBox3f box(CVector3f(0, 0, 0), CVector3f(2, 1, 1));
  const CBox3f turned = CQuaternion(CRotationAngles(0, 0, M_PI / 2)).RotateBox(box);
  EXPECT_EQ(turned.count, 8);
  // The quarter turn sends (x, y) to (-y, x), so y from 0 to 1 becomes x from -1 to 0, and x from
  // 0 to 2 becomes y.
  EXPECT_NEAR(turned.xmin, -1, 1e-7);
  EXPECT_NEAR(turned.xmax, 0, 1e-7);
  EXPECT_NEAR(turned.ymin, 0, 1e-7);
  EXPECT_NEAR(turned.ymax, 2, 1e-7);
  EXPECT_EQ(turned.zmax, 1.0f);
  const CVector3f f = CQuaternion(CRotationAngles(0, 0, M_PI / 2)).Rotate(CVector3f(1, 0, 0));
  EXPECT_NEAR(f.y, 1.0f, 1e-7);
}

}  // namespace
