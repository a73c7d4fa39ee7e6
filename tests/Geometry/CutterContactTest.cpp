/*
 * Checks two parts that work together: a packed record of where a cutter touches the surface, and
 * the criteria that decide when a tool step must be split. A contact is encoded from an offset and
 * a normal into a float azimuth and a 32-bit code, then decoded with the cutter's shape to get
 * both back. The step criteria compare two tool positions, including their contacts, against
 * independent limits. The cutter builders at the top supply ball, corner-radiused and flat shapes
 * to both groups of tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Curves/CutterContact.h"
#include "Geometry/Curves/StepCriteria.h"

namespace {

CCutterShape BallCutter(double r) {
  CCutterShape c;
  c.radius = r;
  c.cornerRadius = r;
  c.kind = CCutterShape::Ball;
  c.flatRadius = 0;
  // Profile points are pairs of radius and height, running from the tip outwards.
  c.profileTable = {{0, 0}, {r, r}};
  return c;
}

CCutterShape CornerCutter(double r, double rc) {
  CCutterShape c;
  c.radius = r;
  c.cornerRadius = rc;
  c.kind = CCutterShape::CornerRadiused;
  c.flatRadius = r - rc;
  // The last segment is the chord across the rounded corner, from the end of the flat to the full
  // radius at height rc. Contacts on profile segments lie on this chord, not on the arc.
  c.profileTable = {{0, 0}, {r - rc, 0}, {r, rc}};
  return c;
}

CCutterShape FlatCutter(double r) {
  CCutterShape c;
  c.radius = r;
  c.kind = CCutterShape::Flat;
  c.flatRadius = r;
  c.profileTable = {{r, 0}, {r, 2 * r}};
  return c;
}

TEST(CutterContact, BottomContactAtHalfRadius) {
  const CCutterShape cutter = FlatCutter(4);
  CCutterContact contact;
  contact.Encode({0, 2, 0}, {0, 0, 1}, 0, false, cutter);
  // The azimuth is a diamond angle, so +y is 1.
  EXPECT_EQ(contact.azimuth, 1.0f);
  // The low 24 bits hold the share of the radius: 2 / 4 of 0xFFFFFF is 8388607.5, rounded up to
  // 0x800000. That rounding is why the decoded y is only near 2.
  EXPECT_EQ(contact.code, 0x800000u);
  const CVector3d offset = contact.Offset(cutter);
  EXPECT_NEAR(offset.x, 0, 1e-15);
  EXPECT_NEAR(offset.y, 2, 2e-7);
  EXPECT_EQ(offset.z, 0);
  EXPECT_EQ(contact.Normal(cutter), CVector3f(0, 0, 1));
  EXPECT_EQ(contact.NormalWithoutCutter(), CVector3f(0, 0, 1));
}

TEST(CutterContact, ShareIsClampedAndSegmentsSaturate) {
  const CCutterShape cutter = FlatCutter(1);
  struct Case {
    CVector3d offset;
    int segment;
    bool slope;
    uint32_t code;
  };
  // Above the 24 share bits comes the slope flag, then the segment. Segment 9 with the flag clear
  // gives 18 << 24, and 63 with it set gives 127 << 24.
  const Case cases[] = {
      {{1.2, 0, 0}, 0, false, 0xFFFFFFu},               // share 1.2
      {{0, 0, 0}, 0, false, 0u},                        // share 0, azimuth 0
      {{1, 0, 0}, 70, false, (127u << 24)},             // segment above 63: 63 with the slope flag
      {{1, 0, 0}, 9, false, (18u << 24)},               // beyond the profile: share 0
  };
  for (const auto& c : cases) {
    CCutterContact contact;
    contact.Encode(c.offset, {0, 0, 1}, c.segment, c.slope, cutter);
    EXPECT_EQ(contact.code, c.code) << c.segment;
  }
  CCutterContact negative;
  // With the slope flag on segment 0 the share comes from the normal: s is its horizontal length,
  // z its height. The negative quotient is clamped to 0.
  negative.Encode({1, 0, 0}, {1, 0, -3}, 0, true, cutter);  // s / (s + z) = 1 / -2
  EXPECT_EQ(negative.code & 0xFFFFFFu, 0u);
  CCutterContact saturated;
  saturated.Encode({1, 0, 0}, {0, 0, 1}, 70, false, cutter);
  EXPECT_EQ(saturated.Segment(), 63);
  EXPECT_TRUE(saturated.Slope());
}

TEST(CutterContact, AzimuthNeverReachesFour) {
  const CCutterShape cutter = FlatCutter(1);
  CCutterContact contact;
  // Azimuths stay below 4, so a value that rounds up to 4 in float must wrap to 0, the same
  // direction.
  contact.Encode({1, -1e-12, 0}, {0, 0, 1}, 0, false, cutter);  // 3.999999999999 rounds to 4.0f
  EXPECT_EQ(contact.azimuth, 0.0f);
}

TEST(CutterContact, SetUndefinedKeepsTheSegment) {
  CCutterContact contact;
  contact.code = (10u << 24) | 0x1234u;  // segment 5, slope clear
  contact.SetUndefined();
  // The low 25 bits, slope flag and share, are all set, while the segment above them is left as it
  // was.
  EXPECT_EQ(contact.code, (10u << 24) | 0x1FFFFFFu);
  EXPECT_EQ(contact.Segment(), 5);
  EXPECT_TRUE(contact.IsUndefined());
}

TEST(CutterContact, NormalWithoutCutterOfASideContactPointsToTheAxis) {
  CCutterContact contact;
  // The normal points from the contact back to the axis, opposite to the offset, hence +x.
  contact.azimuth = 2.0f;  // offset towards -x
  contact.code = 6u << 24;  // segment 3, slope clear
  EXPECT_EQ(contact.NormalWithoutCutter(), CVector3f(1, 0, 0));
  contact.code = (7u << 24) | 0xFFFFFFu;  // slope set, share 1: horizontal as well
  EXPECT_EQ(contact.NormalWithoutCutter(), CVector3f(1, 0, 0));
}

TEST(CutterContact, BallContactsRoundTrip) {
  const CCutterShape cutter = BallCutter(3);
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 500; ++trial) {
    // A surface normal in the upper hemisphere; the contact lies opposite it on the ball.
    const double polar = 0.5 * M_PI * unit(random), around = 2 * M_PI * unit(random);
    const CVector3d n(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar));
    // The ball's centre is at height 3, and the contact is one radius from it against the normal.
    // A vertical normal gives the tip (0, 0, 0), a horizontal one a point at height 3.
    const CVector3d offset = CVector3d(0, 0, 3) - n * 3.0;
    CCutterContact contact;
    contact.Encode(offset, n, 0, true, cutter);
    const CVector3d back = contact.Offset(cutter);
    EXPECT_NEAR(back.x, offset.x, 3e-6) << trial;
    EXPECT_NEAR(back.y, offset.y, 3e-6) << trial;
    EXPECT_NEAR(back.z, offset.z, 3e-6) << trial;
    const CVector3f normal = contact.Normal(cutter);
    EXPECT_NEAR(normal.x, n.x, 1e-6) << trial;
    EXPECT_NEAR(normal.y, n.y, 1e-6) << trial;
    EXPECT_NEAR(normal.z, n.z, 1e-6) << trial;
    // With the slope flag set, the share and azimuth fix the normal on their own, so no cutter is
    // needed.
    const CVector3f quick = contact.NormalWithoutCutter();
    EXPECT_NEAR(quick.z, n.z, 1e-6) << trial;
  }
}

TEST(CutterContact, CornerAndProfileContactsRoundTrip) {
  const CCutterShape cutter = CornerCutter(5, 1);
  // On the corner: normal at 45 degrees, contact at (f + rc sin, rc - rc cos) along +y.
  const double s = std::sqrt(0.5);
  CCutterContact corner;
  // Here f = 4 and rc = 1. The share is s / (s + s) = 0.5, from which decoding finds the 45 degree
  // point on the corner arc.
  corner.Encode({0, 4 + s, 1 - s}, {0, -s, s}, 0, true, cutter);
  const CVector3d c = corner.Offset(cutter);
  EXPECT_NEAR(c.y, 4 + s, 1e-6);
  EXPECT_NEAR(c.z, 1 - s, 1e-6);
  // On profile segment 2, from (4, 0) to (5, 1), at parameter 0.25.
  CCutterContact side;
  // Segment i joins profile points i - 1 and i. Share 0.25 gives radius 4.25 and height 0.25.
  side.Encode({-4.25, 0, 0.25}, {0, 0, 1}, 2, false, cutter);
  EXPECT_EQ(side.Segment(), 2);
  const CVector3d p = side.Offset(cutter);
  EXPECT_NEAR(p.x, -4.25, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-15);
  EXPECT_NEAR(p.z, 0.25, 1e-6);
  // With the slope flag clear the normal comes from the profile, not from the vertical one passed
  // to Encode: it is perpendicular to the chord from (4, 0) to (5, 1).
  const CVector3f n = side.Normal(cutter);
  EXPECT_NEAR(n.x, s, 1e-6);  // towards the axis and up
  EXPECT_NEAR(n.z, s, 1e-6);
  // At profile point 1, the end of the flat: a point, with the slope flag.
  CCutterContact point;
  point.Encode({0, -4, 0}, {0, 0, 1}, 1, true, cutter);
  const CVector3d q = point.Offset(cutter);
  EXPECT_NEAR(q.y, -4, 1e-6);
  EXPECT_EQ(q.z, 0);
  // Beyond the profile the last point stands in.
  CCutterContact beyond;
  beyond.azimuth = 0;
  // This is segment 9 with the slope flag clear, while the table has just three points. The last
  // one, (5, 1), is used with a horizontal normal.
  beyond.code = 18u << 24;
  EXPECT_EQ(beyond.Offset(cutter), CVector3d(5, 0, 1));
  EXPECT_EQ(beyond.Normal(cutter), CVector3f(-1, 0, 0));
}

TEST(CutterContact, DomedBottomNormal) {
  CCutterShape cutter = FlatCutter(2);
  cutter.bulgeDepth = 0.1;
  cutter.bulgeRadius = 10;
  cutter.bulgeFactor = 1;
  CCutterContact contact;
  contact.Encode({0, 0, 0}, {0, 0, 1}, 0, false, cutter);
  EXPECT_EQ(contact.Normal(cutter), CVector3f(0, 0, 1));
  contact.Encode({1.2, 0, 0}, {0, 0, 1}, 0, false, cutter);
  const CVector3f n = contact.Normal(cutter);
  // The domed bottom is part of a sphere of radius 10, so at rho = 1.2 the normal leans towards
  // the axis by 1.2 / 10.
  EXPECT_NEAR(n.x, -0.12, 1e-6);  // (-rho, sqrt(100 - rho^2)) / 10
  EXPECT_NEAR(n.z, std::sqrt(100 - 1.44) / 10, 1e-6);
}

CToolPosition At(double x, double y, double z, const CCutterContact& contact = {}) { return {x, y, z, contact}; }

TEST(StepCriteria, LimitsAreOffOnlyAtMinusOne) {
  const CCutterShape cutter = BallCutter(3);
  EXPECT_TRUE(CStepCriteria::IsOff(-1.0));
  EXPECT_FALSE(CStepCriteria::IsOff(0.0));
  // Even the double next to -1 is a real limit. A limit of 0 is in force too, and then any change
  // above zero exceeds it.
  EXPECT_FALSE(CStepCriteria::IsOff(std::nextafter(-1.0, 0.0)));
  // The first argument is the shortest step that may be split. The limits follow in the order
  // deviation, step length, contact change and height change.
  const CStepCriteria off(0, -1, -1, -1, -1, cutter);
  EXPECT_FALSE(off.Exceeded(At(0, 0, 0), At(100, 0, 50)));
  EXPECT_FALSE(off.Exceeded(At(0, 0, 0), At(0, 0, 50)));
  EXPECT_FALSE(off.profileFlag);
  EXPECT_EQ(off.reserved, 0);
  const CStepCriteria flatVertical(0.5, -1, -1, -1, 0, cutter);
  EXPECT_TRUE(flatVertical.Exceeded(At(0, 0, 0), At(1, 0, 1e-9)));
  EXPECT_FALSE(flatVertical.Exceeded(At(0, 0, 0), At(1, 0, 0)));
  // The length is measured in the horizontal plane: this step covers about 3.04 in space but only
  // 0.5 on the level.
  EXPECT_FALSE(flatVertical.Exceeded(At(0, 0, 0), At(0.5, 0, 3)));  // short steps never split
}

TEST(StepCriteria, EachLimitSplitsOnItsOwn) {
  const CCutterShape cutter = BallCutter(3);
  // The two normals are at right angles and their difference has length 1.414, between the limits
  // 1.0 and 1.5 used below. The angle itself, 1.571, would exceed both.
  CCutterContact bottom, side;
  bottom.Encode({0, 0, 0}, {0, 0, 1}, 0, true, cutter);
  side.Encode({3, 0, 3}, {-1, 0, 0}, 0, true, cutter);
  struct Case {
    CStepCriteria criteria;
    CToolPosition p, q;
    bool exceeded;
  };
  const Case cases[] = {
      {CStepCriteria(0, -1, 2, -1, -1, cutter), At(0, 0, 0), At(2.1, 0, 0), true},
      {CStepCriteria(0, -1, 2, -1, -1, cutter), At(0, 0, 0), At(1.9, 0, 0), false},
      {CStepCriteria(0, -1, -1, -1, 0.5, cutter), At(0, 0, 0), At(1, 0, 0.6), true},
      {CStepCriteria(0, -1, -1, 1.0, -1, cutter), At(0, 0, 0, bottom), At(1, 0, 0, side), true},
      {CStepCriteria(0, -1, -1, 1.5, -1, cutter), At(0, 0, 0, bottom), At(1, 0, 0, side), false},
      {CStepCriteria(0, 0.001, -1, -1, -1, cutter), At(0, 0, 0), At(1, 0, 1), true},
      {CStepCriteria(0, 0.001, -1, -1, -1, cutter), At(0, 0, 0), At(1, 0, 0), false},  // level step
  };
  for (const auto& c : cases) EXPECT_EQ(c.criteria.Exceeded(c.p, c.q), c.exceeded);
  const CStepCriteria contactOnly(0, -1, -1, 1.0, -1, cutter);
  // Both positions are the same, so the contacts alone decide here.
  EXPECT_TRUE(contactOnly.ContactChangeExceeded(At(0, 0, 0, bottom), At(0, 0, 0, side)));
  EXPECT_FALSE(CStepCriteria(0, -1, -1, -1, -1, cutter).ContactChangeExceeded(At(0, 0, 0, bottom), At(0, 0, 0, side)));
}

TEST(StepCriteria, DeviationOfAFlatCutterIsThePerpendicularDistance) {
  const CCutterShape cutter = FlatCutter(2);
  const CStepCriteria criteria(0, 0.01, -1, -1, -1, cutter);
  struct Case {
    double h, dz;
  };
  for (const Case c : {Case{1, 1}, Case{3, 0.5}, Case{0.2, 2}}) {
    // The square of the height over the hypotenuse in a right triangle with legs h and dz. For 1
    // and 1 it is 1 / 2.
    const double expected = (c.h * c.dz) * (c.h * c.dz) / (c.h * c.h + c.dz * c.dz);
    EXPECT_NEAR(criteria.DeviationSquared(c.h * c.h, c.dz), expected, 1e-14);
  }
  EXPECT_EQ(criteria.DeviationSquared(4, 0), 0.0);
  EXPECT_EQ(CStepCriteria(0, 0.01, -1, -1, -1, BallCutter(3)).DeviationSquared(25, 0), 0.0);
}

TEST(StepCriteria, DeviationGrowsWithTheStep) {
  const CCutterShape cutter = CornerCutter(5, 1);
  const CStepCriteria criteria(0, 0.01, -1, -1, -1, cutter);
  double previous = 0;
  for (int i = 1; i <= 20; ++i) {
    const double h = 0.05 * i;
    // The slope stays at 0.3 while the step grows from 0.05 to 1, so length is the only thing that
    // varies.
    const double d = criteria.DeviationSquared(h * h, h * 0.3);
    EXPECT_GE(d, previous) << i;
    EXPECT_TRUE(std::isfinite(d));
    previous = d;
  }
}

TEST(StepCriteria, MaxStepForDirection) {
  const CCutterShape cutter = CornerCutter(5, 1);
  const CStepCriteria criteria(0, 0.01, 7, -1, -1, cutter);
  // The direction is given as horizontal and vertical parts. Straight up returns -1, the value for
  // no limit, and a level direction is held only by the step length limit of 7.
  EXPECT_EQ(criteria.MaxStepForDirection({0, 1}), -1.0);
  EXPECT_EQ(criteria.MaxStepForDirection({1, 0}), 7.0);
  // The three regimes meet without jumps: between neighbouring directions the step changes little.
  double previous = 0;
  // Angles run from 0.9 to about 89.1 degrees off the vertical, leaving out both ends, where the
  // special results above apply.
  for (int i = 20; i < 1980; ++i) {
    const double angle = M_PI / 2 * i / 2000.0;
    const double step = criteria.MaxStepForDirection({std::sin(angle), std::cos(angle)});
    EXPECT_TRUE(std::isfinite(step)) << i;
    EXPECT_GT(step, 0.0) << i;
    if (i > 20) {
      EXPECT_LT(std::fabs(step - previous), 0.05 * previous) << i;
    }
    previous = step;
  }
  // Near horizontal the whole flat comes within tolerance and the step reaches onto the far corner: find that
  // direction by bisection and check both sides agree.
  auto farHeight = [&](double b) { return 2 * b * cutter.flatRadius + cutter.cornerRadius * (1 - std::sqrt(1 - b * b)); };
  double lo = 0, hi = 0.1;
  // The conditional picks the variable to assign: the midpoint becomes lo while the height is
  // below the tolerance, otherwise hi. After 200 halvings the two agree to the precision of a
  // double.
  for (int i = 0; i < 200; ++i) ((farHeight((lo + hi) / 2) < criteria.machTolerance) ? lo : hi) = (lo + hi) / 2;
  auto stepAt = [&](double b) { return criteria.MaxStepForDirection({std::sqrt(1 - b * b), b}); };
  // The directions lie a billionth to either side of the change, so a jump between the two
  // formulas would show up here.
  EXPECT_NEAR(stepAt(lo * (1 - 1e-9)), stepAt(lo * (1 + 1e-9)), 1e-6);
  EXPECT_GT(stepAt(lo * 0.5), stepAt(lo * 2));
}

}  // namespace
