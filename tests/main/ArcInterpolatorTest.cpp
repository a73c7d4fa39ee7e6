/*
 * Checks the arc geometry helpers with plain numbers, from naming an arc's plane through its
 * angles to the points, box and quadrant splits derived from it. Most calls take a start, an end,
 * a centre and a normal, and flipping the normal's sign sends the same end points round the other
 * way. The tests are independent of one another. Within a test one output list is passed to
 * several calls, so the expected sizes also require each call to replace what the list held.
 */
#include "geometry/ArcInterpolator.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(ArcPlaneCode, AxisNormalsAndOthers) {
  const struct {
    // A positive axis normal gives direction 3 and a negative one 2; a normal between axes gives
    // plane 999 with direction 2.
    TVector3f n;
    int plane, direction;
  } cases[] = {{{0, 0, 1}, 17, 3},  {{0, 0, -1}, 17, 2}, {{0, 1, 0}, 18, 3},
               {{0, -1, 0}, 18, 2}, {{1, 0, 0}, 19, 3},  {{-1, 0, 0}, 19, 2},
               {{0.7071f, 0, 0.7071f}, 999, 2}};
  for (const auto& c : cases) {
    const TArcPlane p = GetArcPlaneCode(c.n.X, c.n.Y, c.n.Z);
    EXPECT_EQ(p.Plane, c.plane) << c.n.X << c.n.Y << c.n.Z;
    EXPECT_EQ(p.Direction, c.direction);
  }
}

// A vertical arc turned a fraction of a degree counts as one in the YZ plane, but its end lies off its start's
// plane: written as G19 its end word would leave that difference out, so the writers take chords for it.
TEST(ArcPlane, AnArcEndingOffItsStartsPlaneIsSaidToLeaveIt) {
  struct Case {
    int plane;
    TVector3f start, end;
    bool leaves;
  };
  // Only the coordinate across the plane counts: X for 19, Y for 18, Z for 17. The rows put the
  // tolerance between 0.0004, which stays, and 0.001, which leaves. Code 999 has no such
  // coordinate, so it never leaves even though all three differ.
  const Case cases[] = {{19, {37.7342f, 25.0134f, -12.5f}, {37.7164f, 22.0135f, -4.5f}, true},
                        {19, {37.7342f, 25.0134f, -12.5f}, {37.7344f, 22.0135f, -4.5f}, false},
                        {18, {1, 2, 3}, {4, 2.001f, 0}, true},
                        {17, {0, 0, -1}, {5, 5, -1.0004f}, false},
                        {17, {0, 0, -1}, {5, 5, -2}, true},
                        {999, {0, 0, 0}, {1, 1, 1}, false}};
  for (const Case& c : cases) EXPECT_EQ(LeavesArcPlane({c.plane, 2}, c.start, c.end), c.leaves) << c.plane;
}

TEST(ArcAngles, QuarterArcBothWaysAndAFullCircle) {
  const TArcAngles ccw = GetArcAngles({10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0, 0, 1});
  EXPECT_DOUBLE_EQ(ccw.StartAngle, 0);
  EXPECT_DOUBLE_EQ(ccw.EndAngle, kPi / 2);
  EXPECT_NEAR(ccw.Sweep, kPi / 2, 1e-9);
  EXPECT_FALSE(ccw.Clockwise);
  EXPECT_EQ(ccw.Radius, 10);
  // The sweep stays positive when clockwise: the quarter turn becomes the remaining 2π - π/2 =
  // 3π/2.
  const TArcAngles cw = GetArcAngles({10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0, 0, -1});
  EXPECT_TRUE(cw.Clockwise);
  EXPECT_NEAR(cw.Sweep, 3 * kPi / 2, 1e-6);
  // Equal start and end mean a whole turn, not an empty arc.
  EXPECT_NEAR(GetArcAngles({10, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}).Sweep, 2 * kPi, 1e-6);
  EXPECT_TRUE(GetArcAngles({10, 0, 0}, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}).Clockwise);  // the XZ frame turns back
}

// The member pointer picks the axis; an empty list yields the 1e9 starting value.
float Lowest(const TAffineVectorList& points, float TVector3f::*axis) {
  float lowest = 1e9f;
  for (const TVector3f& p : points) lowest = std::min(lowest, p.*axis);
  return lowest;
}

TEST(InterpolateArc, SeventeenPointsOnTheQuarterCircle) {
  TAffineVectorList points;
  // The length 10 · π/2 = 15.71 at step 1 rounds to 16 steps, hence 17 points with both ends
  // included.
  InterpolateArc({10, 0, 0}, {0, 10, 0}, {0, 0, 0}, &points, 1, {0, 0, 1});
  ASSERT_EQ(points.size(), 17u);
  EXPECT_EQ(points.front(), (TVector3f{10, 0, 0}));
  EXPECT_EQ(points.back(), (TVector3f{0, 10, 0}));
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double angle = kPi / 2 * static_cast<double>(k) / 16;  // evenly spread, counter-clockwise
    EXPECT_NEAR(points[k].X, 10 * std::cos(angle), 1e-4);
    EXPECT_NEAR(points[k].Y, 10 * std::sin(angle), 1e-4);
  }
  TAffineVectorList clockwise;
  InterpolateArc({10, 0, 0}, {0, 10, 0}, {0, 0, 0}, &clockwise, 1, {0, 0, -1});
  EXPECT_EQ(clockwise.size(), 48u);  // 3/4 of the circle: 47.12 / 1 gives 47 steps
  EXPECT_NEAR(Lowest(clockwise, &TVector3f::Y), -10, 0.05);  // through the bottom
}

TEST(InterpolateArc, FullCircleShortArcHelixAndMissingList) {
  TAffineVectorList points;
  // 31.42 / 0.5 = 62.83 rounds to 63 steps, so 64 points.
  InterpolateArc({5, 0, 0}, {5, 0, 0}, {0, 0, 0}, &points, 0.5, {0, 0, 1});
  EXPECT_EQ(points.size(), static_cast<std::size_t>(std::lrint(2 * kPi * 5 / 0.5)) + 1);
  EXPECT_NEAR(Lowest(points, &TVector3f::X), -5, 0.01);
  // About 0.2 long, which rounds to no steps at all, yet two points must still come out.
  InterpolateArc({5, 0, 0}, {4.99f, 0.2f, 0}, {0, 0, 0}, &points, 1, {0, 0, 1});
  EXPECT_EQ(points.size(), 2u);
  InterpolateArc({5, 0, 0}, {-5, 0, -4}, {0, 0, 0}, &points, 1, {0, 0, 1});  // half a helical turn
  // Z may not rise from point to point beyond float noise, and halfway round it is near half the
  // drop of 4.
  for (std::size_t k = 1; k + 1 < points.size(); ++k) EXPECT_LT(points[k].Z, points[k - 1].Z + 1e-5f);
  EXPECT_NEAR(points[points.size() / 2].Z, -2, 0.2);
  // A null list must be tolerated; returning at all is the whole check.
  InterpolateArc({5, 0, 0}, {0, 5, 0}, {0, 0, 0}, nullptr, 1, {0, 0, 1});
}

TEST(ArcBounds, TheBoxOfTheSweptPart) {
  TVector3f min, max;
  // Both ends have Y = 0, so the 10 can only come from the top of the swept half; the reversed
  // normal below sweeps the bottom instead.
  GetArcBounds({10, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {0, 0, 1}, min, max);
  EXPECT_NEAR(max.Y, 10, 1e-3);
  EXPECT_NEAR(min.Y, 0, 1e-3);
  EXPECT_NEAR(min.X, -10, 1e-3);
  GetArcBounds({10, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {0, 0, -1}, min, max);
  EXPECT_NEAR(min.Y, -10, 1e-3);
}

TEST(AngleOctant, AxesAndQuadrants) {
  // Each octant includes its lower bound, so 45 is already 1, while 359 is still 7 and 360 wraps
  // to 0.
  const std::pair<double, int> cases[] = {{0, 0}, {45, 1}, {90, 2}, {135, 3}, {180, 4}, {270, 6}, {359, 7}, {360, 0}};
  for (const auto& [degrees, octant] : cases) EXPECT_EQ(GetAngleOctant(degrees), octant) << degrees;
}

TEST(SplitArcAtQuadrants, CrossingsThenTheEnd) {
  const TVector3f c{0, 0, 0}, up{0, 0, 1};
  // Points lie at Z = -1 while the centre is at 0, so a split point that took its height from the
  // centre would fail.
  const auto at = [](double degrees) {
    return TVector3f{static_cast<float>(10 * std::cos(degrees * kPi / 180)),
                     static_cast<float>(10 * std::sin(degrees * kPi / 180)), -1};
  };
  TAffineVectorList points;
  // Only 90 degrees lies between 30 and 120; the start is not listed.
  SplitArcAtQuadrants(at(30), at(120), c, &points, up);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (TVector3f{0, 10, -1}));
  EXPECT_EQ(points[1], at(120));
  // An end lying on an axis appears once, not as both crossing and end.
  SplitArcAtQuadrants({10, 0, -1}, {0, 10, -1}, c, &points, up);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], (TVector3f{0, 10, -1}));
  SplitArcAtQuadrants({10, 0, -1}, {10, 0, -1}, c, &points, up);  // a full circle from an axis
  EXPECT_EQ(points, (TAffineVectorList{{0, 10, -1}, {-10, 0, -1}, {0, -10, -1}, {10, 0, -1}}));
  SplitArcAtQuadrants(at(120), at(30), c, &points, {0, 0, -1});  // clockwise back again
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (TVector3f{0, 10, -1}));
  // With no axis crossed, the end alone remains.
  SplitArcAtQuadrants(at(10), at(20), c, &points, up);
  EXPECT_EQ(points, TAffineVectorList{at(20)});
}

}  // namespace
