/*
 * Tests NURBS curves against results known independently: a circle's radius, the Bernstein form of
 * a Bezier curve, central differences and hand-computed points. A curve is built in steps: sizes
 * first, then control points, knots and weights, and last the parameter range, which is checked
 * against the knots. The remaining tests feed bad sizes, knots, weights and ranges, and compare
 * both the failure and the lines collected by a log capture that is opened just before the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/EvaluatorLog.h"
#include "Evaluator/Nurbs/NurbsCurve.h"
#include "Geometry/Interval.h"
#include "ExpectFailure.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

// The nine-point rational quadratic full circle of radius 7 about (1, 2, 3) in a plane z = 3.
CNurbsCurve MakeCircle() {
  const double r = 7.0;
  const double c[2] = {1.0, 2.0};
  const double s = std::sqrt(0.5);
  // Points on the circle alternate with corners of the surrounding square, and the first point is
  // repeated at the end to close the curve.
  const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  std::vector<CVector3d> points;
  std::vector<double> weights;
  for (int i = 0; i < 9; ++i) {
    points.push_back({c[0] + r * unit[i][0], c[1] + r * unit[i][1], 3.0});
    // The corners weigh cos 45 degrees, which is what bends each quarter into an exact arc; with
    // equal weights the quarters would be parabolas.
    weights.push_back(i % 2 ? s : 1.0);
  }
  CNurbsCurve curve;
  // Last control point index 8, degree 2 and 8 - 2 + 1 = 7 spans, of which the double knots leave
  // four with a length.
  curve.SetSizes(8, 2, 7);
  curve.SetControlPoints(points);
  curve.SetKnots(CKnotVector({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, -2));
  curve.SetPlanarity(true, {0, 0, 1}, true);
  curve.SetWeights(false, weights);
  curve.SetFullParameterRange();
  return curve;
}

// A cubic rational curve with uneven knots and weights.
CNurbsCurve MakeRationalCubic() {
  const std::vector<CVector3d> points = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 1, 2}, {6, 0, 1}, {7, 2, 0}};
  CNurbsCurve curve;
  curve.SetSizes(5, 3, 3);
  curve.SetControlPoints(points);
  curve.SetKnots(CKnotVector({0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2}, -3));
  const double weights[] = {1.0, 0.5, 2.0, 1.5, 0.8, 1.0};
  curve.SetWeights(false, weights);
  curve.SetFullParameterRange();
  return curve;
}

// The gamma function supplies the factorials of the binomial coefficient. At t = 0 and t = 1 the
// form relies on pow(0, 0) being 1, so that the end points keep their full weight.
double Bernstein(int n, int i, double t) {
  return std::tgamma(n + 1) / (std::tgamma(i + 1) * std::tgamma(n - i + 1)) * std::pow(t, i) *
         std::pow(1 - t, n - i);
}

TEST(NurbsCurve, RationalQuadraticCircleLiesOnItsRadius) {
  CNurbsCurve circle = MakeCircle();
  for (int k = 0; k <= 1000; ++k) {
    const double t = k / 1000.0;
    const CVector3d p = circle.PointAt(t);
    EXPECT_NEAR(std::hypot(p.x - 1.0, p.y - 2.0), 7.0, 1e-12) << t;
    EXPECT_NEAR(p.z, 3.0, 1e-12);
  }
}

TEST(NurbsCurve, ClampedBezierEqualsBernsteinForm) {
  for (int degree : {1, 2, 3, 5}) {
    SCOPED_TRACE(degree);
    std::vector<CVector3d> points;
    for (int i = 0; i <= degree; ++i) points.push_back({i * 1.5, std::sin(i) * 4, i * i * 0.25});
    CNurbsCurve curve;
    // A single Bezier piece has as many control points as degree + 1, hence the last index equals
    // the degree and there is one span.
    curve.SetSizes(degree, degree, 1);
    curve.SetControlPoints(points);
    curve.SetBezierKnots();
    curve.SetUnitWeights();
    curve.SetFullParameterRange();
    for (int k = 0; k <= 20; ++k) {
      const double t = k / 20.0;
      CVector3d expected;
      for (int i = 0; i <= degree; ++i) expected = expected + points[i] * Bernstein(degree, i, t);
      const CVector3d p = curve.PointAt(t);
      EXPECT_NEAR(p.x, expected.x, 1e-12);
      EXPECT_NEAR(p.y, expected.y, 1e-12);
      EXPECT_NEAR(p.z, expected.z, 1e-12);
    }
  }
}

TEST(NurbsCurve, DerivativesAgreeWithCentralDifferences) {
  CNurbsCurve cubic = MakeRationalCubic();
  CNurbsCurve circle = MakeCircle();
  const double h = 1e-6;
  for (CNurbsCurve* curve : {&cubic, &circle}) {
    const double a = curve->RangeStart(), b = curve->RangeEnd();
    for (int k = 1; k < 40; ++k) {
      // The shift of 1e-3 keeps t - h and t + h on the same side of each knot. Without it k = 10
      // would put the circle's sample right on its knot 0.25.
      const double t = a + (b - a) * k / 40.0 + 1e-3;
      const CVector3d d = curve->DerivativeAt(t);
      const CVector3d fd = (curve->PointAt(t + h) - curve->PointAt(t - h)) / (2 * h);
      EXPECT_NEAR(d.x, fd.x, 1e-5) << t;
      EXPECT_NEAR(d.y, fd.y, 1e-5) << t;
      EXPECT_NEAR(d.z, fd.z, 1e-5) << t;
    }
  }
}

TEST(NurbsCurve, RangeEndOfClampedAndClosedCurves) {
  CNurbsCurve cubic = MakeRationalCubic();
  // 2.0 is the last knot. It is repeated four times for degree 3, so the curve must end on its
  // last control point, (7, 2, 0).
  const CVector3d end = cubic.PointAt(2.0);
  EXPECT_NEAR(end.x, 7.0, 1e-12);
  EXPECT_NEAR(end.y, 2.0, 1e-12);
  // The closed circle maps its end onto its start exactly.
  CNurbsCurve circle = MakeCircle();
  EXPECT_EQ(circle.PointAt(1.0), circle.PointAt(0.0));
}

TEST(NurbsCurve, PolynomialFlagOverridesEqualWeights) {
  const std::vector<CVector3d> points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  const double weights[] = {2.0, 2.0, 2.0};
  CNurbsCurve curve;
  curve.SetSizes(2, 2, 1);
  curve.SetControlPoints(points);
  curve.SetClampedUniformKnots();
  curve.SetWeights(true, weights);
  curve.SetFullParameterRange();
  EXPECT_TRUE(curve.IsPolynomial());
  // The flag wins over the equal weights of 2, which are stored as 1. At 0.5 the height is then
  // 0.5 * 1 = 0.5.
  EXPECT_EQ(curve.Weights(), std::vector<double>(3, 1.0));
  EXPECT_EQ(curve.PointAt(0.5), CVector3d(1.0, 0.5, 0.0));
  // A sender whose flag is not to be trusted keeps differing weights.
  const double uneven[] = {1.0, 3.0, 1.0};
  // With false as the third argument the weights decide instead of the flag. At 0.5 the height is
  // 0.5 * 3 / (0.25 + 1.5 + 0.25) = 0.75.
  curve.SetWeights(true, uneven, false);
  EXPECT_FALSE(curve.IsPolynomial());
  EXPECT_NEAR(curve.PointAt(0.5).y, 0.75, 1e-15);
}

// Zero counts as non-positive, and a curve gives one log line however many weights are bad: -1, 0,
// 2 logs a count of 2.
TEST(NurbsCurve, NonPositiveWeightsAreLoggedAndRefused) {
  struct Case {
    std::vector<double> weights;
    int count;
  };
  const Case cases[] = {{{1, 0, 1}, 1}, {{-1, 0, 2}, 2}, {{0, 0, 0}, 3}};
  for (const auto& c : cases) {
    CNurbsCurve curve;
    curve.SetSizes(2, 2, 1);
    CEvaluatorLogCapture log;
    ExpectSourceFailure([&] { curve.SetWeights(false, c.weights); }, 8017, 254);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, EvaluatorLogSeverity::Error);
    EXPECT_EQ(log.Lines()[0].second, FormatResourceString(MessageId::ParameterRecordRationalBSpline5056, 0, c.count));
  }
}

TEST(NurbsCurve, RefusesBadShapesAndKnots) {
  {
    CNurbsCurve curve;
    CEvaluatorLogCapture log;
    ExpectSourceFailure([&] { curve.SetSizes(2, 2, 0); }, 8017, 54);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].second, FormatResourceString(MessageId::ParameterRecordRationalBSpline5068, 0));
  }
  CNurbsCurve curve;
  // Last index 2 and degree 2 leave 2 - 2 + 1 = 1 span, so a count of 2 contradicts the other
  // sizes.
  ExpectSourceFailure([&] { curve.SetSizes(2, 2, 2); }, 8017, 54);
  // These sizes agree, and they call for 2 + 2 * 1 + 1 = 5 knots. The first vector has five but
  // falls throughout; the second rises but has four.
  curve.SetSizes(2, 1, 2);
  ExpectSourceFailure([&] { curve.SetKnots(CKnotVector({3, 2, 1, 0, -1}, -1)); }, 8017, 194);
  ExpectSourceFailure([&] { curve.SetKnots(CKnotVector({0, 0, 1, 1}, -1)); }, 8017, 194);
  // Evaluating before the knots are set is an error, not a read outside the arrays.
  ExpectSourceFailure([&] { curve.PointAt(0.0); }, 8017, 54);
}

// An end outside the knots is moved onto them. A clear overshoot such as -0.5 also logs a warning,
// while -1e-7 is corrected to exactly 0 in silence. An end inside the knots is kept as given.
TEST(NurbsCurve, RangeEndsAreCorrectedOntoTheKnots) {
  struct Case {
    double t0, t1;
    CInterval stored;
    std::vector<int> messages;
  };
  const Case cases[] = {
      {-0.5, 1.0, {0, 1}, {5057}},
      {-1e-7, 1.0, {0, 1}, {}},
      {0.0, 1.5, {0, 1}, {5058}},
      {0.25, 0.75, {0.25, 0.75}, {}},
  };
  for (const auto& c : cases) {
    CNurbsCurve curve;
    const std::vector<CVector3d> points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    curve.SetSizes(2, 2, 1);
    curve.SetControlPoints(points);
    curve.SetClampedUniformKnots();
    curve.SetUnitWeights();
    CEvaluatorLogCapture log;
    curve.SetParameterRange(c.t0, c.t1);
    EXPECT_EQ(curve.RangeStart(), c.stored.lo);
    EXPECT_EQ(curve.RangeEnd(), c.stored.hi);
    ASSERT_EQ(log.Lines().size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(log.Lines()[i].first, EvaluatorLogSeverity::Warning);
      // The warning quotes the end as it was given and then the knot value that replaced it.
      EXPECT_EQ(log.Lines()[i].second,
                FormatResourceString(c.messages[i], 0, c.messages[i] == 5057 ? c.t0 : c.t1,
                                     c.messages[i] == 5057 ? 0.0 : 1.0));
    }
  }
}

TEST(NurbsCurve, BreakPointsAreDistinctKnotsInsideTheRange) {
  CNurbsCurve curve;
  std::vector<CVector3d> points(6);
  curve.SetSizes(5, 2, 4);
  curve.SetControlPoints(points);
  curve.SetKnots(CKnotVector({0, 0, 0, 1, 1, 2, 3, 3, 3}, -2));
  curve.SetUnitWeights();
  std::vector<double> breaks;
  curve.SetParameterRange(0.0, 3.0);
  EXPECT_EQ(curve.GetBreakPoints(breaks), 4);
  EXPECT_EQ(breaks, (std::vector<double>{0, 1, 2, 3}));
  curve.SetParameterRange(1.0, 2.0);
  curve.GetBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{1, 2}));
  // Range ends that are not knots are still reported, so the list runs from one end of the range
  // to the other, here 0.5 to 2.5.
  curve.SetParameterRange(0.5, 2.5);
  curve.GetBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{0.5, 1, 2, 2.5}));
}

TEST(NurbsCurve, DegeneratePointAndDegreeZeroBezier) {
  CNurbsCurve point;
  point.MakeDegeneratePoint();
  EXPECT_EQ(point.PointAt(0.3), CVector3d());
  CNurbsCurve steps;
  const std::vector<CVector3d> points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  steps.SetSizes(2, 0, 3);
  steps.SetControlPoints(points);
  steps.SetBezierKnots();
  steps.SetUnitWeights();
  steps.SetFullParameterRange();
  EXPECT_EQ(steps.RangeEnd(), 3.0);
  // At degree 0 each control point holds for one unit span: 1.5 lies in the second. The range end
  // 3.0 still belongs to the last point instead of falling past it.
  EXPECT_EQ(steps.PointAt(1.5).x, 2.0);
  EXPECT_EQ(steps.PointAt(3.0).x, 3.0);
}

}  // namespace
