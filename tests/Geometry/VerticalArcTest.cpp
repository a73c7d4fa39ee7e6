#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/Box3f.h"
#include "Geometry/VerticalArc.h"

namespace {

TEST(VerticalArc, UpperAndLowerHalves) {
  const CVector3d start(1, 0, 0);
  const CVerticalArc upper(start, {0, 0, 0}, {-1, 0, 0}, true);
  EXPECT_EQ(upper.radius, 1.0);
  EXPECT_EQ(upper.planeNormal, CVector3d(0, -1, 0));
  EXPECT_EQ(upper.startAngle, 0.0);
  EXPECT_DOUBLE_EQ(upper.endAngle, M_PI);
  const CVector3d top = upper.PointAtAngle(M_PI / 2);
  EXPECT_NEAR(top.x, 0, 1e-15);
  EXPECT_EQ(top.z, 1.0);
  const CVerticalArc lower(start, {0, 0, 0}, {-1, 0, 0}, false);
  EXPECT_DOUBLE_EQ(lower.startAngle, M_PI);
  EXPECT_DOUBLE_EQ(lower.endAngle, 2 * M_PI);  // raw 0, moved into the lower half
  EXPECT_EQ(lower.PointAtAngle(1.5 * M_PI).z, -1.0);
}

TEST(VerticalArc, PointAtTheEndAnglesIsTheStoredPoint) {
  const CVector3d start(0.1, 0.2, 0.3);
  const CVector3d centre(0.7, -0.4, 0.3);
  const CVector3d end(1.3, -1.0, 0.3);
  const CVerticalArc arc(start, centre, end, true);
  const CVector3d& atStart = arc.PointAtAngle(arc.startAngle);
  EXPECT_EQ(atStart, start);
  EXPECT_EQ(arc.PointAtAngle(arc.endAngle), end);
  EXPECT_EQ(&arc.start, &start);  // kept by reference
}

TEST(VerticalArc, VerticalChordUsesTheRadials) {
  // Start straight above the end: the plane comes from the radials.
  const CVector3d start(1, 0, 1);
  const CVerticalArc arc(start, {0, 0, 0}, {1, 0, -1}, true);
  EXPECT_EQ(arc.planeNormal, CVector3d(0, 1, 0));  // (1, 0, 1) x (1, 0, -1), made unit
}

TEST(VerticalArc, NormaliseAngles) {
  struct Case {
    bool upper;
    double angle, normalised;
  };
  const Case cases[] = {{true, 5, 0},   {true, 4, M_PI},  {true, 2, 2},        {true, M_PI, M_PI},
                        {false, 1, 2 * M_PI}, {false, 2, M_PI}, {false, 4, 4}, {false, M_PI, M_PI}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseVerticalArcAngle(c.upper, c.angle), c.normalised) << c.angle;
  EXPECT_EQ(PolarAngle2d({1, -1e-300}), 0.0);
  EXPECT_DOUBLE_EQ(PolarAngle2d({0, -1}), 1.5 * M_PI);
}

TEST(VerticalArc, Fractions) {
  const CVector3d start(1, 0, 0), centre(0, 0, 0), end(0, 0, 1);
  struct Case {
    CVector3d q;
    bool clamp;
    double fraction;
  };
  const Case cases[] = {
      {{1, 0, 0}, false, 0},
      {{0, 0, 1}, false, 1},
      {{std::sqrt(0.5), 5, std::sqrt(0.5)}, false, 0.5},  // off the plane: projected
      {{-1, 0, 0}, false, 2},
      {{-1, 0, 0}, true, 1},
      {{0, 0, -1}, false, -1},
      {{0, 0, -1}, true, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(VerticalArcFraction(start, centre, end, true, c.q, c.clamp), c.fraction, 1e-15);
}

TEST(VerticalArc, BoxAddsTheTopOrBottomWhenPassed) {
  CBox3f upper;
  upper.AddVerticalArc(true, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, false);
  EXPECT_EQ(upper.count, 3);
  EXPECT_EQ(upper.zmax, 1.0f);
  EXPECT_EQ(upper.zmin, 0.0f);
  CBox3f lower;
  lower.AddVerticalArc(false, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, true);
  EXPECT_EQ(lower.count, 2);
  EXPECT_EQ(lower.zmin, -1.0f);
  CBox3f quarter;
  quarter.AddVerticalArc(true, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false);
  EXPECT_EQ(quarter.count, 2);
}

}  // namespace
