/*
 * Tests point-to-segment distance, the choice of samples between two chord ends, and parameter
 * interpolation. The span tests pass a callback that maps a fraction to a point, so they can
 * record which fractions are asked for or place a bump at one of them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/ChordTests.h"

namespace {

TEST(ChordTests, DistanceToSegment) {
  const CVector3f a(0, 0, 0), b(4, 0, 0);
  struct Case {
    CVector3f p;
    long double expected;
  };
  // The result is a squared distance, and a point beyond an end measures to that end: (6, 0, 2) is
  // 2 past b and 2 off it, so 4 + 4 = 8.
  const Case cases[] = {{{2, 3, 0}, 9}, {{-1, 1, 0}, 2}, {{6, 0, 2}, 8}, {{4, 1, 0}, 1}};
  for (const auto& c : cases) EXPECT_EQ(DistanceSquaredToSegment(c.p, a, b), c.expected);
  // A degenerate segment measures from its point.
  EXPECT_EQ(DistanceSquaredToSegment({1, 2, 2}, a, a), 9.0L);
}

TEST(ChordTests, SamplesDependOnTheChordLength) {
  struct Case {
    float length;
    std::vector<double> fractions;
  };
  // A chord of length 2 still gets the midpoint alone; the longer ones add evenly spaced interior
  // samples after it, thirds for 2.5 and sevenths for 100.
  const Case cases[] = {
      {1.0f, {0.5}},
      {2.0f, {0.5}},
      {2.5f, {0.5, 1.0 / 3, 2.0 / 3}},
      {100.0f, {0.5, 1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7}},
  };
  for (const auto& c : cases) {
    std::vector<double> tested;
    const CVector3f a(0, 0, 0), b(c.length, 0, 0);
    double f = -1;
    CVector3f p;
    const bool deviates = SpanDeviatesFromChord(
        [&](double fraction) {
          tested.push_back(fraction);
          return CVector3f(static_cast<float>(fraction * c.length), 0, 0);
        },
        a, b, 1e-6, f, p);
    EXPECT_FALSE(deviates);
    ASSERT_EQ(tested.size(), c.fractions.size()) << c.length;
    for (std::size_t i = 0; i < tested.size(); ++i) EXPECT_DOUBLE_EQ(tested[i], c.fractions[i]);
  }
}

TEST(ChordTests, ReportsTheFirstDeviatingSample) {
  // A bump at 2/7 of a long chord: the midpoint is on the chord, the third sample is off it.
  double f = 0;
  CVector3f p;
  const bool deviates = SpanDeviatesFromChord(
      [](double fraction) {
        return CVector3f(static_cast<float>(fraction * 50), std::fabs(fraction - 2.0 / 7) < 1e-9 ? 1.0f : 0.0f, 0);
      },
      {0, 0, 0}, {50, 0, 0}, 0.25, f, p);
  EXPECT_TRUE(deviates);
  EXPECT_DOUBLE_EQ(f, 2.0 / 7);
  EXPECT_EQ(p.y, 1.0f);
}

TEST(ChordTests, InterpolatesParameters) {
  EXPECT_EQ(InterpolateParameter(3, 3, 0.7), 3.0);
  EXPECT_EQ(InterpolateParameter(0, 2, 0.25), 0.5);
}

}  // namespace
