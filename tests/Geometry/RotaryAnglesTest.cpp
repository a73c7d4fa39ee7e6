/*
 * Converts rotations to rotary-axis angle triples and back, and judges most results by the
 * rotation they rebuild, because several triples can describe the same rotation. Random unit
 * quaternions probe the round trips for a range of model numbers, while fixed cases pin which
 * triple a model picks, what happens at gimbal lock and how ties are broken. Related tests
 * complete a third angle from two head angles, build a rotation from three axis directions, and
 * split a rotation into turns about two axes. The random tests use fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/RotaryAngles.h"

namespace {

// The -1 lies outside the run 0 to 7, so an unlisted model number must also give angles that
// rebuild the rotation.
constexpr int kModels[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};

// Four independent normal samples scaled to unit length favour no direction in four dimensions, so
// the rotations are spread evenly. The generator is taken by reference; a copy would hand back the
// same rotation on each call.
CQuaternion RandomRotation(std::mt19937& random) {
  std::normal_distribution<double> normal;
  const double x = normal(random), y = normal(random), z = normal(random), w = normal(random);
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / n, y / n, z / n, w / n};
}

// Only one end is closed, so a half turn has a single spelling: pi passes and -pi fails.
bool InHalfOpenTurn(double angle) { return angle > -M_PI && angle <= M_PI; }

TEST(RotaryAngles, RandomRotationsRoundTripForEveryModel) {
  std::mt19937 random(271828);
  for (int trial = 0; trial < 500; ++trial) {
    const CQuaternion q = RandomRotation(random);
    for (int model : kModels) {
      const CRotationAngles t = q.ToRotationAngles(model);
      EXPECT_LT(CQuaternion(t).Distance(q), 1e-9) << trial << " model " << model;
      const CRotationAngles r = q.ToRotationAnglesReversed(model);
      EXPECT_LT(CQuaternion::FromReversedAngles(r).Distance(q), 1e-9) << trial << " model " << model;
      for (double angle : {t.a, t.b, t.c, r.a, r.b, r.c}) EXPECT_TRUE(InHalfOpenTurn(angle)) << angle;
    }
  }
}

TEST(RotaryAngles, SmallAnglesComeBackThemselves) {
  // Each middle angle is within a quarter turn, and the other exact triple, with a and c moved by
  // pi, has a larger greatest angle. For (1.0, -1.2, 0.9) that is 1.2 against at least 2.14, so
  // model 0 must return the input.
  const CRotationAngles cases[] = {{0.1, 0.2, 0.3}, {-0.5, 0.4, -1.0}, {1.0, -1.2, 0.9}, {0, 0, 0.7}};
  for (const auto& angles : cases) {
    const CRotationAngles back = CQuaternion(angles).ToRotationAngles(0);
    EXPECT_NEAR(back.a, angles.a, 1e-12);
    EXPECT_NEAR(back.b, angles.b, 1e-12);
    EXPECT_NEAR(back.c, angles.c, 1e-12);
    const CRotationAngles reversed = CQuaternion::FromReversedAngles(angles).ToRotationAnglesReversed(0);
    EXPECT_NEAR(reversed.a, angles.a, 1e-12);
    EXPECT_NEAR(reversed.b, angles.b, 1e-12);
    EXPECT_NEAR(reversed.c, angles.c, 1e-12);
  }
}

TEST(RotaryAngles, IdentityGivesZeroForEveryModel) {
  for (int model : kModels) {
    // Compared without a tolerance, so the identity may not leave even a rounding residue in an
    // angle.
    EXPECT_EQ(CQuaternion().ToRotationAngles(model), CRotationAngles(0, 0, 0)) << model;
    EXPECT_EQ(CQuaternion().ToRotationAnglesReversed(model), CRotationAngles(0, 0, 0)) << model;
  }
}

TEST(RotaryAngles, GimbalLockAnswers) {
  // With b at a quarter turn the first and third axes line up, so only a combination of a and c is
  // fixed and one of them can be set to zero.
  for (double b : {M_PI / 2, -M_PI / 2}) {
    for (double other : {0.0, 0.4, -1.3}) {
      const CQuaternion q(CRotationAngles(other, b, 0.25));
      const CRotationAngles model4 = q.ToRotationAngles(4);
      // Model 4 puts the zero in a, which leaves c to carry the whole remaining turn.
      EXPECT_EQ(model4.a, 0.0);
      EXPECT_NEAR(std::fabs(model4.b), M_PI / 2, 1e-12);
      EXPECT_LT(CQuaternion(model4).Distance(q), 1e-9);
      for (int model : {0, 1, 2, 3, 5, 7}) {
        const CRotationAngles t = q.ToRotationAngles(model);
        EXPECT_EQ(t.c, 0.0) << model;
        EXPECT_NEAR(std::fabs(t.b), M_PI / 2, 1e-12) << model;
      }
      // In the reversed order model 6 rebuilds the rotation.
      const CQuaternion r = CQuaternion::FromReversedAngles(CRotationAngles(0.25, b, other));
      const CRotationAngles model6 = r.ToRotationAnglesReversed(6);
      EXPECT_EQ(model6.a, 0.0);
      EXPECT_LT(CQuaternion::FromReversedAngles(model6).Distance(r), 1e-9);
    }
  }
}

TEST(RotaryAngles, ModelsPreferTheirAngle) {
  // Rotations with two exact angle sets: the models pick the set that keeps their angle smallest.
  const CQuaternion q(CRotationAngles(2.5, 0.3, -2.8));
  // The second exact set moves a and c by pi and mirrors b: about (-0.642, 2.842, 0.342). It has
  // both the smaller a and the smaller c, whereas the first set has the smaller maximum, 2.8
  // against 2.842.
  const CRotationAngles byC = q.ToRotationAngles(1);
  const CRotationAngles byA = q.ToRotationAngles(4);
  const CRotationAngles byMax = q.ToRotationAngles(0);
  EXPECT_LE(std::fabs(byC.c), std::fabs(byA.c));
  EXPECT_LE(std::fabs(byA.a), std::fabs(byC.a));
  EXPECT_LE(std::max({std::fabs(byMax.a), std::fabs(byMax.b), std::fabs(byMax.c)}),
            std::max({std::fabs(byC.a), std::fabs(byC.b), std::fabs(byC.c)}));
  EXPECT_NEAR(byC.c, M_PI - 2.8, 1e-12);
}

TEST(RotaryAngles, ChooseAndCompare) {
  const std::vector<CRotationAngles> list = {{1, 0, 3}, {0.5, 2, -1}, {3, 0.1, 0}, {-3, 0.1, 0}};
  struct Case {
    int model, index;
  };
  // Model 0 sees greatest magnitudes 3, 2, 3, 3 and takes index 1. Model 1 sees |c| as 3, 1, 0, 0;
  // the last two also tie on their sum of 3.1, so the earlier index 2 wins.
  const Case cases[] = {{0, 1}, {1, 2}, {3, 2}, {2, 0}, {5, 0}, {4, 1}, {6, 1}, {9, 2}};
  for (const auto& c : cases) EXPECT_EQ(ChooseAngleCandidate(list, c.model), c.index) << c.model;
  EXPECT_EQ(ChooseAngleCandidate({}, 0), -1);
  // Exact ties in the model's value go to the least sum, then to the earliest.
  const std::vector<CRotationAngles> ties = {{1, 1, 0}, {1, 0.5, 0}, {0.5, 1, 0}};
  // All three have c = 0; the sums are 2, 1.5 and 1.5, so index 1 wins as the earlier of the two
  // smallest.
  EXPECT_EQ(ChooseAngleCandidate(ties, 1), 1);
  EXPECT_TRUE(CompareAngleTriples({0, 1, 2}, {0, 2, 0}));
  EXPECT_FALSE(CompareAngleTriples({0, 2, 0}, {0, 1, 2}));
  // Equal triples must not compare as less, since a sort needs a strict order.
  EXPECT_FALSE(CompareAngleTriples({1, 2, 3}, {1, 2, 3}));
  EXPECT_TRUE(CompareAngleTriples({1, 2, 3}, {1, 2, 4}));
}

TEST(RotaryAngles, HeadAnglesCompleteTheThirdAngle) {
  for (double a : {0.0, 0.3, -0.7}) {
    for (double b : {0.0, 0.5, -1.1}) {
      const CRotationAngles t = RotationAnglesFromHeadAngles(a, b, 0);
      // The completed rotation keeps the head's tilt and turns the tool axis's horizontal part onto +Y.
      const CQuaternion head = CQuaternion(CVector3d(1, 0, 0), a) * CQuaternion(CVector3d(0, 1, 0), b);
      const CVector3d expected = head.InverseAxisZ(), actual = CQuaternion(t).InverseAxisZ();
      EXPECT_NEAR(actual.x, 0.0, 1e-12);
      // A turn about Z changes neither the height nor the horizontal length. For a = 0 and b = 0.5
      // the length is sin 0.5, about 0.479, and all of it must end up in y.
      EXPECT_NEAR(actual.y, std::hypot(expected.x, expected.y), 1e-12);
      EXPECT_NEAR(actual.z, expected.z, 1e-12);
    }
  }
  EXPECT_EQ(RotationAnglesFromHeadAngles(0, 0, 0), CRotationAngles(0, 0, 0));
}

TEST(RotaryAngles, FromFrameRepairsAndRebuilds) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 200; ++trial) {
    const CQuaternion q = RandomRotation(random);
    const CVector3d x = q.InverseAxisX(), y = q.InverseAxisY(), z = q.InverseAxisZ();
    EXPECT_LT(CQuaternion::FromFrame(x, y, z).Distance(q), 1e-9) << trial;
    // A slightly skewed frame keeps its z direction.
    const CQuaternion repaired = CQuaternion::FromFrame(x, y + z * 0.01, z);
    const CVector3d rz = repaired.InverseAxisZ();
    // Tilting z by 0.01 would lower this product by about 0.00005, far beyond the tolerance, so
    // the repair has to move the other axes.
    EXPECT_NEAR(rz.Dot(z), 1.0, 1e-12);
  }
  EXPECT_LT(CQuaternion::FromFrame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}).Distance(CQuaternion()), 1e-15);
}

TEST(RotaryAngles, TwoAxisDecompositionRebuilds) {
  struct Axes {
    CVector3d u, v;
  };
  const Axes forms[] = {{{0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}},
                        {{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}};
  std::mt19937 random(8);
  for (const auto& form : forms) {
    for (bool bodyAxes : {false, true}) {
      for (int trial = 0; trial < 50; ++trial) {
        const CQuaternion q = RandomRotation(random);
        const CTwoAxisAngles r = TwoAxisDecomposition(bodyAxes, form.u, form.v, q);
        EXPECT_EQ(r.bodyAxes, bodyAxes);
        EXPECT_EQ(r.firstAxis, form.u);
        EXPECT_LT(CQuaternion::FromTwoAxisAngles(r).Distance(q), 1e-9) << trial;
      }
      // A turn about the first axis alone: the gimbal case puts it all in the first angle.
      const CQuaternion about(form.u, -0.8);
      const CTwoAxisAngles r = TwoAxisDecomposition(bodyAxes, form.u, form.v, about);
      EXPECT_EQ(r.angle2, 0.0);
      EXPECT_EQ(r.angle3, 0.0);
      EXPECT_NEAR(r.angle1, 0.8, 1e-9);
    }
  }
}

TEST(RotaryAngles, TwoAxisAnglesTurnInOrder) {
  // C-B-C about fixed axes: 90 degrees about Z, then 90 about Y, then nothing.
  CTwoAxisAngles r;
  // angle3 and bodyAxes are left at their defaults, and the first expectation depends on these
  // being zero and false.
  r.firstAxis = {0, 0, 1};
  r.secondAxis = {0, 1, 0};
  r.angle1 = M_PI / 2;
  r.angle2 = M_PI / 2;
  const CVector3d p = CQuaternion::FromTwoAxisAngles(r).Rotate(CVector3d(1, 0, 0));
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);
  EXPECT_NEAR(p.z, 0, 1e-15);
  r.bodyAxes = true;  // now angle3 first, then angle2, then angle1: Y first sends X to -Z
  const CVector3d q = CQuaternion::FromTwoAxisAngles(r).Rotate(CVector3d(1, 0, 0));
  EXPECT_NEAR(q.z, -1, 1e-15);
}

}  // namespace
