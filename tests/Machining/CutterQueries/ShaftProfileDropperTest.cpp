// The shaft profile: per slice above the tip the largest radius clear of everything in that slice or above,
// within the clamps, accumulated over tool positions. Vertices are checked against the closed form: slice 0 keeps
// the minimum radius, slice i >= 1 the least clamped distance of the vertices standing in slice i or higher.

#include "Machining/CutterQueries/ShaftProfileDropper.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kMin = 2.0, kSlice = 1.5, kThickness = 0.25;

struct Position {
  CVector3f tip;
  std::vector<CVector3f> vertices;
};

// The brute-force profile of vertex positions, from the slice rule alone.
std::vector<double> ExpectedProfile(const std::vector<Position>& positions, double maxRadius) {
  int top = 0;
  for (const Position& p : positions)
    for (const CVector3f& v : p.vertices)
      top = std::max(top, static_cast<int>(std::floor((double(v.z) - p.tip.z) / kSlice)));
  std::vector<double> r(static_cast<std::size_t>(top) + 1, INFINITY);
  r[0] = kMin;
  for (const Position& p : positions)
    for (const CVector3f& v : p.vertices) {
      const int s = static_cast<int>(std::floor((double(v.z) - p.tip.z) / kSlice));
      double d = std::hypot(double(v.x) - p.tip.x, double(v.y) - p.tip.y) - kThickness;
      if (maxRadius != -1.0) d = std::min(d, maxRadius);
      d = std::max(d, kMin);
      for (int i = 1; i <= s; ++i) r[static_cast<std::size_t>(i)] = std::min(r[static_cast<std::size_t>(i)], d);
    }
  return r;
}

class ShaftProfileVertices : public ::testing::TestWithParam<double> {};

TEST_P(ShaftProfileVertices, MatchTheSliceRuleOverSeveralPositions) {
  const double maxRadius = GetParam();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> xy(-20, 20), z(-5, 25);
  std::vector<Position> positions;
  for (int k = 0; k < 3; ++k) {
    Position p{CVector3f(xy(random) / 4, xy(random) / 4, static_cast<float>(k)), {}};
    for (int i = 0; i < 60; ++i) p.vertices.emplace_back(xy(random), xy(random), z(random));
    positions.push_back(p);
  }
  ShaftProfileDropper profile(kMin, kSlice, maxRadius, kThickness);
  for (const Position& p : positions) {
    profile.SetPosition(p.tip);
    for (const CVector3f& v : p.vertices) profile.AddVertex(v);
  }
  const std::vector<double> expected = ExpectedProfile(positions, maxRadius);
  ASSERT_EQ(profile.SliceCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < profile.SliceCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(profile.SliceRadius(i), expected[static_cast<std::size_t>(i)], 1e-5);
    EXPECT_EQ(profile.shaft.profileTable[2 * static_cast<std::size_t>(i)].y, i * kSlice);
    EXPECT_EQ(profile.shaft.profileTable[2 * static_cast<std::size_t>(i) + 1].y, (i + 1) * kSlice);
  }
}

INSTANTIATE_TEST_SUITE_P(Clamps, ShaftProfileVertices, ::testing::Values(-1.0, 6.0));

TEST(ShaftProfile, StartsWithTheMinimumSliceAndIgnoresGeometryBelowTheTip) {
  ShaftProfileDropper profile(kMin, kSlice, -1.0, kThickness);
  profile.SetPosition(CVector3f(0, 0, 10));
  profile.AddVertex(CVector3f(3, 0, 9.9f));
  profile.AddSegment(CVector3f(3, 0, 5), CVector3f(4, 0, 9));
  ASSERT_EQ(profile.SliceCount(), 1);
  EXPECT_EQ(profile.SliceRadius(0), kMin);
  EXPECT_EQ(profile.shaft.radius, kMin);
}

TEST(ShaftProfile, HorizontalEdgeRecordsItsDistanceAndPropagatesDown) {
  ShaftProfileDropper profile(kMin, kSlice, -1.0, 0.0);
  profile.SetPosition(CVector3f(0, 0, 0));
  profile.AddVertex(CVector3f(9, 0, 1.6f));  // slice 1 at 9
  profile.AddSegment(CVector3f(-10, 5, 4.6f), CVector3f(10, 5, 4.6f));  // slice 3 at 5
  ASSERT_EQ(profile.SliceCount(), 4);
  EXPECT_EQ(profile.SliceRadius(3), 5.0);
  EXPECT_EQ(profile.SliceRadius(2), 5.0);
  EXPECT_EQ(profile.SliceRadius(1), 5.0);
  EXPECT_EQ(profile.SliceRadius(0), kMin);
}

// A triangle is measured on its cross-sections at the slice boundaries: here horizontal segments at
// y = -10 + 20 (v - 1) / 9 across the axis, so slice i keeps the least |y| from its boundary upwards.
TEST(ShaftProfile, TriangleIsMeasuredOnItsSectionsAtSliceBoundaries) {
  ShaftProfileDropper profile(kMin, kSlice, -1.0, 0.0);
  profile.SetPosition(CVector3f(0, 0, 0));
  profile.AddTriangle(CVector3f(-10, -10, 1), CVector3f(10, -10, 1), CVector3f(0, 10, 10));
  const int top = static_cast<int>(std::floor(10 / kSlice));
  ASSERT_EQ(profile.SliceCount(), top + 1);
  double running = INFINITY;
  for (int i = top; i >= 1; --i) {
    const double v = i * kSlice;
    running = std::min(running, std::fabs(-10.0 + 20.0 * (v - 1.0) / 9.0));
    EXPECT_NEAR(profile.SliceRadius(i), std::max(kMin, running), 1e-5) << i;
  }
  // One beside the axis whose sections never hold the foot of the axis records nothing by itself.
  ShaftProfileDropper beside(kMin, kSlice, -1.0, 0.0);
  beside.SetPosition(CVector3f(0, 0, 0));
  beside.AddTriangle(CVector3f(20, 5, 1), CVector3f(30, 5, 1), CVector3f(25, 6, 10));
  EXPECT_EQ(beside.SliceCount(), 1);
}

TEST(ShaftProfile, BoxesAboveTheTopSliceAreAcceptedWithoutAMaximum) {
  ShaftProfileDropper open(kMin, kSlice, -1.0, 0.0), clamped(kMin, kSlice, 5.0, 0.0);
  CBox3f far;
  far.AddPoint(CVector3f(100, 100, 50));
  far.AddPoint(CVector3f(101, 101, 60));
  EXPECT_TRUE(open.AcceptsBox(far, 0x11111));
  EXPECT_FALSE(clamped.AcceptsBox(far, 0x11111));
  CBox3f below;
  below.AddPoint(CVector3f(0, 0, -5));
  below.AddPoint(CVector3f(1, 1, -1));
  EXPECT_FALSE(open.AcceptsBox(below, 0x11111));
  EXPECT_TRUE(open.AcceptsBox(CBox3f(), 0x11111));
}

}  // namespace
