/*
 * Exercises knot vectors on their own, without a curve or surface. Tables of cases feed the repair
 * of decreasing runs and the generators of standard layouts, and whole vectors are compared
 * exactly. A spline of degree M with N spans has N + 2M + 1 knots, numbered from -M.
 */
#include <gtest/gtest.h>

#include "Evaluator/Nurbs/KnotVector.h"

namespace {

struct RepairCase {
  const char* name;
  std::vector<double> knots;
  int degree;
  int spans;
  bool mended;
  std::vector<double> expected;
};

// A mended run takes the midpoint of the pair that falls: 2, 1 becomes 1.5, 1.5. A vector whose
// first knot exceeds its last cannot be mended, and Set returns false.
TEST(KnotRepair, MendsDecreasingRunsOrRefusesThem) {
  const RepairCase cases[] = {
      {"ascending stays", {0, 0, 0, 1, 2, 2, 2}, 2, 2, true, {0, 0, 0, 1, 2, 2, 2}},
      // The dip 1 > 0.5 cannot extend back over 0 but swallows both trailing ones.
      {"dip joins the end", {0, 0, 1, 0.5, 1, 1}, 1, 3, true, {0, 0, 0.75, 0.75, 0.75, 0.75}},
      {"interior dip", {0, 0, 0, 2, 1, 3, 4, 4, 4}, 2, 4, true, {0, 0, 0, 1.5, 1.5, 3, 4, 4, 4}},
      {"two dips rescanned", {0, 0, 2, 1, 3, 5, 4, 6, 6}, 1, 6, true, {0, 0, 1.5, 1.5, 3, 4.5, 4.5, 6, 6}},
      {"run grows backwards", {0, 1, 1, 1, 0.5, 2}, 1, 3, true, {0, 0.75, 0.75, 0.75, 0.75, 2}},
      {"decreasing everywhere", {3, 2, 1, 0}, 1, 1, false, {}},
      {"first to last decrease", {1, 1, 1, 0}, 1, 1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CKnotVector source(c.knots, -c.degree);
    CKnotVector mended;
    ASSERT_EQ(mended.Set(source, c.degree, c.spans), c.mended);
    if (c.mended) {
      EXPECT_EQ(mended.values, c.expected);
      EXPECT_EQ(mended.firstIndex, -c.degree);
    }
  }
}

TEST(KnotVector, IndexesFromTheFirstKnotNumber) {
  const CKnotVector knots({10, 11, 12, 13}, -1);
  EXPECT_EQ(knots.T(-1), 10);
  EXPECT_EQ(knots.T(2), 13);
  // Degree 1 with one span needs knots -1 to 2, which are all there. Two spans would need knot 3
  // as well, and degree 2 would need knot -2.
  EXPECT_TRUE(CoversSplineKnots(knots, 1, 1));
  EXPECT_TRUE(CoversSplineKnots(knots, 0, 2));
  EXPECT_FALSE(CoversSplineKnots(knots, 1, 2));
  EXPECT_FALSE(CoversSplineKnots(knots, 2, 0));
}

struct LayoutCase {
  const char* name;
  CKnotVector knots;
  std::vector<double> expected;
};

TEST(KnotLayouts, GeneratorsGiveTheirLayouts) {
  const LayoutCase cases[] = {
      {"uniform", MakeUniformKnots(2, 2), {-2, -1, 0, 1, 2, 3, 4}},
      {"clamped uniform", MakeClampedUniformKnots(2, 3), {0, 0, 0, 1, 2, 3, 3, 3}},
      {"clamped degree 0", MakeClampedUniformKnots(0, 2), {0, 1, 2}},
      {"one cubic Bezier", MakeBezierKnots(3, 1, 3), {0, 0, 0, 0, 1, 1, 1, 1}},
      {"two cubic Beziers", MakeBezierKnots(3, 4, 6), {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
      {"two quadratic Beziers", MakeBezierKnots(2, 3, 4), {0, 0, 0, 1, 1, 2, 2, 2}},
      // One piece per control point, so the generator ends.
      {"degree 0 Bezier", MakeBezierKnots(0, 3, 2), {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.knots.values, c.expected);
  }
  // The arguments are the degree, the span count and the last control point index. Spans of zero
  // length count too, so two cubics on seven points have 6 - 3 + 1 = 4 spans.
  EXPECT_EQ(MakeBezierKnots(3, 4, 6).firstIndex, -3);
}

}  // namespace
