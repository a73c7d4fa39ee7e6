// The toolkit curve evaluators against closed forms written here: conics on a tilted frame, lines,
// polylines and the class-made knots of B-spline curves; then trimmed and composite curves.

#include <numbers>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "GAXOModel.h"

using namespace gaxo_testing;

namespace {

constexpr double kPi = std::numbers::pi;

class GAXOCurveEvaluatorTest : public GAXOModel {
protected:
  // The frame of every conic here: origin (1, 2, 3), x along (1, 1, 0), z along (0, 0, 1).
  CEntityKey Frame() { return Placement({1, 2, 3}, {0, 0, 1}, {1, 1, 0.5}); }
  // The expected frame is written out by hand. Frame() gives the x direction as (1, 1, 0.5), which
  // is not perpendicular to z; dropping its z part leaves X along (1, 1, 0), and z cross X gives Y
  // along (-1, 1, 0).
  const CVector3d O{1, 2, 3};
  const CVector3d X = Unit({1, 1, 0});
  const CVector3d Y = Unit({-1, 1, 0});
};

// The functions capture the test's locals by reference, so a case must not outlive the test body
// that made it.
struct ClosedForm {
  const char* name;
  CEntityKey key;
  double start, end;
  std::function<CVector3d(double)> point, derivative;
};

TEST_F(GAXOCurveEvaluatorTest, AnalyticCurvesFollowTheirClosedForms) {
  const CEntityKey frame = Frame();
  const double r = 2.5, a = 3, b = 1.5, f = 0.75;
  const double toRadians = kPi / 180;
  // The units differ by class. The circle runs in radians up to 2 pi, the ellipse in degrees up to
  // 360, so its derivative carries a factor of pi / 180. The hyperbola and parabola cover 0 to 1.
  // The line moves by its unscaled direction (0, 2, 0), so t = 1 lies at (1, 3, 1), and the point
  // (9, 9, 9) must not show in the result.
  const ClosedForm cases[] = {
      {"circle", Make<CGAXOCircle>([&](auto& c) { c.position = frame; c.radius = r; }), 0, 2 * kPi,
       [&](double t) { return O + (X * std::cos(t) + Y * std::sin(t)) * r; },
       [&](double t) { return (Y * std::cos(t) - X * std::sin(t)) * r; }},
      {"ellipse", Make<CGAXOEllipse>([&](auto& e) { e.position = frame; e.semiAxis1 = a; e.semiAxis2 = b; }), 0, 360,
       [&](double t) { return O + X * (a * std::cos(t * toRadians)) + Y * (b * std::sin(t * toRadians)); },
       [&](double t) { return (Y * (b * std::cos(t * toRadians)) - X * (a * std::sin(t * toRadians))) * toRadians; }},
      {"hyperbola", Make<CGAXOHyperbola>([&](auto& h) { h.position = frame; h.semiAxis = a; h.imaginarySemiAxis = b; }),
       0, 1, [&](double t) { return O + X * (a * std::cosh(t)) + Y * (b * std::sinh(t)); },
       [&](double t) { return X * (a * std::sinh(t)) + Y * (b * std::cosh(t)); }},
      {"parabola", Make<CGAXOParabola>([&](auto& p) { p.position = frame; p.focalDistance = f; }), 0, 1,
       [&](double t) { return O + (X * (t * t) + Y * (2 * t)) * f; },
       [&](double t) { return (X * t + Y) * (2 * f); }},
      // Direction ratios of length 2: the parameter is not a length.
      {"line", Make<CGAXOLine>([](auto& l) { l.Set({1, 1, 1}, {9, 9, 9}, {0, 2, 0}, 5, 3); }), 0, 5,
       [](double t) { return CVector3d{1, 1 + 2 * t, 1}; }, [](double) { return CVector3d{0, 2, 0}; }},
  };
  for (const ClosedForm& c : cases) {
    SCOPED_TRACE(c.name);
    auto curve = Evaluator<EvaCurve>(c.key);
    EXPECT_EQ(curve->ParameterRange(), CInterval(c.start, c.end));
    std::vector<double> breaks;
    // These curves have no inner breaks, so the two ends are the whole list.
    EXPECT_EQ(curve->GetBreakPoints(breaks), 2);
    EXPECT_EQ(breaks, (std::vector<double>{c.start, c.end}));
    for (int i = 0; i <= 100; ++i) {
      const double t = c.start + (c.end - c.start) * i / 100;
      ExpectNearPoint(curve->PointAt(t), c.point(t), 1e-12, "point");
      ExpectNearPoint(curve->DerivativeAt(t, 0), c.derivative(t), 1e-12, "derivative");
    }
  }
}

TEST_F(GAXOCurveEvaluatorTest, ConicsFindTheParametersOfTheirPoints) {
  const CEntityKey axes = Placement({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  auto circle = Evaluator<EvaCurve>(Make<CGAXOCircle>([&](auto& c) { c.position = axes; c.radius = 2; }));
  ExpectNearPoint(circle->PointAt(kPi / 2), {0, 2, 0}, 1e-15);
  ExpectNearPoint(circle->DerivativeAt(0, 0), {0, 2, 0}, 1e-15);
  // The angle is given within the curve's range, so a point on the negative y axis is at 3 pi / 2
  // and not at -pi / 2.
  EXPECT_NEAR(circle->ParameterOf({0, -2, 0}), 3 * kPi / 2, 1e-15);
  // The start point belongs to both ends of the closed range; 0 is the answer expected, not 2 pi.
  EXPECT_EQ(circle->ParameterOf({2, 0, 0}), 0.0);
  EXPECT_TRUE(circle->IsClosed());
  auto ellipse = Evaluator<EvaCurve>(Make<CGAXOEllipse>([&](auto& e) {
    e.position = axes;
    e.semiAxis1 = 3;
    e.semiAxis2 = 1;
  }));
  ExpectNearPoint(ellipse->PointAt(90), {0, 1, 0}, 1e-15);
  ExpectNearPoint(ellipse->DerivativeAt(0, 0), {0, kPi / 180, 0}, 1e-15);
  // Degrees make the numbers larger, hence the wider tolerance than for the circle.
  EXPECT_NEAR(ellipse->ParameterOf({-3, 0, 0}), 180, 1e-12);
  auto parabola = Evaluator<EvaCurve>(Make<CGAXOParabola>([&](auto& p) { p.position = axes; p.focalDistance = 1; }));
  ExpectNearPoint(parabola->PointAt(1), {1, 2, 0}, 1e-15);
  // The point is not on the curve, which passes (4, 4, 0) at t = 2. The parameter follows from y
  // alone: 4 / (2 * 1) = 2.
  EXPECT_EQ(parabola->ParameterOf({0, 4, 0}), 2.0);
  EXPECT_FALSE(parabola->IsClosed());
  // Without a position the conic lies on the model axes.
  auto unplaced = Evaluator<EvaCurve>(Make<CGAXOCircle>([](auto& c) { c.radius = 1; }));
  ExpectNearPoint(unplaced->PointAt(0), {1, 0, 0}, 1e-15);
}

TEST_F(GAXOCurveEvaluatorTest, APositionOfAnotherClassIsRefused) {
  // An existing entity, so the refusal is about its class and not about a missing key.
  const CEntityKey point = Make<CGAXOCartesianPoint>([](auto&) {});
  EXPECT_EQ(FailureOf(Make<CGAXOCircle>([&](auto& c) { c.position = point; })).first, 8026);
  EXPECT_EQ(FailureOf(Make<CGAXOHyperbola>([&](auto& c) { c.position = point; })).first, 8026);
}

TEST_F(GAXOCurveEvaluatorTest, PolylinesRunOneUnitPerSegment) {
  const CEntityKey key = Make<CGAXOPolyline>([](auto& p) {
    p.pointCount = 3;
    p.x = {0, 1, 1};
    p.y = {0, 0, 2};
    p.z = {0, 0, 0};
  });
  auto polyline = Evaluator<EvaCurve>(key);
  // Three points make two segments of one unit each, whatever their lengths.
  EXPECT_EQ(polyline->ParameterRange(), CInterval(0, 2));
  ExpectNearPoint(polyline->PointAt(2), {1, 2, 0}, 0);
  ExpectNearPoint(polyline->PointAt(1.5), {1, 1, 0}, 0);
  // At the corner the side chooses the segment: -1 the one before, 0 the one after. With one unit
  // per segment the derivative is the whole segment vector, here of length 2 on the second.
  ExpectNearPoint(polyline->DerivativeAt(1, -1), {1, 0, 0}, 0);
  ExpectNearPoint(polyline->DerivativeAt(1, 0), {0, 2, 0}, 0);
  // Outside the range the first and last segments run on straight: t = 3 is one more step of (0,
  // 2, 0) beyond (1, 2, 0).
  ExpectNearPoint(polyline->PointAt(-0.5), {-0.5, 0, 0}, 0);
  ExpectNearPoint(polyline->PointAt(3), {1, 4, 0}, 0);
  // One point, or lists shorter than the count, is no curve.
  EXPECT_EQ(FailureOf(Make<CGAXOPolyline>([](auto& p) { p.pointCount = 1; p.x = p.y = p.z = {0}; })).first, 8017);
  // The count claims four points where the lists hold two.
  EXPECT_EQ(FailureOf(Make<CGAXOPolyline>([](auto& p) { p.pointCount = 4; p.x = p.y = p.z = {0, 1}; })).first, 8017);
}

template <class T>
std::function<void(T&)> Spline(int degree, int count, std::int32_t closed = -1) {
  // Captures by value, since the function is used after Spline() has returned.
  return [=](T& c) {
    c.degree = degree;
    c.controlPointCount = count;
    for (int i = 0; i < count; ++i) {
      // The points are (i, i % 2, i * i / 2), so point 3 is (3, 1, 4.5). They are appended, so the
      // entity's lists must be empty beforehand.
      c.x.push_back(i);
      c.y.push_back(i % 2);
      c.z.push_back(0.5 * i * i);
    }
    c.closed = closed;
  };
}

TEST_F(GAXOCurveEvaluatorTest, TheClassDecidesTheKnots) {
  struct Case {
    const char* name;
    CEntityKey key;
    std::vector<double> knots;
  };
  // Each list has points + degree + 1 knots: 10, 11 and 7. The quasi-uniform curve gets single
  // inner knots, the Bezier curve repeats its inner knot 3 times, as often as its degree. The
  // third curve spells out its own: multiplicities 3, 1, 3 on the values 1, 1.5, 4.
  const Case cases[] = {
      {"quasi-uniform", Make<CGAXOQuasiUniformCurve>(Spline<CGAXOQuasiUniformCurve>(3, 6)),
       {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
      {"bezier", Make<CGAXOBezierCurve>(Spline<CGAXOBezierCurve>(3, 7)), {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
      {"with knots", Make<CGAXOBSplineCurveWithKnots>([](auto& c) {
         Spline<CGAXOBSplineCurveWithKnots>(2, 4)(c);
         c.knots = {3, {3, 1, 3}, {1, 1.5, 4}};
       }),
       {1, 1, 1, 1.5, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto curve = Evaluator<EvaRationalBSplineCurve>(c.key);
    EXPECT_EQ(curve->Spline().Knots().values, c.knots);
    EXPECT_EQ(curve->ParameterRange(), CInterval(c.knots.front(), c.knots.back()));
  }
}

TEST_F(GAXOCurveEvaluatorTest, SplinesTheKernelCannotUseAreRefused) {
  // Makes sure the line found below comes from this failure and not from an earlier one.
  log.Clear();
  // Degree 3 needs at least four control points; this curve has three.
  EXPECT_EQ(FailureOf(Make<CGAXOBezierCurve>(Spline<CGAXOBezierCurve>(3, 3))).first, 8017);
  // An ASSERT because back() on an empty list is undefined.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().text.ToUtf8().find("too few knots"), std::string::npos);
  // Three points of degree 2 need 3 + 2 + 1 = 6 knots, which multiplicities 3 and 3 supply.
  const auto knotted = [](GAXOKnots knots, std::vector<double> weights) {
    return [=](CGAXORationalBSplineCurveWithKnots& c) {
      Spline<CGAXORationalBSplineCurveWithKnots>(2, 3)(c);
      c.knots = knots;
      c.weights = weights;
    };
  };
  // The converter's setters can store what a record read would refuse; the evaluator refuses it too.
  EXPECT_EQ(FailureOf(Make<CGAXORationalBSplineCurveWithKnots>(knotted({2, {3, 3}, {0, 1}}, {1, 1, 1}))).first, 0);
  // Each call from here on spoils one thing in the set accepted above: falling knot values, five
  // knots instead of six, a zero weight, a missing weight.
  EXPECT_EQ(FailureOf(Make<CGAXORationalBSplineCurveWithKnots>(knotted({2, {3, 3}, {1, 0}}, {1, 1, 1}))).first, 8015);
  EXPECT_EQ(FailureOf(Make<CGAXORationalBSplineCurveWithKnots>(knotted({2, {3, 2}, {0, 1}}, {1, 1, 1}))).first, 8015);
  EXPECT_EQ(FailureOf(Make<CGAXORationalBSplineCurveWithKnots>(knotted({2, {3, 3}, {0, 1}}, {1, 0, 1}))).first, 8015);
  EXPECT_EQ(FailureOf(Make<CGAXORationalBSplineCurveWithKnots>(knotted({2, {3, 3}, {0, 1}}, {1, 1}))).first, 8015);
  // Three x and z values but only two y values.
  EXPECT_EQ(FailureOf(Make<CGAXOBezierCurve>([](auto& c) {
              Spline<CGAXOBezierCurve>(2, 3)(c);
              c.y.pop_back();
            })).first,
            8015);
}

TEST_F(GAXOCurveEvaluatorTest, AClosedSplineEndsExactlyAtItsStart) {
  // The control points run from (0, 0, 0) to (5, 1, 12.5), so the ends meet because of the closed
  // flag and not by their geometry. IsClosed() is expected to stay false all the same.
  auto curve = Evaluator<EvaCurve>(Make<CGAXOQuasiUniformCurve>(Spline<CGAXOQuasiUniformCurve>(3, 6, 1)));
  EXPECT_EQ(curve->PointAt(curve->ParameterRange().hi), curve->PointAt(curve->ParameterRange().lo));
  EXPECT_FALSE(curve->IsClosed());
}

TEST_F(GAXOCurveEvaluatorTest, TrimmedCurvesRunFromTrimOneToTrimTwo) {
  const CEntityKey axes = Placement({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  const CEntityKey circle = Make<CGAXOCircle>([&](auto& c) { c.position = axes; c.radius = 1; });
  const auto trimmed = [&](CEntityKey basis, GAXOTrim one, GAXOTrim two) {
    return Evaluator<EvaCurve>(Make<CGAXOTrimmedCurve>([&](auto& t) {
      t.basisCurve = basis;
      t.trim1 = one;
      t.trim2 = two;
    }));
  };
  // Flag, parameter, point: the flag is true when the trim is given by its point and false when by
  // its parameter. Two equal parameters of 0 give the full circle below.
  const GAXOTrim none{false, 0, {-1, -1, -1}};
  // The second trim lies before the first, so one period is added to it: 1 + 2 pi is about 7.28.
  auto wrapped = trimmed(circle, {false, 5, {-1, -1, -1}}, {false, 1, {-1, -1, -1}});
  EXPECT_EQ(wrapped->ParameterRange(), CInterval(5, 1 + 2 * kPi));
  // The trimmed curve keeps the basis parameter, so 7 is the circle's angle 7 - 2 pi, about 0.72.
  ExpectNearPoint(wrapped->PointAt(7), {std::cos(7 - 2 * kPi), std::sin(7 - 2 * kPi), 0}, 1e-15);
  auto byPoints = trimmed(circle, {true, -1, {0, 1, 0}}, {true, -1, {-1, 0, 0}});
  EXPECT_NEAR(byPoints->ParameterRange().lo, kPi / 2, 1e-15);
  EXPECT_NEAR(byPoints->ParameterRange().hi, kPi, 1e-15);
  auto full = trimmed(circle, none, none);
  EXPECT_EQ(full->ParameterRange(), CInterval(0, 2 * kPi));
  // A line maps every point to its range start, so two point trims wrap once over the whole line.
  const CEntityKey line = Line({0, 0, 0}, {4, 0, 0}, true);
  // Both points map to 0. The equal ends then move apart by the line's range of 4, which gives 0
  // to 4 and not 1 to 3.
  auto onLine = trimmed(line, {true, -1, {1, 0, 0}}, {true, -1, {3, 0, 0}});
  EXPECT_EQ(onLine->ParameterRange(), CInterval(0, 4));
  std::vector<double> breaks;
  EXPECT_EQ(onLine->GetBreakPoints(breaks), 2);
  // A basis the factory has no evaluator for.
  const CEntityKey cylinder = Make<CGAXOCylindricalSurface>([](auto&) {});
  // The code pair is the same as for a composite curve segment with such a parent.
  EXPECT_EQ(FailureOf(Make<CGAXOTrimmedCurve>([&](auto& t) { t.basisCurve = cylinder; })),
            (std::pair<int, int>{8015, 178}));
}

class GAXOCompositeCurveTest : public GAXOCurveEvaluatorTest {
protected:
  // Segment 0: a line over [0, 2] along x; segment 1: y = 10 + s over [5, 6] (a trimmed line).
  CEntityKey TwoSegments() {
    const CEntityKey first = Line({0, 0, 0}, {2, 0, 0}, true);
    // Its parameter is the length along it, so 5 lies at y = 15 and the trimmed part runs from y =
    // 15 to 16.
    const CEntityKey basis = Line({0, 10, 0}, {0, 20, 0}, true);
    const CEntityKey second = Make<CGAXOTrimmedCurve>([&](auto& t) {
      t.basisCurve = basis;
      t.trim1 = {false, 5, {-1, -1, -1}};
      t.trim2 = {false, 6, {-1, -1, -1}};
    });
    std::vector<CEntityKey> segments;
    for (const CEntityKey parent : {first, second})
      segments.push_back(Make<CGAXOCompositeCurveSegment>([&](auto& s) { s.parentCurve = parent; }));
    return Make<CGAXOCompositeCurve>([&](auto& c) {
      c.segments = segments;
      c.segmentCount = 2;
    });
  }
};

TEST_F(GAXOCompositeCurveTest, SegmentsFollowOneAnotherOnTheCumulativeTable) {
  auto composite = Evaluator<EvaCurve>(TwoSegments());
  // The segment ranges add up: 2 for the first and 6 - 5 = 1 for the second.
  EXPECT_EQ(composite->ParameterRange(), CInterval(0, 3));
  struct Case {
    double t;
    int side;
    CVector3d point;
  };
  // Composite parameter 2.5 is 0.5 into the second segment, so 5.5 on its own range and y = 15.5.
  // At the joint 2 side 0 takes the second segment and side -1 the first. Below 0 the first
  // segment runs on.
  const Case cases[] = {
      {2.5, 0, {0, 15.5, 0}}, {2, -1, {2, 0, 0}}, {2, 0, {0, 15, 0}}, {3, 0, {0, 16, 0}}, {-1, 0, {-1, 0, 0}},
      {0.5, 0, {0.5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " side " << c.side);
    // The side reaches the point through the derivative's segment choice.
    const CVector3d derivative = composite->DerivativeAt(c.t, c.side);
    // The expected y tells the segment: 0 on the first, 15 or more on the second.
    ExpectNearPoint(derivative, c.point.y != 0 ? CVector3d{0, 1, 0} : CVector3d{1, 0, 0}, 0);
    // PointAt() takes no side, so the row with side -1 is checked by its derivative alone.
    if (c.side == 0) ExpectNearPoint(composite->PointAt(c.t), c.point, 1e-15);
  }
  std::vector<double> breaks;
  EXPECT_EQ(composite->GetBreakPoints(breaks), 3);
  EXPECT_EQ(breaks, (std::vector<double>{0, 2, 3}));
  EXPECT_FALSE(composite->IsClosed());
}

TEST_F(GAXOCompositeCurveTest, EmptyOrMiscountedCompositesAreBadInput) {
  EXPECT_EQ(FailureOf(Make<CGAXOCompositeCurve>([](auto&) {})), (std::pair<int, int>{8017, 28}));
  const CEntityKey segment = Make<CGAXOCompositeCurveSegment>([&](auto& s) { s.parentCurve = Line({0, 0, 0}, {1, 0, 0}); });
  // One segment where the count says two.
  EXPECT_EQ(FailureOf(Make<CGAXOCompositeCurve>([&](auto& c) {
              c.segments = {segment};
              c.segmentCount = 2;
            })).first,
            8017);
  // A segment whose parent has no evaluator.
  const CEntityKey cylinder = Make<CGAXOCylindricalSurface>([](auto&) {});
  // The segment is evaluated directly here, without a composite around it.
  const CEntityKey orphan = Make<CGAXOCompositeCurveSegment>([&](auto& s) { s.parentCurve = cylinder; });
  EXPECT_EQ(FailureOf(orphan), (std::pair<int, int>{8015, 178}));
}

TEST_F(GAXOCompositeCurveTest, ReferenceCyclesEndAtTheDepthLimit) {
  // The segment and the composite each need the other's key. The segment is therefore created
  // empty, the composite built on it, and the parent filled in afterwards.
  CEntityKey segment = db->NewKey();
  ASSERT_TRUE(db->CreateEntity(CGAXOCompositeCurveSegment::kTypeNumber, segment));
  const CEntityKey composite = Make<CGAXOCompositeCurve>([&](auto& c) {
    c.segments = {segment};
    c.segmentCount = 1;
  });
  {
    // The block releases the write pointer before the curve is evaluated.
    CTypedDtbObjectPtrW<CGAXOCompositeCurveSegment> s(db.get(), segment, true);
    s->parentCurve = composite;
  }
  // The recursion has to end in an ordinary failure code instead of exhausting the stack.
  EXPECT_EQ(FailureOf(composite).first, 8017);
}

}  // namespace
