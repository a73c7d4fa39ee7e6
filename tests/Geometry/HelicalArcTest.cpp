/*
 * Checks helical arcs built from a start, centre, end, radius and axis: the turning sense and
 * sweep they derive, points at a fraction of the sweep, and their division into chords.
 * Hand-computed quarter and half turns fix the conventions, then seeded random helices test the
 * chord points against the exact curve. The constructor takes no turning sense, so each expected
 * direction follows from the points and the axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Curves/HelicalArc.h"
#include "Geometry/Curves/Segment.h"

namespace {

TEST(HelicalArc, QuarterTurnAboutZ) {
  const CHelicalArc arc({1, 0, 0}, {0, 0, 0}, {0, 1, 2}, 1, {0, 0, 1}, false);
  EXPECT_FALSE(arc.clockwise);
  EXPECT_EQ(arc.startHeight, 0.0);
  EXPECT_EQ(arc.endHeight, 2.0);
  EXPECT_DOUBLE_EQ(arc.Sweep(), M_PI / 2);
  const CVector3d middle = arc.PointAtFraction(0.5);
  EXPECT_NEAR(middle.x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(middle.y, std::sqrt(0.5), 1e-15);
  EXPECT_EQ(middle.z, 1.0);
  const CVector3d end = arc.PointAtFraction(1);
  EXPECT_NEAR(end.x, 0, 1e-15);
  EXPECT_NEAR(end.y, 1, 1e-15);
  EXPECT_EQ(end.z, 2);
  const CHelicalArc planar({1, 0, 0}, {0, 0, 0}, {0, 1, 2}, 1, {0, 0, 1}, true);
  EXPECT_EQ(planar.endHeight, 0.0);
  // The planar flag zeroes the end height only; the radial vector still carries the axial 2.
  EXPECT_EQ(planar.endRadial, CVector3d(0, 1, 2));
}

TEST(HelicalArc, SenseFollowsThePoints) {
  // From +Y to +X the cross product of the radials points along -Z, against the axis, hence
  // clockwise.
  const CHelicalArc cw({0, 1, 0}, {0, 0, 0}, {1, 0, 0}, 1, {0, 0, 1}, false);
  EXPECT_TRUE(cw.clockwise);
  EXPECT_DOUBLE_EQ(cw.Sweep(), M_PI / 2);
  const CVector3d middle = cw.PointAtFraction(0.5);
  EXPECT_NEAR(middle.x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(middle.y, std::sqrt(0.5), 1e-15);
  // Opposite ends: a half turn, counter-clockwise about the axis.
  const CHelicalArc half({1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 1, {0, 0, 1}, false);
  EXPECT_FALSE(half.clockwise);
  EXPECT_DOUBLE_EQ(half.Sweep(), M_PI);
  const CVector3d top = half.PointAtFraction(0.5);
  EXPECT_NEAR(top.x, 0, 1e-15);
  EXPECT_NEAR(top.y, 1, 1e-15);
  // Same points about -Z: clockwise seen from +Z is counter-clockwise about -Z.
  const CHelicalArc down({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1, {0, 0, -1}, false);
  // The sense flips with the axis, but the path in space does not: the midpoint still has positive
  // y.
  EXPECT_TRUE(down.clockwise);
  EXPECT_NEAR(down.PointAtFraction(0.5).y, std::sqrt(0.5), 1e-15);
}

TEST(HelicalArc, LineariseStaysWithinTolerance) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const CVector3d axis = UnitVector3d({unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5});
    const CVector3d u = UnitVector3d(CrossProduct(axis, {0.3, 0.7, 0.1}));
    // u, v and axis form a right-handed unit frame, so a sweep below pi runs counter-clockwise
    // about the axis.
    const CVector3d v = CrossProduct(axis, u);
    const double radius = 0.5 + 10 * unit(random), sweep = M_PI * unit(random);
    const double rise = 4 * unit(random) - 2;
    const CVector3d centre(unit(random), unit(random), unit(random));
    const CVector3d start = centre + u * radius;
    const CVector3d end = centre + (u * std::cos(sweep) + v * std::sin(sweep)) * radius + axis * rise;
    const double tolerance = std::pow(10.0, -4 * unit(random) - 1);
    const CHelicalArc arc(start, centre, end, radius, axis, false);
    std::vector<CVector3d> points;
    arc.Linearise(points, tolerance);
    ASSERT_GE(points.size(), 2u);
    // 257 points are 256 chords, or eight halvings.
    ASSERT_LE(points.size(), 257u);
    EXPECT_NEAR((points.front() - start).Dot(points.front() - start), 0, 1e-18);
    EXPECT_LT((points.back() - end).Dot(points.back() - end), 1e-24 * (1 + radius * radius));
    // Every point lies on the helix, and the chord error in the plane stays within the tolerance (unless the
    // subdivision depth ran out).
    const bool deepEnough = points.size() < 257u;
    for (size_t i = 0; i < points.size(); ++i) {
      const CVector3d r = points[i] - centre;
      const CVector3d radial = r - axis * r.Dot(axis);
      EXPECT_NEAR(std::sqrt(radial.Dot(radial)), radius, 1e-9 * radius);
      // At exactly 257 points the depth limit may have stopped the halving early, so the chord
      // error is not judged.
      if (i == 0 || !deepEnough) continue;
      const CVector3d a = points[i - 1] - centre, b = points[i] - centre;
      // With the axial part removed, the chord's midpoint falls short of the radius by the
      // sagitta.
      const CVector3d mid = (a - axis * a.Dot(axis) + b - axis * b.Dot(axis)) / 2.0;
      EXPECT_LT(radius - std::sqrt(mid.Dot(mid)), tolerance);
    }
  }
}

TEST(HelicalArc, LineariseOfAFlatArcKeepsItsHeight) {
  const CHelicalArc arc({1, 0, 5}, {0, 0, 5}, {0, 1, 5}, 1, {0, 0, 1}, false);
  std::vector<CVector3d> points{{9, 9, 9}};
  arc.Linearise(points, 0.001);
  EXPECT_EQ(points.front(), CVector3d(9, 9, 9));  // appends
  EXPECT_EQ(points[1], CVector3d(1, 0, 5));
  for (const auto& p : points) EXPECT_EQ(p.z, p == points.front() ? 9.0 : 5.0);
  // On a unit radius 16 chords would miss by about 0.0012 and 32 miss by 0.0003; the extra 1 is
  // the point already in the vector.
  EXPECT_EQ(points.size(), 1 + 1 + 32u);  // quarter turn at 1e-3: five halvings
}

TEST(HelicalArc, SegmentCountUsesTheGivenRadius) {
  const CHelicalArc arc({10, 0, 0}, {0, 0, 0}, {-10, 0, 0}, 10, {0, 0, 1}, false);
  // A sagitta of 0.01 at radius 10 allows 2 acos(0.999) = 0.0894 rad per chord; pi / 0.0894 =
  // 35.1, rounded up.
  EXPECT_EQ(arc.SegmentCount(0.01), 36);
}

}  // namespace
