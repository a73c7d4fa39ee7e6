// Plane geometry of the horizontal leads: tangent points checked by the tangency itself, arc lengths by closed
// forms, helix starts by walking the descent back, the clear-side choice against a square obstacle.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/LinkerTestSupport.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Runtime/NumericHelpers.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;
using namespace linker_testing;

namespace {

double Len(const CVector2d& v) { return std::sqrt(v.Dot(v)); }
// Positive when b lies counter-clockwise from a, negative when clockwise; the side and sense
// checks below depend on this sign.
double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

TEST(CircleTangentPoint, TouchesTheCircleOnTheAskedSide) {
  // E is about 8.6 from C and so well outside the radius of 3, which gives two tangents. P lies on
  // the circle, straight above C.
  const CVector2d C(1, 2), E(8, -3), P(1, 5);
  const double r = 3.0;
  for (const bool side : {false, true}) {
    const CVector2d T = CircleTangentPoint(E, P, C, r, side);
    EXPECT_NEAR(Len(T - C), r, 1e-12) << side;
    // The radius to T is at right angles to the line from E. Both tangent points satisfy this and
    // the distance check, so it takes the cross product below to tell them apart.
    EXPECT_NEAR((T - C).Dot(T - E), 0.0, 1e-9) << side;
    // P turns clockwise (negative cross) onto T exactly on the right side.
    EXPECT_EQ(Cross(P - C, T - C) < 0.0, side) << side;
  }
}

TEST(CircleTangentPoint, GivesTheReferencePointWithoutATangent) {
  const CVector2d C(0, 0), P(1, 0);
  EXPECT_EQ(CircleTangentPoint({0.5, 0.2}, P, C, 1.0, true), P);  // inside
  // A distance equal to the radius already counts as having no tangent, and P comes back exactly
  // as given.
  EXPECT_EQ(CircleTangentPoint({0.0, 1.0}, P, C, 1.0, true), P);  // on the circle
  EXPECT_EQ(CircleTangentPoint({5.0, 5.0}, P, C, 0.0, true), P);  // no radius
}

TEST(HorizontalLeadPathLength, MeasuresTheArcInItsTurningSense) {
  struct Case {
    const char* name;
    CVector2d P, E;
    bool clockwise;
    double sweep;
  };
  const CVector2d C(2, 1);
  const double r = 2.0;
  // The same two ends give different lengths by sense: with a factor of 0.5 and a radius of 2, the
  // quarter is 1.571 and the way round clockwise 4.712. Equal ends mean no sweep here, not a full
  // turn.
  const std::vector<Case> cases = {
      {"QuarterCounterClockwise", {4, 1}, {2, 3}, false, kHalfPi},
      {"ThreeQuartersClockwise", {4, 1}, {2, 3}, true, 3.0 * kHalfPi},
      {"QuarterClockwise", {4, 1}, {2, -1}, true, kHalfPi},
      {"HalfTurn", {4, 1}, {0, 1}, false, kPi},
      {"SameEnds", {4, 1}, {4, 1}, false, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HorizontalLeadPathLength(0.5, c.P, C, c.E, c.clockwise), 0.5 * r * c.sweep, 1e-12) << c.name;
}

TEST(HelixStartPoint, DescentFromTheStartEndsAtTheEndPoint) {
  const CVector2d C(0, 0), Q(3, 0);
  const double r = 3.0, slope = 0.1;
  for (const bool direction : {false, true}) {
    // Starts at an impossible value, so the check on the laps holds only if the function writes
    // them.
    int laps = -1;
    const double from = 10.0, to = 0.0;
    const CVector2d H = HelixStartPoint(laps, slope, from, C, Q, to, r, direction);
    // A drop of 10 at slope 0.1 needs a path of 100. One lap is 18.85 long, so 5 laps use 94.25
    // and the remaining 5.75 turn 1.917 radians at radius 3.
    const double path = (from - to) / slope;
    EXPECT_EQ(laps, static_cast<int>(path / (kTwoPi * r)));
    EXPECT_NEAR(Len(H - C), r, 1e-12);
    // Turning back from Q by the part turn lands on H.
    const double part = (path - laps * kTwoPi * r) / r;
    // Q lies at angle 0, so the start's angle is the part turn itself, with its sign set by the
    // direction.
    const double a = direction ? part : -part;
    EXPECT_NEAR(H.x, r * std::cos(a), 1e-9);
    EXPECT_NEAR(H.y, r * std::sin(a), 1e-9);
  }
  int laps = -1;
  // A slope of 0 would make the path endless; the end point is returned with no laps instead.
  EXPECT_EQ(HelixStartPoint(laps, 0.0, 5, C, Q, 0, r, true), Q);
  EXPECT_EQ(laps, 0);
  // With equal heights there is nothing to descend, so the start falls on the end point.
  const CVector2d same = HelixStartPoint(laps, 0.2, 4, C, {0, 3}, 4, r, true);
  EXPECT_EQ(laps, 0);
  EXPECT_NEAR(same.x, 0.0, 1e-12);
  EXPECT_NEAR(same.y, 3.0, 1e-12);
}

TEST(TangentBetweenCircles, OuterAndInnerTangentsTouchBothCircles) {
  // The centres are about 10.2 apart and the radii add up to 5, so the outer tangents (equal
  // senses) and the inner ones (opposite senses) all exist.
  const CVector2d c1(0, 0), c2(10, 2);
  const double r1 = 2.0, r2 = 3.0;
  for (const bool cw1 : {false, true})
    for (const bool cw2 : {false, true}) {
      CVector2d t1, t2;
      ASSERT_TRUE(TangentBetweenCircles(t1, t2, c1, r1, cw1, c2, r2, cw2, false)) << cw1 << cw2;
      EXPECT_NEAR(Len(t1 - c1), r1, 1e-9);
      EXPECT_NEAR(Len(t2 - c2), r2, 1e-9);
      const CVector2d line = t2 - t1;
      EXPECT_NEAR((t1 - c1).Dot(line), 0.0, 1e-9);
      EXPECT_NEAR((t2 - c2).Dot(line), 0.0, 1e-9);
      // Leaving circle 1 along the line keeps its turning sense.
      EXPECT_EQ(Cross(t1 - c1, line) < 0.0, cw1);
      EXPECT_EQ(Cross(t2 - c2, line) < 0.0, cw2);
    }
}

TEST(CircleTangentOrClosestPoints, OverlappingCirclesOfOppositeSenseFallBackToNearestPoints) {
  const CVector2d c1(0, 0), c2(3, 0);
  CVector2d p1, p2;
  // Opposite senses need an inner tangent, but the radii sum to 4 and the centres are just 3
  // apart. The points returned are those on the centre line: 0 + 2 = 2 and 3 - 2 = 1.
  EXPECT_FALSE(CircleTangentOrClosestPoints(p1, p2, c1, 2.0, false, c2, 2.0, true, false));
  EXPECT_EQ(p1, CVector2d(2, 0));
  EXPECT_EQ(p2, CVector2d(1, 0));
  // Touching circles count as touching: one common point.
  EXPECT_TRUE(CircleTangentOrClosestPoints(p1, p2, c1, 1.5, false, c2, 1.5, true, true));
  EXPECT_NEAR(p1.x, 1.5, 1e-12);
  EXPECT_NEAR(p1.y, 0.0, 1e-12);
  EXPECT_EQ(p1, p2);
}

TEST(AddHorizontalLeadArc, NoArcWrittenSweepsMoreThanHalfATurn) {
  struct Case {
    const char* name;
    CVector3d S, E;
    bool clockwise;
    double sweep;
    bool split;
    double midZ;
  };
  // A long arc is split at the point opposite E, so that its second part is exactly a half turn.
  // Height follows the sweep: three quarters clockwise from z = 0 to 3 pass that point after a
  // third, at z = 1; the full turn from 4 to 0 passes it halfway, at z = 2.
  const std::vector<Case> cases = {
      {"Quarter", {1, 0, 0}, {0, 1, 1}, false, kHalfPi, false, 0},
      {"ThreeQuarters", {1, 0, 0}, {0, 1, 3}, true, 3 * kHalfPi, true, 1},  // opposite E after a third
      {"FullTurn", {1, 0, 4}, {1, 0, 0}, false, kTwoPi, true, 2},
  };
  for (const Case& c : cases) {
    ToolpathBuilder b;
    b.Setup({}, 0, double(0.0003f));
    AddHorizontalLeadArc(b, c.S, c.E, {0, 0}, 1.0, c.clockwise);
    const std::vector<WrittenMove> moves = WrittenMoves(b);
    double total = 0.0;
    bool passedOpposite = false;
    for (const WrittenMove& m : moves) {
      ASSERT_EQ(m.kind, MoveKind::ArcXY) << c.name;
      EXPECT_EQ(m.clockwise, c.clockwise) << c.name;
      double a = std::atan2(m.end.y, m.end.x) - std::atan2(m.start.y, m.start.x);
      if (c.clockwise) a = -a;
      // The sweep is brought into the range above 0 up to a full turn. A move whose ends coincide
      // therefore counts as a full turn and fails the half-turn check.
      if (a <= 0.0) a += kTwoPi;
      EXPECT_LE(a, kPi + 1e-9) << c.name;
      total += a;
      // The centre is the origin, so the point opposite E has both plane coordinates negated.
      if (std::fabs(m.end.x + c.E.x) < 1e-12 && std::fabs(m.end.y + c.E.y) < 1e-12) {
        passedOpposite = true;
        EXPECT_NEAR(m.end.z, c.midZ, 1e-12) << c.name;
      }
    }
    EXPECT_NEAR(total, c.sweep, 1e-9) << c.name;
    EXPECT_EQ(passedOpposite, c.split) << c.name;
    EXPECT_EQ(moves.back().end, c.E) << c.name;
  }
}

TEST(CircleAngleAtOffset, FollowsTheCircleFromItsFootToItsSide) {
  const double R = 2.0;
  // The cosine of the angle is (R - x) / R: an offset of 1 on radius 2 gives 60 degrees, and 1.999
  // comes close to the quarter turn that x = R must give exactly.
  for (const double x : {0.0, 0.5, 1.0, 1.5, 1.999}) {
    // The angle at the circle's centre between the downward radius and the radius to the point at offset x.
    const double expected = std::acos((R - x) / R);
    EXPECT_NEAR(CircleAngleAtOffset(x, R), expected, 1e-12) << x;
  }
  EXPECT_EQ(CircleAngleAtOffset(R, R), kHalfPi);
}

class ClearSide : public ToolpathTest {
protected:
  // A closed square profile from (0, 0) to (10, 10).
  CEntityKey Square() {
    return MakeToolpath({{{V(0, 0), V(10, 0), V(10, 10), V(0, 10), V(0, 0)}, true}}, ToolpathType::Waterline);
  }
};

TEST_F(ClearSide, PicksTheFreeSideOrTheOneWithMoreRoom) {
  const CEntityKey key = Square();
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(Db(), key, true);
  struct Case {
    const char* name;
    CVector2d P, D;
    double d;
    bool found, right;
  };
  // Inside the square the signed distance is positive; the left of +x is +y.
  const std::vector<Case> cases = {
      {"LeftFree", {5, 2}, {1, 0}, 2.0, true, false},
      {"LeftBlockedRightFree", {5, 8}, {1, 0}, 2.0, true, true},
      {"BothBlockedLeftLessOutside", {5, 4.5}, {1, 0}, 6.0, false, false},
      {"BothBlockedRightLessOutside", {5, 5.5}, {1, 0}, 6.0, false, true},
      {"BothBlockedEqually", {5, 5}, {1, 0}, 6.0, false, true},
  };
  // At distance 2 from (5, 8) the left point (5, 10) lies on the edge and is blocked, while the
  // right one (5, 6) is 4 inside. At distance 6 from (5, 4.5) both fall outside, by 0.5 on the
  // left and 1.5 on the right, so left wins. At (5, 5) both are 1 outside, and the tie goes right.
  for (const Case& c : cases) {
    CVector2d Q;
    bool right = false;
    EXPECT_EQ(OffsetToClearSide(*toolpath.get(), 0.0012f, c.P, c.D, c.d, Q, right), c.found) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
    // The offset point is filled in even when no side is free, so a caller has to look at the
    // result to know whether it is clear.
    EXPECT_EQ(Q, c.P + CVector2d(0, right ? -c.d : c.d)) << c.name;
  }
  CVector2d Q;
  bool right = false;
  // A zero direction has no sides, so the point stays where it was.
  OffsetToClearSide(*toolpath.get(), 0.0012f, {5, 5}, {0, 0}, 1.0, Q, right);
  EXPECT_EQ(Q, CVector2d(5, 5));
}
