/*
 * Checks the box in u and v around a path sampled between break points, with and without widening.
 */
#include <gtest/gtest.h>

#include "Evaluator/ParameterBox.h"

namespace {

TEST(ParameterBox, StraightSegmentAndSinglePoint) {
  const auto segment = [](double t) { return CVector3d(t, 2 * t, 99); };
  struct Case {
    std::vector<double> breaks;
    bool widen;
    CInterval u, v;
  };
  // Widening adds a quarter of the extent on each side: v from 0 to 2 grows to -0.5 and 2.5. A
  // single break point has no span, so its box stays a point.
  const Case cases[] = {
      {{0, 1}, false, {0, 1}, {0, 2}},
      {{0, 1}, true, {-0.25, 1.25}, {-0.5, 2.5}},
      {{0.5}, true, {0.5, 0.5}, {1, 1}},
  };
  for (const auto& c : cases) {
    CInterval u, v;
    SampleParameterBox(c.breaks, segment, c.widen, u, v);
    EXPECT_DOUBLE_EQ(u.lo, c.u.lo);
    EXPECT_DOUBLE_EQ(u.hi, c.u.hi);
    EXPECT_DOUBLE_EQ(v.lo, c.v.lo);
    EXPECT_DOUBLE_EQ(v.hi, c.v.hi);
  }
}

TEST(ParameterBox, WideningIsPerSpan) {
  // Two spans: (0,0)-(1,0) and (1,0)-(1,4); each grows by its own quarter.
  const auto path = [](double t) { return t <= 1 ? CVector3d(t, 0, 0) : CVector3d(1, 4 * (t - 1), 0); };
  CInterval u, v;
  SampleParameterBox({0, 1, 2}, path, true, u, v);
  // The first span widens u by 0.25 and the second widens v by 1; a direction without extent in a
  // span gains nothing from it.
  EXPECT_DOUBLE_EQ(u.lo, -0.25);
  EXPECT_DOUBLE_EQ(u.hi, 1.25);
  EXPECT_DOUBLE_EQ(v.lo, -1.0);
  EXPECT_DOUBLE_EQ(v.hi, 5.0);
}

}  // namespace
