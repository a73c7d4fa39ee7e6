/*
 * Checks the double and float intervals at their edges: the exact ends of the empty range,
 * clamping and containment with both ends included, midpoints, and growth of a range value by
 * value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Geometry/Interval.h"

namespace {

TEST(Interval, EmptyRangeMarkers) {
  EXPECT_EQ(std::bit_cast<uint32_t>(kEmptyRangeLoF), 0x47C34FFFu);
  EXPECT_EQ(std::bit_cast<uint32_t>(kEmptyRangeHiF), 0xEF8F9B8Cu);
  EXPECT_EQ(kEmptyRangeLo, 99999.9921875);
  EXPECT_EQ(kEmptyRangeHi, -8.888880207560043e+28);
}

TEST(Interval, ClampContainsMid) {
  const CInterval unit(0, 1);
  struct Case {
    double x, clamped;
    bool contained;
  };
  const Case cases[] = {{5, 1, false}, {-2, 0, false}, {1, 1, true}, {0, 0, true}, {0.25, 0.25, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(unit.Clamp(c.x), c.clamped) << c.x;
    EXPECT_EQ(unit.Contains(c.x), c.contained) << c.x;
  }
  // NaN comes out of Clamp as NaN and still counts as not contained, so a Contains built from
  // negated out-of-range comparisons would fail here.
  EXPECT_TRUE(std::isnan(unit.Clamp(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_FALSE(unit.Contains(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(CInterval(2, 2).Mid(), 2.0);
  EXPECT_EQ(CInterval(1, 4).Mid(), 2.5);
  // The exact-equality shortcut keeps the largest doubles from overflowing.
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(CInterval(big, big).Mid(), big);
}

TEST(Interval, FloatIncludeMovesOneEndPerValue) {
  CIntervalF range(0, 1);
  range.Include(-1);
  range.Include(3);
  // 0.5 lies between the ends already reached and must move neither.
  range.Include(0.5f);
  EXPECT_EQ(range, CIntervalF(-1, 3));
  // An empty range only ever moves its low end: the first value lands below 99999.99.
  CIntervalF empty(kEmptyRangeLoF, kEmptyRangeHiF);
  // 5 is below the low marker and above the high one, yet the high end keeps its marker.
  empty.Include(5);
  EXPECT_EQ(empty, CIntervalF(5, kEmptyRangeHiF));
}

}  // namespace
