/*
 * Checks circular arcs that stand in a vertical plane and keep to the upper or lower half of their
 * circle. Hand-worked cases fix the plane normal, the end angles, the limiting of an angle to its
 * half, the fraction of a point along the arc and the points a box takes from it. The random cases
 * draw their arcs from MakeArc, walk them in even angle steps and send the points back through
 * VerticalArcFraction or test them against the box. In both halves the angle grows from start to
 * end, so a fraction rises from 0 to 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Geometry/Box3f.h"
#include "Geometry/Curves/VerticalArc.h"

namespace {

TEST(VerticalArc, UpperAndLowerHalves) {
  const CVector3d start(1, 0, 0);
  const CVerticalArc upper(start, {0, 0, 0}, {-1, 0, 0}, true);
  EXPECT_EQ(upper.radius, 1.0);
  // The two radials are opposite here and their cross product is zero, so the normal cannot come
  // from them as it does for a vertical chord.
  EXPECT_EQ(upper.planeNormal, CVector3d(0, -1, 0));
  EXPECT_EQ(upper.startAngle, 0.0);
  EXPECT_DOUBLE_EQ(upper.endAngle, M_PI);
  const CVector3d top = upper.PointAtAngle(M_PI / 2);
  EXPECT_NEAR(top.x, 0, 1e-15);
  EXPECT_EQ(top.z, 1.0);
  const CVerticalArc lower(start, {0, 0, 0}, {-1, 0, 0}, false);
  // Angle 0 points from start to end here, the reverse of the upper arc, so +x lies at pi and the
  // angle still grows towards the end, through the bottom at 1.5 pi.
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
  // Compared exactly: a point rebuilt from centre, radius and angle could differ in the last bits,
  // and neighbouring curves would no longer meet.
  EXPECT_EQ(atStart, start);
  EXPECT_EQ(arc.PointAtAngle(arc.endAngle), end);
  // The caller's start point must therefore outlive the arc.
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
  // An angle outside the half goes to the nearer end of it. For the upper half 5 is 1.28 short of
  // 2 pi but 1.86 past pi, so it becomes 0, while 4 is 0.86 past pi and becomes pi.
  const Case cases[] = {{true, 5, 0},   {true, 4, M_PI},  {true, 2, 2},        {true, M_PI, M_PI},
                        {false, 1, 2 * M_PI}, {false, 2, M_PI}, {false, 4, 4}, {false, M_PI, M_PI}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseVerticalArcAngle(c.upper, c.angle), c.normalised) << c.angle;
  // Adding 2 pi to so small a negative angle rounds to 2 pi itself; the result has to be 0 to stay
  // below a full turn.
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
  // The arc spans 90 degrees, so -x at 180 degrees gives 2. The bottom could count as 270 or -90
  // degrees; it is taken as lying before the start, giving -1.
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
  // One point fewer than for the upper arc, whose last argument is false, yet the bottom is still
  // taken in.
  EXPECT_EQ(lower.count, 2);
  EXPECT_EQ(lower.zmin, -1.0f);
  CBox3f quarter;
  quarter.AddVerticalArc(true, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false);
  // The arc ends at the top, which is not added a second time.
  EXPECT_EQ(quarter.count, 2);
}

}  // namespace

namespace {

// Random vertical arcs in a random vertical plane, in the upper or lower half of their circle.
struct RandomVerticalArc {
  CVector3d start, centre, end;
  bool upper;
};

RandomVerticalArc MakeArc(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double heading = 2 * M_PI * unit(random), radius = 0.5 + 3 * unit(random);
  const bool upper = unit(random) < 0.5;
  // Angles within the arc's half, measured in the plane from the horizontal axis that runs end to start.
  double a0 = M_PI * (0.05 + 0.9 * unit(random)), a1 = M_PI * (0.05 + 0.9 * unit(random));
  if (a0 < a1) std::swap(a0, a1);
  // Keeps the span at 0.1 radians or more, since a fraction divides by it and a tiny span would
  // magnify rounding beyond the test's tolerance.
  if (a0 - a1 < 0.1) a0 = std::min(a1 + 0.1, M_PI);
  const CVector3d axis(std::cos(heading), std::sin(heading), 0);
  const CVector3d centre(unit(random), unit(random), unit(random));
  const double side = upper ? 1 : -1;
  auto at = [&](double a) { return centre + axis * (radius * std::cos(a)) + CVector3d(0, 0, side * radius * std::sin(a)); };
  // The smaller angle is the start, as the axis runs from end to start; for a lower arc the same
  // angles are mirrored below the centre.
  return {at(a1), centre, at(a0), upper};
}

TEST(VerticalArc, FractionsRunFromStartToEndAlongTheArc) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 300; ++trial) {
    const RandomVerticalArc r = MakeArc(random);
    const CVerticalArc arc(r.start, r.centre, r.end, r.upper);
    const CVector3d first = arc.PointAtAngle(arc.startAngle);
    EXPECT_EQ(first, r.start);
    // Below the first fraction, which may come out a rounding error under 0.
    double previous = -1;
    for (int i = 0; i <= 50; ++i) {
      const double angle = arc.startAngle + (arc.endAngle - arc.startAngle) * i / 50.0;
      const CVector3d p = arc.PointAtAngle(angle);
      // The arc stays in its half of the circle.
      if (r.upper) {
        EXPECT_GE(p.z - r.centre.z, -1e-12) << trial;
      } else {
        EXPECT_LE(p.z - r.centre.z, 1e-12) << trial;
      }
      const double f = VerticalArcFraction(r.start, r.centre, r.end, r.upper, p, false);
      EXPECT_NEAR(f, i / 50.0, 1e-9) << trial << " " << i;
      EXPECT_GT(f, previous);
      previous = f;
    }
  }
}

TEST(VerticalArc, BoxHoldsTheWholeArc) {
  std::mt19937 random(2025);
  for (int trial = 0; trial < 300; ++trial) {
    const RandomVerticalArc r = MakeArc(random);
    const CVerticalArc arc(r.start, r.centre, r.end, r.upper);
    CBox3f box;
    box.AddVerticalArc(r.upper, r.start, r.centre, r.end, false);
    for (int i = 0; i <= 200; ++i) {
      const CVector3d p = arc.PointAtAngle(arc.startAngle + (arc.endAngle - arc.startAngle) * i / 200.0);
      // The box is in single precision, so a point may stand out by up to 1e-5, squared here.
      EXPECT_LT(box.SquaredDistance(ToVector3f(p)), 1e-10) << trial << " " << i;
    }
  }
}

}  // namespace
