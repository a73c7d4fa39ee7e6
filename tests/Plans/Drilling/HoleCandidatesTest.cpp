// The hole detection's candidates: the orientation-free axis both ends of a hole share, and the orders of the
// whole-hole, cylinder-piece and cone-piece stores at and around their tolerances.

#include <gtest/gtest.h>

#include <cmath>

#include "Plans/Drilling/HoleCandidates.h"

namespace {

constexpr double kClose = 1e-12;

void ExpectNear(const CVector3d& got, const CVector3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, kClose) << what;
  EXPECT_NEAR(got.y, want.y, kClose) << what;
  EXPECT_NEAR(got.z, want.z, kClose) << what;
}

TEST(HoleCandidates, BothOrientationsOfAnAxisShareOneCanonicalDirection) {
  const double r = 1 / std::sqrt(2.0);
  ExpectNear(CanonicalDirection({0, 0, -1}, 1e-6), {0, 0, 1}, "down");
  ExpectNear(CanonicalDirection({0, 0, 1}, 1e-6), {0, 0, 1}, "up");
  ExpectNear(CanonicalDirection({r, -r, 0}, 1e-6), {-r, r, 0}, "horizontal, towards -y");
  ExpectNear(CanonicalDirection({-r, r, 0}, 1e-6), {-r, r, 0}, "horizontal, towards +y");
  // Nearly horizontal (|z| below the tolerance): flattened into the XY plane.
  ExpectNear(CanonicalDirection({1, 0, 1e-7}, 1e-6), {1, 0, 0}, "flattened");
  ExpectNear(CanonicalDirection({0, 0, 0}, 1e-6), {0, 0, 0}, "no direction");
}

TEST(HoleCandidates, ACandidateCarriesItsAxisLine) {
  const HoleTolerances tolerances;
  const HoleCandidate up = BuildHoleCandidate(&tolerances, {}, true, {3, 4, 10}, {3, 4, 2}, 6, 6);
  const HoleCandidate down = BuildHoleCandidate(&tolerances, {}, false, {3, 4, 2}, {3, 4, 10}, 6, 6);
  EXPECT_EQ(up.length, 8.0);
  ExpectNear(up.direction, {0, 0, 1}, "up direction");
  ExpectNear(down.direction, {0, 0, -1}, "down direction");
  ExpectNear(up.foot, {3, 4, 0}, "foot");
  ExpectNear(down.foot, {3, 4, 0}, "foot of the other orientation");
  EXPECT_NEAR(up.thetaZ, 0, kClose);
  EXPECT_NEAR(up.thetaX, M_PI / 2, kClose);
  EXPECT_TRUE(up.angleInV);
  // One axis line: neither orders before the other.
  const AxisLineLess less;
  EXPECT_FALSE(less(up, down));
  EXPECT_FALSE(less(down, up));
  HoleStore store;
  store.insert(up);
  store.insert(down);
  EXPECT_EQ(store.count(up), 2u);
  // Equal candidates keep their insertion order.
  EXPECT_TRUE(store.begin()->angleInV);
  // A parallel axis 1 mm off is another line.
  const HoleCandidate beside = BuildHoleCandidate(&tolerances, {}, false, {4, 4, 10}, {4, 4, 2}, 6, 6);
  EXPECT_TRUE(less(up, beside) != less(beside, up));
  // Without tolerances, 1e-6 each.
  const HoleCandidate bare = BuildHoleCandidate(nullptr, {}, false, {0, 0, 1}, {0, 0, 0}, 2, 2);
  EXPECT_EQ(bare.PointTolerance(), 1e-6);
  EXPECT_EQ(bare.AngleTolerance(), 1e-6);
  // A zero-length axis keeps A - B as its direction.
  const HoleCandidate point = BuildHoleCandidate(nullptr, {}, false, {1, 1, 1}, {1, 1, 1}, 2, 2);
  ExpectNear(point.direction, {0, 0, 0}, "no length");
}

TEST(HoleCandidates, AnAngleExactlyTheToleranceApartOrdersAxisLinesButNotPieces) {
  HoleTolerances tolerances;
  tolerances.angle = 0.5;
  tolerances.point = 0.25;
  HoleCandidate x, y;
  x.tolerances = y.tolerances = &tolerances;
  x.d1 = y.d1 = 6;
  x.thetaZ = 0.25;
  y.thetaZ = 0.75;  // exactly the tolerance above
  x.thetaX = y.thetaX = 1.0;
  x.foot = y.foot = {0, 0, 0};
  // The at-least form: a difference of the tolerance orders.
  EXPECT_TRUE(AxisLineLess()(x, y));
  EXPECT_FALSE(AxisLineLess()(y, x));
  // The more-than form: the same difference falls through to θx and the foot, which tie.
  EXPECT_FALSE(CylinderPieceLess()(x, y));
  EXPECT_FALSE(CylinderPieceLess()(y, x));
  // Within θz, a θx more than the tolerance lower orders first.
  y.thetaX = 1.75;
  EXPECT_TRUE(CylinderPieceLess()(x, y));
  EXPECT_FALSE(CylinderPieceLess()(y, x));
  // Pieces of one line order by their foot, x then y then z.
  y.thetaX = 1.0;
  y.foot = {0, 0, 0.25};
  EXPECT_TRUE(CylinderPieceLess()(x, y));
  EXPECT_FALSE(CylinderPieceLess()(y, x));
  // The smaller far-end diameter first, beyond the point tolerance.
  y.d1 = 6.5;
  y.foot = x.foot;
  EXPECT_TRUE(CylinderPieceLess()(x, y));
  EXPECT_FALSE(CylinderPieceLess()(y, x));
}

TEST(HoleCandidates, ConePiecesOrderByApexAngleThenApex) {
  HoleTolerances tolerances;
  ConeCandidate x, y;
  x.tolerances = y.tolerances = &tolerances;
  x.apexAngle = 0.3;
  y.apexAngle = 0.3 + 1e-7;  // within the angle tolerance
  x.apex = {0, 0, 0};
  y.apex = {0, 0, 1};
  EXPECT_TRUE(ConePieceLess()(x, y));
  EXPECT_FALSE(ConePieceLess()(y, x));
  y.apex = x.apex;
  EXPECT_FALSE(ConePieceLess()(x, y));
  EXPECT_FALSE(ConePieceLess()(y, x));
  y.apexAngle = 0.2;
  EXPECT_TRUE(ConePieceLess()(y, x));
  EXPECT_TRUE(PointLessWithin({0, 5, 0}, {1, 0, 0}, 1e-6));
  EXPECT_FALSE(PointLessWithin({0, 0, 0}, {0, 0, 5e-7}, 1e-6));
}

}  // namespace
