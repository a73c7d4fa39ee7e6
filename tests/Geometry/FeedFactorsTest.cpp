// Variable feed-rate factors at polyline corners and arcs, against the corner's circle radius worked out by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/FeedFactors.h"

namespace {

constexpr std::int32_t kWaterlineLinking = 5148, kAreaClearanceLinking = 5149;

// Three points on a circle of radius R about the origin, turning counter-clockwise (the sin >= 0 side).
struct Corner {
  CVector3d a, b, c;
};
Corner OnCircle(double R) {
  const double t = 0.3;
  return {{R * std::cos(-t), R * std::sin(-t), 0}, {R, 0, 0}, {R * std::cos(t), R * std::sin(t), 0}};
}

TEST(FeedFactors, CornersByTheirTurn) {
  const CVector3d o{0, 0, 0}, x{10, 0, 0}, xx{20, 0, 0}, y{10, 10, 0};
  const struct {
    const char* name;
    std::int32_t plan;
    CVector3d a, b, c;
    bool toggle;
    double expected;
  } cases[] = {
      {"collinear", kAreaClearanceLinking, o, x, xx, false, 1.0},
      {"reversal", kAreaClearanceLinking, o, x, o, false, 0.0},
      {"reversal toggled", kAreaClearanceLinking, o, x, o, true, 0.0},
      {"right angle on the turn side", kWaterlineLinking, o, x, y, false, 0.0},
      {"right angle on the other side", kAreaClearanceLinking, o, x, y, true, 1000.0},
      {"a segment too short", kWaterlineLinking, o, {0.0005, 0, 0}, y, false, -1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CornerFeedFactor(c.plan, 3.0, c.a, c.b, c.c, c.toggle, 0.3), c.expected) << c.name;
}

TEST(FeedFactors, CircleRadiusAgainstTheCutter) {
  const struct {
    const char* name;
    std::int32_t plan;
    double R;
    bool toggle;  // toggled: the same corner counts as the other side
    double expected;
  } cases[] = {
      {"waterline, turn side", kWaterlineLinking, 10, false, 10.0 / 13.0},
      {"waterline, other side", kWaterlineLinking, 10, true, 10.0 / 7.0},
      {"waterline, radius of the cutter", kWaterlineLinking, 3, true, 1000.0},
      {"area clearance, turn side", kAreaClearanceLinking, 10, false, 10.0 / 10.9},
      {"area clearance, other side", kAreaClearanceLinking, 10, true, 1.0},
  };
  for (const auto& c : cases) {
    const Corner k = OnCircle(c.R);
    EXPECT_NEAR(CornerFeedFactor(c.plan, 3.0, k.a, k.b, k.c, c.toggle, 0.3), c.expected, 1e-9) << c.name;
    // A counter-clockwise arc of that radius gives the same factor.
    EXPECT_NEAR(ArcFeedFactor(c.plan, 3.0, k.a, k.c, c.R, false, c.toggle, 0.3), c.expected, 1e-9)
        << c.name;
  }
  // A full circle has no chord to judge.
  EXPECT_EQ(ArcFeedFactor(kWaterlineLinking, 3.0, {5, 0, 0}, {5, 0, 0}, 5.0, false, false, 0.3), -1.0);
}

}  // namespace
