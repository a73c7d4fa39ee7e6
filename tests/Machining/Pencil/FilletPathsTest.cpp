// Pencil paths: the stretches chosen for a fillet from the links' scores, the cross-section of the cutter
// between its two contacts, and the cutter surface the fillet points are taken from.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "Machining/Pencil/FilletPaths.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilBiTangentCriteria.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "PencilNetFixtures.h"

namespace {

struct SegmentCase {
  const char* name;
  std::vector<double> scores;
  std::vector<std::pair<int, int>> segments;
};

class ChooseSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ChooseSegmentsTest, CoversStretchesInsideTheEpsilon) {
  const SegmentCase& c = GetParam();
  CPencilPoint a, b;
  const CPencilChainLink chainLink{&a, &b};
  const CCutterShape ball(3.0, 3.0);
  CPencilPath path;
  for (double score : c.scores) path.links.emplace_back(chainLink, 3.0, ball).score = score;
  path.ChooseSegments(0.1);
  std::vector<std::pair<int, int>> got;
  for (const CPencilPathSegment& s : path.segments) got.emplace_back(s.first, s.last);
  EXPECT_EQ(got, c.segments);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ChooseSegmentsTest,
    ::testing::Values(SegmentCase{"NeverAboveEpsilon", {0.05, 0.02, -0.5, 0.09}, {}},
                      SegmentCase{"LoneLinkAboveEpsilon", {-1.0, 0.5, -1.0}, {}},
                      SegmentCase{"GrowsOverShallowNeighbours", {-1.0, 0.05, -0.05, 0.5, 0.6, -0.05, 0.03, -1.0}, {{1, 6}}},
                      SegmentCase{"TwoStretches", {0.5, 0.5, -1.0, -1.0, 0.3, 0.4}, {{0, 1}, {4, 5}}},
                      SegmentCase{"Whole", {0.2, 0.3, 0.2}, {{0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cutter surface about the corner centre: flat bottom, corner arc and beyond it.
TEST(FilletCutterSurfaceAtTest, FollowsTheCutterProfile) {
  const CCutterShape bull(5.0, 2.0);
  const CFilletSurfacePoint flat = FilletCutterSurfaceAt(bull, {1.0, 1.0});
  EXPECT_DOUBLE_EQ(flat.dz, -2.0);
  EXPECT_EQ(flat.normal, CVector3d(0.0, 0.0, 1.0));
  const CFilletSurfacePoint arc = FilletCutterSurfaceAt(bull, {4.0, 0.0});
  EXPECT_NEAR(arc.dz, -std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(arc.normal.x, -1.0, 1e-12);
  EXPECT_NEAR(arc.normal.z, -std::sqrt(3.0), 1e-12);
  EXPECT_DOUBLE_EQ(FilletCutterSurfaceAt(bull, {0.0, 6.0}).dz, 0.0);
}

// A link whose contacts are given by their directions from the ball's centre.
CPencilPathLink BallLink(const CVector3d& directionA, const CVector3d& directionB, double r) {
  static CPencilPoint a, b;
  static const CPencilChainLink chainLink{&a, &b};
  CPencilPathLink link(chainLink, r, CCutterShape(r, r));
  link.directionA = directionA, link.directionB = directionB;
  link.offsetA = directionA * r + CVector3d(0, 0, r);
  link.offsetB = directionB * r + CVector3d(0, 0, r);
  return link;
}

// Between two wall contacts the profile follows the ball's equator in order from one contact to the other (on
// the chords of its dense polyline); against a floor it runs in XY from the wall contact to the axis; equal
// directions give every point at the contact.
TEST(CrossSectionProfileTest, SamplesTheBallBetweenItsContacts) {
  const double r = 3.0;
  const CCutterShape ball(r, r);
  const std::vector<CVector2d> walls = BallLink({-1, 0, 0}, {0, -1, 0}, r).CrossSectionProfile(ball, 6);
  ASSERT_EQ(walls.size(), 7u);
  double previous = -1.0;
  for (std::size_t i = 0; i < walls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::hypot(walls[i].x, walls[i].y), r, 0.01);
    const double angle = std::atan2(-walls[i].y, -walls[i].x);
    EXPECT_GT(angle, previous);
    EXPECT_LE(angle, std::numbers::pi / 2 + 1e-12);
    previous = angle;
  }
  EXPECT_NEAR(walls.front().x, -r, 1e-12);
  EXPECT_NEAR(walls.back().y, -r, 1e-12);
  const std::vector<CVector2d> floor = BallLink({-1, 0, 0}, {0, 0, -1}, r).CrossSectionProfile(ball, 4);
  for (std::size_t i = 0; i < floor.size(); ++i) {
    EXPECT_NEAR(floor[i].y, 0.0, 1e-12);
    if (i > 0) {
      EXPECT_GT(floor[i].x, floor[i - 1].x);
    }
  }
  EXPECT_EQ(floor.front(), CVector2d(-r, 0.0));
  EXPECT_EQ(floor.back(), CVector2d(0.0, 0.0));
  const CVector3d side(0.0, 1.0, 0.0);
  const std::vector<CVector2d> same = BallLink(side, side, r).CrossSectionProfile(ball, 3);
  for (const CVector2d& p : same) {
    EXPECT_NEAR(p.x, side.x * r, 1e-9);
    EXPECT_NEAR(p.y, side.y * r, 1e-9);
  }
}

// One facet: the profile is the two contacts alone.
TEST(CrossSectionProfileTest, OneFacetIsTheTwoContacts) {
  const CCutterShape ball(2.0, 2.0);
  const CPencilPathLink link = BallLink({-1, 0, 0}, {0, 0, -1}, 2.0);
  const std::vector<CVector2d> profile = link.CrossSectionProfile(ball, 1);
  ASSERT_EQ(profile.size(), 2u);
  EXPECT_EQ(profile[0], CVector2d(link.offsetA.x, link.offsetA.y));
  EXPECT_EQ(profile[1], CVector2d(link.offsetB.x, link.offsetB.y));
}

// A path over a chain scored with the criteria (chord change 0.35): links where the ball touches the floor and
// a wall score high, links on the floor alone low unless flat sensitivity finds their two floor points farther
// apart than the slot limit. The segments, the closed flag and the caps follow.
TEST(PencilPathBuildTest, FlagsAndCapsFollowTheScoredSegments) {
  const CCutterShape ball(3.0, 3.0);
  constexpr int kFacets = 4;
  constexpr double kEpsilon = 0.01;
  enum Link { Corner, Floor, WideFloor };
  const struct {
    const char* name;
    std::vector<Link> links;
    bool closedKeys, flatSensitive;
    std::vector<std::pair<int, int>> segments;
    bool closed, startCap, endCap;
  } cases[] = {
      {"closed chain filleted whole", {Corner, Corner, Corner, Corner}, true, false, {{0, 3}}, true, false, false},
      {"open chain: caps at both ends", {Corner, Corner, Corner, Corner}, false, false, {{0, 3}}, false, true, true},
      {"closed chain cut short: open, a cap where a segment ends the chain", {Floor, Floor, Corner, Corner, Corner},
       true, false, {{2, 4}}, false, false, true},
      {"no two contacts: no segment, no caps", {Floor, Floor, Floor}, false, false, {}, false, false, false},
      {"floor points beyond the slot limit count with flat sensitivity", {WideFloor, WideFloor, WideFloor}, false,
       true, {{0, 2}}, false, true, true},
      {"and not without it", {WideFloor, WideFloor, WideFloor}, false, false, {}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<CPencilPoint> points;
    CPencilChain chain;
    float x = 0.0f;
    for (const Link kind : c.links) {
      const CVector3d second = kind == Corner ? CVector3d(1, 0, 0) : CVector3d(0, 0, 1);
      const float apart = kind == WideFloor ? 2.0f : 0.01f;
      CPencilPoint* a = &points.emplace_back(pencil_testing::PointWithNormal(ball, x, 0, 0, CVector3d(0, 0, 1)));
      CPencilPoint* b = &points.emplace_back(pencil_testing::PointWithNormal(ball, x, apart, 0, second));
      chain.links.push_back({a, b, false, nullptr});
      x += 1.0f;
    }
    chain.startKind = chain.endKind = 2;
    chain.startKey = 7;
    chain.endKey = c.closedKeys ? 7 : 8;
    const CPencilBiTangentCriteria criteria(0.02, -1.0, 2.5, 0.35, 2.0, ball,
                                            c.flatSensitive ? 5.0 * std::numbers::pi / 180.0 : -1.0, 1.1);
    CPencilPath path;
    path.Build(chain, 3.0, nullptr, kEpsilon, &criteria, ball, kFacets);
    std::vector<std::pair<int, int>> got;
    for (const CPencilPathSegment& s : path.segments) got.emplace_back(s.first, s.last);
    EXPECT_EQ(got, c.segments);
    EXPECT_EQ(path.closed, c.closed);
    EXPECT_EQ(path.startCap, c.startCap);
    EXPECT_EQ(path.endCap, c.endCap);
    EXPECT_EQ(path.startProfile.size(), c.startCap ? kFacets + 1u : 0u);
    EXPECT_EQ(path.endProfile.size(), c.endCap ? kFacets + 1u : 0u);
  }
}

}  // namespace
