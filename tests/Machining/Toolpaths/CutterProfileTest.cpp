/*
 * Feeds tables of tool values to BuildCutterProfile and compares the segments it returns with
 * expected ones, end by end, where x is a radius from the axis and y a height. The parameterised
 * test starts from an empty profile, and a separate test starts from one that already holds a
 * segment. The count handed back is checked apart from the profile's size, because holder segments
 * enter the profile without being counted.
 */
#include "Machining/Toolpaths/CutterProfile.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Seg {
  double r0, h0, r1, h1;
};

struct ProfileCase {
  const char* name;
  double shaftRadius, cornerRadius, taper, fluteLength, shankRadius;
  int bodyState;
  double bodyLength;
  std::vector<double> holder;
  int expectedCount;
  std::vector<Seg> expected;
};

RealList Holder(const std::vector<double>& values) {
  RealList list;
  for (double v : values) list.Append(v);
  return list;
}

class CutterProfileCases : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(CutterProfileCases, SegmentsFollowTheToolValues) {
  const ProfileCase& c = GetParam();
  std::vector<CutterProfileSegment> profile;
  // Starts at a value no case expects, so the comparison passes only if the builder writes the
  // count.
  std::int32_t count = -1;
  BuildCutterProfile(profile, count, c.shaftRadius, c.cornerRadius, c.taper, c.fluteLength, c.shankRadius,
                     c.bodyState, c.bodyLength, Holder(c.holder));
  EXPECT_EQ(count, c.expectedCount);
  ASSERT_EQ(profile.size(), c.expected.size());
  for (std::size_t i = 0; i < profile.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(profile[i].start.x, c.expected[i].r0, 1e-12);
    EXPECT_NEAR(profile[i].start.y, c.expected[i].h0, 1e-12);
    EXPECT_NEAR(profile[i].end.x, c.expected[i].r1, 1e-12);
    EXPECT_NEAR(profile[i].end.y, c.expected[i].h1, 1e-12);
  }
}

// A 10 degree taper on a 5 mm shaft with a 1 mm corner, worked by hand.
const double kTaper = 10.0 * M_PI / 180.0;
// The corner arc's centre lies at radius 4 and height 1. The flank touches it 10 degrees below the
// horizontal, at about (4.985, 0.826).
const double kP1x = 5.0 - 1.0 + std::cos(kTaper), kP1y = 1.0 - std::sin(kTaper);
// From there the flank widens by tan(10 degrees) per unit of height, reaching a radius of about
// 8.366 at height 20.
const double kTop = kP1x + (20.0 - kP1y) * std::tan(kTaper);

// Holder values are read in pairs of diameter and height above the body: with body length 40, {30,
// 5, 50, 10} runs from (15, 45) to (25, 50).
INSTANTIATE_TEST_SUITE_P(
    Tools, CutterProfileCases,
    ::testing::Values(
        ProfileCase{"FlatNoCornerIsAStraightFlank", 5, 0, 0, 20, 5, 1, 40, {}, 2, {{5, 0, 5, 20}, {5, 20, 5, 40}}},
        ProfileCase{"ShankAsWideAsFluteTopGivesOneBody", 5, 1, 0, 20, 5 + 5e-7, 1, 40, {}, 2,
                    {{5, 1, 5, 20}, {5, 20, 5, 40}}},
        ProfileCase{"BodyStateZeroGivesOneBody", 5, 1, 0, 20, 3, 0, 40, {}, 2, {{5, 1, 5, 20}, {5, 20, 5, 40}}},
        ProfileCase{"NarrowShankGivesShoulderAndShank", 5, 1, 0, 20, 3, 1, 40, {}, 3,
                    {{5, 1, 5, 20}, {5, 20, 3, 20}, {3, 20, 3, 40}}},
        ProfileCase{"TaperedFlankMeetsTheCornerArc", 5, 1, kTaper, 20, 8, -1, 40, {}, 3,
                    {{kP1x, kP1y, kTop, 20}, {kTop, 20, 8, 20}, {8, 20, 8, 40}}},
        ProfileCase{"OnePairIsAZeroLengthHolderSegment", 5, 1, 0, 20, 5, 1, 40, {30, 5}, 2,
                    {{5, 1, 5, 20}, {5, 20, 5, 40}, {15, 45, 15, 45}}},
        ProfileCase{"ThreeValuesGiveNoHolderSegment", 5, 1, 0, 20, 5, 1, 40, {30, 5, 40}, 2,
                    {{5, 1, 5, 20}, {5, 20, 5, 40}}},
        ProfileCase{"HolderIsNotJoinedToTheBody", 5, 1, 0, 20, 5, 1, 40, {30, 5, 50, 10, 50, 30}, 2,
                    {{5, 1, 5, 20}, {5, 20, 5, 40}, {15, 45, 25, 50}, {25, 50, 25, 70}}}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

TEST(CutterProfile, AppendsToWhatTheProfileHolds) {
  std::vector<CutterProfileSegment> profile(1);
  std::int32_t count = 0;
  BuildCutterProfile(profile, count, 3, 0.5, 0, 10, 3, 1, 30, RealList());
  EXPECT_EQ(profile.size(), 3u);
  EXPECT_EQ(count, 2);
}

}  // namespace
