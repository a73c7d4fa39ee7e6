/*
 * Exercises the services of curve evaluators: transformed evaluation, polyline sampling, boxes and
 * chord tests, along with point curves and curves measured by length. A polyline entity and a
 * quadratic spline are defined here, while the straight TestLine comes from the fixture namespace.
 * A length curve ties several parts together: it turns a length into a parameter with a stored
 * polyline, then asks the underlying curve for the point there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/CurvePolylineEntity.h"
#include "Evaluator/EvaLengthCurve.h"
#include "Evaluator/EvaPoint.h"
#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "Evaluator/PolynomialFlagTest.h"
#include "EvaluatorFixture.h"
#include "ExpectFailure.h"

namespace {

using namespace fixture;

constexpr std::int32_t kPolylineType = 9905;

// Joins a database entity with the polyline interface, so the length curve can reach the points
// through a key. Entries of the two vectors pair up by index.
class TestPolyline : public CEntityBase, public CCurvePolylineEntity {
public:
  TestPolyline() : CEntityBase(kPolylineType) {}
  void GetFirstPolyline(std::vector<CVector3d>& p, std::vector<double>& t) const override {
    p = points;
    t = parameters;
  }
  std::vector<CVector3d> points;
  std::vector<double> parameters;
};

// A quadratic arc-like spline through (0,0,0), (1,1,0), (2,0,0) with the middle weight given.
class TestSplineCurve : public EvaRationalBSplineCurve {
public:
  TestSplineCurve(CEntityDatabase* db, CEntityKey key, bool polynomial, double middleWeight)
      : EvaRationalBSplineCurve(db, key, CEntityKey(), 0, 0, CEntityKey()) {
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0}, z[] = {0, 0, 0};
    SetSizes(2, 2, 1);
    SetControlPoints(x, y, z);
    SetBezierKnots();
    SetPlanarity(true, {0, 0, 1}, false);
    const double w[] = {1, middleWeight, 1};
    SetWeights(polynomial, w);
    SetFullParameterRange();
  }
};

class EvaCurveServicesTest : public EvaluatorDatabaseTest {
protected:
  EvaCurveServicesTest() {
    RegisterEntityClass(kPolylineType, [](std::int32_t) -> CEntityBase* { return new TestPolyline(); });
  }
  // The polynomial flag test is set through a free function and would outlive the fixture, so it
  // is removed here before it can affect a later test.
  ~EvaCurveServicesTest() override { SetPolynomialFlagUnreliableTest(nullptr); }
};

TEST_F(EvaCurveServicesTest, SplineCurveAppliesItsOwnTransformation) {
  const CEntityKey key = Create(kCurveType);
  const CEntityKey turn = Matrix({true, {0, 0, 1}});
  Edit<TestGeometry>(key, [&](TestGeometry& g) { g.SetSecondReference(turn); });
  TestSplineCurve curve(&db, key, true, 1.0);
  EXPECT_EQ(curve.ParameterRange(), CInterval(0, 1));
  // The quarter turn sends (x, y) to (-y, x) and the shift adds 1 to z: the end (2, 0, 0) becomes
  // (0, 2, 1). The start derivative 2 * (1, 1, 0) is turned but not shifted.
  EXPECT_EQ(curve.PointAt(1.0), CVector3d(0, 2, 1));
  EXPECT_EQ(curve.DerivativeAt(0.0, 0), CVector3d(-2, 2, 0));
}

TEST_F(EvaCurveServicesTest, UnreliablePolynomialFlagsAreDropped) {
  SetPolynomialFlagUnreliableTest([](const CString& sender, const CString&) { return sender == CString(u"OLDCAD"); });
  struct Case {
    const char* sender;
    double middleWeight;
    double y;  // at t = 0.5
  };
  // Rational: (0.5 * w) / (0.5 + 0.5 * w) with w = 3 gives 0.75; polynomial 0.5.
  const Case cases[] = {{"OLDCAD", 3.0, 0.75}, {"OTHER", 3.0, 0.5}, {"OLDCAD", 1.0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    const CEntityKey key = Create(kCurveType);
    const CEntityKey source = CreateSourceEntity(&db, u"a.igs", CString::FromUtf8(c.sender), u"1", 1.0f);
    Edit<TestGeometry>(key, [&](TestGeometry& g) { g.SetSourceReference(source); });
    // Each case claims to be polynomial; the weight 3 takes effect just when the sender makes that
    // claim unreliable.
    TestSplineCurve curve(&db, key, true, c.middleWeight);
    EXPECT_DOUBLE_EQ(curve.PointAt(0.5).y, c.y);
  }
}

TEST_F(EvaCurveServicesTest, SamplePolylineClosesTheSampledSpans) {
  const CEntityKey key = Create(kCurveType);
  TestLine line(&db, key, CEntityKey(), 0, 0, CEntityKey());
  // Three points are already present, so the 21 samples get indices 3 to 23 and the last word
  // repeats 3 to close the loop. Samples step by 10 / 20 = 0.5.
  std::vector<CVector3f> points(3);
  std::vector<std::uint32_t> words;
  line.SamplePolyline(points, words);
  ASSERT_EQ(points.size(), 3u + 21);
  ASSERT_EQ(words.size(), 22u);
  EXPECT_EQ(words.front(), 3u);
  EXPECT_EQ(words[20], 23u);
  EXPECT_EQ(words.back(), words.front());
  EXPECT_EQ(points[3], CVector3f(0, 0, 0));
  EXPECT_EQ(points[4].x, 0.5f);
  EXPECT_EQ(points.back(), CVector3f(10, 0, 0));
  CInterval x, y, z;
  EXPECT_TRUE(line.SampleBox(x, y, z));
  EXPECT_EQ(x, CInterval(0, 10));
  EXPECT_EQ(y, CInterval(0, 0));
}

TEST_F(EvaCurveServicesTest, ChordDeviationIsMeasuredInModelSpace) {
  TestSplineCurve arc(&db, Create(kCurveType), false, 1.0);
  double t = 0;
  CVector3f p;
  // The arc's midpoint lies 0.5 above the chord from (0,0,0) to (2,0,0).
  EXPECT_TRUE(arc.ChordDeviates(0, 1, {0, 0, 0}, {2, 0, 0}, 0.24, t, p));
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(p, CVector3f(1, 0.5f, 0));
  // The tolerance is compared with the squared distance: 0.5 * 0.5 = 0.25 lies between 0.24 and
  // 0.26.
  EXPECT_FALSE(arc.ChordDeviates(0, 1, {0, 0, 0}, {2, 0, 0}, 0.26, t, p));
}

TEST_F(EvaCurveServicesTest, PointCurve) {
  EvaPoint point(&db, Create(kCurveType), CEntityKey(), 0, 0);
  point.SetPosition({1, 2, 3});
  std::vector<double> breaks;
  EXPECT_EQ(point.GetBreakPoints(breaks), 1);
  EXPECT_EQ(breaks, std::vector<double>{0.0});
  EXPECT_EQ(point.PointAt(-4), CVector3d(1, 2, 3));
  EXPECT_EQ(point.PointAt(7), CVector3d(1, 2, 3));
  EXPECT_EQ(point.DerivativeAt(0, 0), CVector3d());
  EXPECT_FALSE(point.IsClosed());
}

TEST_F(EvaCurveServicesTest, LengthCurveFollowsThePolyline) {
  const CEntityKey curveKey = Create(kCurveType);
  const CEntityKey polyline = Create(kPolylineType);
  Edit<TestPolyline>(polyline, [](TestPolyline& p) {
    p.points = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    p.parameters = {0, 1, 2};
  });
  EvaluatorHolder<EvaCurve> line(new TestLine(&db, curveKey, CEntityKey(), 0, 0, CEntityKey()));
  EvaluatorHolder<EvaCurve> byLength;
  byLength.Assign(CreateLengthCurveEvaluator(&db, curveKey, line, polyline));
  // The polyline's segments measure 3 and 4, so the range ends at 7. Length 5 is 2 of 4 into the
  // second segment, which is parameter 1.5.
  EXPECT_EQ(byLength->ParameterRange(), CInterval(0, 7));
  EXPECT_EQ(byLength->PointAt(5), CVector3d(1.5, 0, 0));
  // This is the underlying curve's derivative per parameter; it is not scaled by the 1/4 parameter
  // per unit of length that holds in this segment.
  EXPECT_EQ(byLength->DerivativeAt(5, 0), CVector3d(1, 0, 0));
  std::vector<double> breaks;
  EXPECT_EQ(byLength->GetBreakPoints(breaks), 2);
  // The underlying end lies beyond the polyline's last parameter and keeps its value.
  EXPECT_EQ(breaks, (std::vector<double>{0, 10}));
  EXPECT_FALSE(IsFree(polyline));
  // Replacing the content with an empty holder deletes the evaluator, which had kept its access to
  // the polyline until then.
  byLength = EvaluatorHolder<EvaCurve>();
  EXPECT_TRUE(IsFree(polyline));
}

TEST_F(EvaCurveServicesTest, LengthCurveRefusesBadPolylines) {
  const CEntityKey curveKey = Create(kCurveType);
  EvaluatorHolder<EvaCurve> line(new TestLine(&db, curveKey, CEntityKey(), 0, 0, CEntityKey()));
  const CEntityKey empty = Create(kPolylineType);
  ExpectSourceFailure([&] { delete CreateLengthCurveEvaluator(&db, curveKey, line, empty); }, 8017, kAnyLine);
  EXPECT_TRUE(IsFree(empty));
  ExpectSourceFailure([&] { delete CreateLengthCurveEvaluator(&db, curveKey, line, Create(9014)); }, 8026, 110);
}

}  // namespace
