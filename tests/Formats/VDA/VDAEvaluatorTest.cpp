// The VDA-FS evaluators against closed forms: points of the power-form polynomials written into the file, and
// derivatives with respect to each curve's and surface's own parameter, judged by finite differences.

#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Formats/VDA/Evaluators/EvaVDAClosedCurveSetOnSurface.h"
#include "Formats/VDA/Evaluators/EvaVDACurveOnSurface.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "VDAModel.h"

using namespace vda_testing;
using testing_support::TestDatabase;

namespace {

// Checks the evaluators made for VDA-FS entities against values worked out from the same numbers
// that were written into the file. A test loads a model, asks Evaluator for a curve, surface or
// face by statement name, and compares points with PowerCurve, PowerSurface or a formula, and
// derivatives with finite differences or exact values. Later tests cover the choice between
// parameter space and model space, transformations, the joining of loop pieces, and the log lines
// written when a piece leaves its range. Those log lines appear while the evaluator is made, so
// log is cleared after loading where they are counted.
constexpr double kPi = 3.141592653589793;

// The tolerance grows with the largest expected coordinate but is never less than relative itself.
// For an expected (1000, 0, 0) and 1e-12 all three coordinates may be off by 1e-9; for (0.5, 0, 0)
// by 1e-12. A relative of 0 asks for exact equality.
void ExpectNear(const CVector3d& actual, const std::array<double, 3>& expected, double relative) {
  const double scale = std::max({1.0, std::fabs(expected[0]), std::fabs(expected[1]), std::fabs(expected[2])});
  EXPECT_NEAR(actual.x, expected[0], relative * scale);
  EXPECT_NEAR(actual.y, expected[1], relative * scale);
  EXPECT_NEAR(actual.z, expected[2], relative * scale);
}

// Slope from b to a. A negative h is allowed when a lies before b: numerator and divisor both
// change sign, and the slope keeps its own. The callers compare it with the derivative at the
// middle of the step, where the error of a difference falls with the square of h.
std::array<double, 3> Difference(const std::array<double, 3>& a, const std::array<double, 3>& b, double h) {
  return {(a[0] - b[0]) / h, (a[1] - b[1]) / h, (a[2] - b[2]) / h};
}

// Turns an evaluated point into the form ExpectNear expects, so that two evaluated points can be
// compared with each other.
std::array<double, 3> Array(const CVector3d& v) { return {v.x, v.y, v.z}; }

class VDAEvaluatorTest : public ::testing::Test {
protected:
  VDAEvaluatorTest() {
    RegisterVDAGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    // Attached before the move below, after which sink is empty and the database owns the object.
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  // Makes the evaluator of one entity and holds it as a T. The tests pass representation 1 to ask
  // for parameter space and 2 to ask for model space; a curve on surface without a model curve
  // gives parameter space for both.
  template <class T>
  EvaluatorHolder<T> Evaluator(CEntityKey key, int representation = -1) {
    EvaluatorHolder<EvaSurface> none;
    EvaluatorHolder<T> holder;
    holder.Assign(CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, representation, CEntityKey()));
    return holder;
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text.ToUtf8());
    return lines;
  }

  // db comes first because scope is initialised from it.
  TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
};

// Some of the tests below load the same text without checking the load, so trouble in the shared
// model is easiest to recognise here.
TEST_F(VDAEvaluatorTest, TheModelReadsWhole) {
  LoadedFile file(db, ModelText());
  ASSERT_TRUE(file.loaded);
  EXPECT_TRUE(file.Messages().empty());
  EXPECT_TRUE(file.failedKeys.empty());
  // The FACE made its two loops.
  EXPECT_EQ(file.created.GetCount(), 2);
}

TEST_F(VDAEvaluatorTest, CurveSegmentsAreTheirPolynomials) {
  LoadedFile file(db, ModelText());
  auto curve = Evaluator<EvaCurve>(file.Named("CU1"));
  const PowerCurve closed = CubicCurve();
  EXPECT_EQ(curve->ParameterRange(), CInterval(0.0, 2.0));
  std::vector<double> breaks;
  // Three break points bound two segments, the ends of the range included.
  EXPECT_EQ(curve->GetBreakPoints(breaks), 3);
  constexpr double h = 1e-6;
  for (int i = 0; i <= 100; ++i) {
    const double t = 2.0 * i / 100.0;
    SCOPED_TRACE(t);
    ExpectNear(curve->PointAt(t), closed.Point(t), 1e-12);
    // One-sided differences stay inside the segment that owns t.
    const double a = t + h <= 2.0 && closed.Segment(t + h) == closed.Segment(t) ? t : t - h;
    // The step runs from a to a + h, and its middle is compared. At t = 2 the step is turned back
    // to [2 - h, 2], because a forward one would leave the range; just before an inner break it is
    // turned back as well, so that it does not mix two polynomials.
    ExpectNear(curve->DerivativeAt(a + h / 2, 0), Difference(closed.Point(a + h), closed.Point(a), h), 1e-6);
  }
}

TEST_F(VDAEvaluatorTest, SurfacePatchesAreTheirPolynomials) {
  LoadedFile file(db, ModelText());
  auto surface = Evaluator<EvaSurface>(file.Named("S1"));
  const PowerSurface closed = BicubicSurface();
  EXPECT_EQ(surface->URange(), CInterval(0.0, 4.0));
  EXPECT_EQ(surface->VRange(), CInterval(-1.0, 2.0));
  constexpr double h = 1e-6;
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      // 21 by 21 samples with both ends included. For j = 10, v is 0.5, the break between the two
      // rows of patches.
      const double u = 4.0 * i / 20.0, v = -1.0 + 3.0 * j / 20.0;
      SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v));
      ExpectNear(surface->Evaluate(u, v), closed.Point(u, v), 1e-12);
      // Differences taken towards the inside of the patch that owns the point.
      const double du = (u + h < 4.0 && !(u < 1.5 && u + h >= 1.5)) ? h : -h;
      // At v = 0.5 the step goes forward, as that value belongs to the upper patch. At v = 2 it
      // goes back, since 2 + h lies outside the surface.
      const double dv = (v + h < 2.0 && !(v < 0.5 && v + h >= 0.5)) ? h : -h;
      // With a negative du the middle u + du / 2 still lies between the two points that are
      // differenced.
      ExpectNear(surface->DerivativeU(u + du / 2, v), Difference(closed.Point(u + du, v), closed.Point(u, v), du), 1e-6);
      ExpectNear(surface->DerivativeV(u, v + dv / 2), Difference(closed.Point(u, v + dv), closed.Point(u, v), dv), 1e-6);
    }
  }
}

TEST_F(VDAEvaluatorTest, CircleFollowsItsAxes) {
  LoadedFile file(db, ModelText());
  auto circle = Evaluator<EvaCurve>(file.Named("C1"));
  EXPECT_EQ(circle->ParameterRange(), CInterval(0.0, kPi));
  for (int i = 0; i <= 100; ++i) {
    const double t = kPi * i / 100.0;
    // Centre (1, 2, 3), radius 2, axes x and z.
    ExpectNear(circle->PointAt(t), {1 + 2 * std::cos(t), 2, 3 + 2 * std::sin(t)}, 1e-12);
    // The length of the derivative is the radius, so the parameter is the angle in radians. At t =
    // 0 the point is (3, 2, 3) and the derivative (0, 0, 2).
    ExpectNear(circle->DerivativeAt(t, 0), {-2 * std::sin(t), 0, 2 * std::cos(t)}, 1e-12);
  }
}

TEST_F(VDAEvaluatorTest, CurveOnSurfaceIsTheSurfaceAtItsParameters) {
  LoadedFile file(db, ModelText());
  const PowerSurface closed = BicubicSurface();
  for (const int representation : {1, 2}) {
    // K1 names no model-space curve: both preferences evaluate in parameter space.
    auto cons = Evaluator<EvaVDACurveOnSurface>(file.Named("K1"), representation);
    EXPECT_EQ(cons->Representation(), PCurveRepresentation::ParameterSpace);
    EXPECT_EQ(cons->ParameterRange(), CInterval(0.0, 2.0));
    for (int i = 0; i <= 20; ++i) {
      const double t = 2.0 * i / 20.0;
      // K1 is the straight line u = 0.2 in the parameters of S1, with v running from -0.8 at t = 0
      // to 1.8 at t = 2. At t = 1 it crosses v = 0.5, where the patches meet.
      const double v = -0.8 + 2.6 * t / 2.0;
      ExpectNear(cons->PointAt(t), closed.Point(0.2, v), 1e-12);
      // The derivative is with respect to t: dv/dt = 2.6 / 2.
      const double h = 1e-6, a = t + h <= 2.0 ? t : t - h;
      ExpectNear(cons->DerivativeAt(a + h / 2, 0),
                 Difference(closed.Point(0.2, -0.8 + 1.3 * (a + h)), closed.Point(0.2, -0.8 + 1.3 * a), h), 1e-6);
    }
  }
}

TEST_F(VDAEvaluatorTest, ModelSpaceCurveOnSurfaceFollowsItsCurve) {
  VDACards cards;
  cards.Header(0);
  // The plane x = u, y = v over [0, 1] x [0, 1].
  cards.Statement("P", "SURF", {"1", "1", "0", "1", "0", "1", "2", "2", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0",
                                "0", "0"});
  // x = 0.25 + 0.5 t and y = 0.5 over [0, 1], so the curve leads from (0.25, 0.5, 0) to (0.75,
  // 0.5, 0).
  cards.Statement("M", "CURVE", {"1", "0", "1", "2", "0.25", "0.5", "0.5", "0", "0", "0"});
  // s1 > s2: the piece runs backwards along the model curve.
  cards.Statement("K", "CONS", LineCons("P", "M", 0, 1, 0.25, 0.5, 0.75, 0.5, 0.8, 0.2));
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.failedKeys.empty());
  auto cons = Evaluator<EvaVDACurveOnSurface>(file.Named("K"), 2);
  EXPECT_EQ(cons->Representation(), PCurveRepresentation::ModelSpace);
  // The range is reported in ascending order although s1 = 0.8 and s2 = 0.2; the reversal shows in
  // the points and in the sign of the derivative.
  EXPECT_EQ(cons->ParameterRange(), CInterval(0.2, 0.8));
  EXPECT_FALSE(cons->RangeExceeded());
  // At the range start the point is the model curve's end, (0.75, 0.5, 0).
  ExpectNear(cons->PointAt(0.2), {0.75, 0.5, 0.0}, 1e-12);
  ExpectNear(cons->PointAt(0.8), {0.25, 0.5, 0.0}, 1e-12);
  // x falls by 0.5 while the parameter covers 0.8 - 0.2 = 0.6, which gives about -0.833. Without
  // the scaling to the range the result would be -0.5.
  ExpectNear(cons->DerivativeAt(0.5, 0), {-0.5 / 0.6, 0.0, 0.0}, 1e-12);
  std::vector<double> breaks;
  cons->GetBreakPoints(breaks);
  // The model curve has a single segment, so just the two ends remain, in the terms of the piece's
  // own range and not the curve's [0, 1].
  EXPECT_EQ(breaks, (std::vector<double>{0.2, 0.8}));
}

TEST_F(VDAEvaluatorTest, SharedTransformationMovesEveryPointOnce) {
  LoadedFile file(db, ModelText());
  ASSERT_TRUE(file.failedKeys.empty());
  const PowerSurface closed = BicubicSurface();
  auto surface = Evaluator<EvaSurface>(file.Named("S2"));
  // Moved applies the matrix to the closed point once. A second application, or none, would miss
  // the tolerance.
  ExpectNear(surface->Evaluate(1.0, 0.25), Moved(closed.Point(1.0, 0.25)), 1e-12);
  // K5 lies on S2 and carries S2's TMAT itself.
  auto cons = Evaluator<EvaVDACurveOnSurface>(file.Named("K5"), 1);
  for (const double t : {0.0, 0.3, 1.0})
    ExpectNear(cons->PointAt(t), Moved(closed.Point(0.5 + 3.0 * t, 1.5 * t)), 1e-12);
}

TEST_F(VDAEvaluatorTest, LoopOnAMovedSurfaceMovesEveryPointOnce) {
  VDACards cards;
  cards.Header(0);
  cards.Statement("S", "SURF", BicubicSurface().Values());
  cards.Statement("K", "CONS", LineCons("S", "", 0, 1, 0.5, 0, 3.5, 1.5, 0, 1));
  cards.Statement("F", "FACE", {"S", "1", "1", "K", "0", "1"});
  cards.Statement("T", "TMAT", Reals(std::vector<double>(kMatrix.begin(), kMatrix.end())));
  // The surface and the curve on it both get T while the face does not, so the loop meets the
  // matrix on two of the entities it is made from.
  cards.Statement("L", "TLIST", {"T", "2", "S", "K"});
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.failedKeys.empty());
  const PowerSurface closed = BicubicSurface();
  auto face = Evaluator<EvaTrimmedSurface>(file.Named("F"));
  EvaPCurve& loop = *face->OuterBoundary();
  for (const double t : {0.0, 0.3, 1.0}) {
    // The loop's parameter t from 0 to 1 leads from (u, v) = (0.5, 0) to (3.5, 1.5); t = 0.3 gives
    // (1.4, 0.45). The next line evaluates the surface at the same place and must reach the same
    // moved point.
    ExpectNear(loop.PointAt(t), Moved(closed.Point(0.5 + 3.0 * t, 1.5 * t)), 1e-12);
    ExpectNear(face->BaseSurface()->Evaluate(0.5 + 3.0 * t, 1.5 * t), Moved(closed.Point(0.5 + 3.0 * t, 1.5 * t)), 1e-12);
  }
}

TEST_F(VDAEvaluatorTest, MovedFaceMovesItsSurfaceOnce) {
  const PowerSurface closed = BicubicSurface();
  // First the matrix is on the face alone, then on the face and its surface. The same moved point
  // is expected both times.
  for (const char* listed : {"F", "F, S"}) {
    SCOPED_TRACE(listed);
    VDACards cards;
    cards.Header(0);
    cards.Statement("S", "SURF", closed.Values());
    cards.Statement("K", "CONS", LineCons("S", "", 0, 1, 0.5, 0, 3.5, 1.5, 0, 1));
    cards.Statement("F", "FACE", {"S", "1", "1", "K", "0", "1"});
    cards.Statement("T", "TMAT", Reals(std::vector<double>(kMatrix.begin(), kMatrix.end())));
    // listed[1] picks the count of the TLIST: in "F" it is the terminating null character, so the
    // count is 1; in "F, S" it is the comma, so the count is 2.
    cards.Card(std::string("L        = TLIST / T, ") + (listed[1] ? "2, " : "1, ") + listed);
    LoadedFile file(db, cards.End().Text());
    ASSERT_TRUE(file.failedKeys.empty());
    auto face = Evaluator<EvaTrimmedSurface>(file.Named("F"));
    // The model point, the one the tessellations are made of.
    for (const double t : {0.0, 0.3, 1.0})
      ExpectNear(face->BaseSurface()->PointAt(0.5 + 3.0 * t, 1.5 * t), Moved(closed.Point(0.5 + 3.0 * t, 1.5 * t)),
                 1e-12);
  }
}

TEST_F(VDAEvaluatorTest, FaceIsItsSurfaceWithOuterLoopAndHole) {
  LoadedFile file(db, ModelText());
  auto face = Evaluator<EvaTrimmedSurface>(file.Named("F1"));
  ASSERT_TRUE(face->OuterBoundary());
  ASSERT_EQ(face->InnerBoundaries().size(), 1u);
  // Area enclosed by the loop in parameter space, from the cross products of 400 successive
  // chords: positive for a counter-clockwise loop, negative for a clockwise one. On the outer loop
  // a step is 5 / 400 = 0.0125, so the joints at 2, 3 and 4 fall on samples 160, 240 and 320 and
  // the straight sides give the area without cutting a corner.
  const auto signedArea = [](EvaPCurve& loop) {
    const CInterval range = loop.ParameterRange();
    double area = 0.0;
    CVector3d previous = loop.ParameterPointAt(range.lo);
    for (int i = 1; i <= 400; ++i) {
      const CVector3d p = loop.ParameterPointAt(range.lo + (range.hi - range.lo) * i / 400.0);
      area += previous.x * p.y - p.x * previous.y;
      previous = p;
    }
    return area / 2;
  };
  EvaPCurve& outer = *face->OuterBoundary();
  const CInterval range = outer.ParameterRange();
  // Five units along the loop: K1 over its two, the others one each; the loop closes.
  EXPECT_EQ(range, CInterval(0.0, 5.0));
  // The loop must close both in the surface's parameters and in space, hence the two comparisons.
  ExpectNear(outer.ParameterPointAt(range.lo), Array(outer.ParameterPointAt(range.hi)), 1e-12);
  ExpectNear(outer.PointAt(range.lo), Array(outer.PointAt(range.hi)), 1e-12);
  // K3 was named forwards: the loop turned it round so that it continues from K2's end.
  ExpectNear(outer.ParameterPointAt(3.5), {3.8, 0.5, 0.0}, 1e-12);
  // K3 takes the loop's parameters 3 to 4 and leads down from v = 1.8 to v = -0.8 at u = 3.8. Its
  // middle is therefore v = 0.5 and its slope -2.6; the positive sign would mean that the piece
  // was not turned round.
  ExpectNear(outer.ParameterDerivativeAt(3.5), {0.0, -2.6, 0.0}, 1e-12);
  // The exterior runs clockwise, the hole counter-clockwise.
  EXPECT_NEAR(signedArea(outer), -3.6 * 2.6, 1e-9);
  // The outer loop encloses (3.8 - 0.2) by (1.8 + 0.8), the hole one unit square.
  EXPECT_NEAR(signedArea(*face->InnerBoundaries()[0]), 1.0, 1e-9);
}

TEST_F(VDAEvaluatorTest, LoopPieceBeyondItsRangeFallsBackToTheFullRanges) {
  VDACards cards;
  cards.Header(0);
  cards.Statement("P", "SURF", {"1", "1", "0", "1", "0", "1", "2", "2", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0",
                                "0", "0"});
  cards.Statement("M", "CURVE", {"1", "0", "1", "2", "0", "1", "0", "0", "0", "0"});
  // The piece [0, 1.5] leaves the polynomials' [0, 1].
  cards.Statement("K", "CONS", LineCons("P", "M", 0, 1, 0, 0, 1, 0, 0, 1.5));
  cards.Statement("F", "FACE", {"P", "1", "1", "K", "0", "1.5"});
  LoadedFile file(db, cards.End().Text());
  // The overlong range does not fail the statements; it comes to light when the evaluator is made.
  ASSERT_TRUE(file.failedKeys.empty());
  // Drops what loading has logged, so that the two lines counted below come from making the
  // evaluator.
  log.Clear();
  auto face = Evaluator<EvaTrimmedSurface>(file.Named("F"));
  const auto lines = LogLines();
  // An ASSERT, because the lines are indexed next.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("VDA curve on surface K: PCurve s1-s2 range exceeds parametric range"), std::string::npos);
  EXPECT_NE(lines[1].find("Revaluing ranges for the pcurve"), std::string::npos);
  EXPECT_EQ(log.Lines()[0].severity, LogSeverity::Warning);
  EXPECT_EQ(log.Lines()[1].severity, LogSeverity::Warning | LogSeverity::DiagnosticFlag);
  // The loop still covers the 1.5 units that the statements gave it.
  EXPECT_EQ(face->OuterBoundary()->ParameterRange(), CInterval(0.0, 1.5));
}

TEST_F(VDAEvaluatorTest, FaceSegmentThatIsNoCurveOnSurfaceIsRefused) {
  VDACards cards;
  cards.Header(0);
  cards.Statement("P", "SURF", {"1", "1", "0", "1", "0", "1", "2", "2", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0",
                                "0", "0"});
  cards.Statement("M", "CURVE", {"1", "0", "1", "2", "0", "1", "0", "0", "0", "0"});
  cards.Statement("F", "FACE", {"P", "1", "1", "M", "0", "1"});
  LoadedFile file(db, cards.End().Text());
  // The FACE that names the CURVE M in place of a CONS is read without complaint. What M is
  // matters when the loop's evaluator is made, and the refusal comes there.
  ASSERT_TRUE(file.failedKeys.empty());
  try {
    Evaluator<EvaTrimmedSurface>(file.Named("F"));
    FAIL();
  } catch (const CExceptionSourceLocation& failure) {
    EXPECT_EQ(failure.MessageId(), 8015);
  }
}

// The plane x = u, y = v over [0, 1] x [0, 1], and the model line from (0, 0, 0) to (1, 0, 0).
const std::vector<std::string> kPlane = {"1", "1", "0", "1", "0", "1", "2", "2", "0", "1", "0", "0",
                                         "0", "0", "1", "0", "0", "0", "0", "0"};
// One segment over [0, 1] of order 2, then two coefficients for each coordinate: x = 0 + 1 t, y =
// 0, z = 0.
const std::vector<std::string> kModelLine = {"1", "0", "1", "2", "0", "1", "0", "0", "0", "0"};

TEST_F(VDAEvaluatorTest, EndsDegenerateSegmentsAndEmptyRanges) {
  VDACards cards;
  cards.Header(0);
  cards.Statement("P", "SURF", kPlane);
  // One segment over [0, 2]: x = 1 + 2 x_local; and a constant of order 1.
  cards.Statement("O", "CURVE", {"1", "0", "2", "2", "1", "2", "0", "0", "0", "0"});
  cards.Statement("Z", "CURVE", {"1", "0", "1", "1", "4", "5", "6"});
  // A model curve whose range is one value.
  cards.Statement("E", "CURVE", {"1", "1", "1", "2", "7", "1", "8", "1", "9", "1"});
  cards.Statement("A", "CIRCLE", Reals({0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 2, 1}));
  cards.Statement("KE", "CONS", LineCons("P", "E", 0, 1, 0, 0, 1, 0, 0, 1));
  // Leaves the plane's box at u = 1.5.
  cards.Statement("KO", "CONS", LineCons("P", "", 0, 1, 0.5, 0.5, 1.5, 0.5, 0, 1));
  cards.Statement("F0", "FACE", {"P", "0"});
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.failedKeys.empty());

  auto one = Evaluator<EvaCurve>(file.Named("O"));
  // The local parameter is t / 2, so t = 2 gives 1 + 2 * 1 = 3. At t = 3 it is 1.5, beyond the
  // segment, and the same polynomial gives 4. The slope in t is 2 / 2 = 1.
  ExpectNear(one->PointAt(2.0), {3, 0, 0}, 1e-15);
  ExpectNear(one->PointAt(3.0), {4, 0, 0}, 1e-15);   // extrapolated
  ExpectNear(one->DerivativeAt(3.0, 0), {1, 0, 0}, 1e-15);
  auto constant = Evaluator<EvaCurve>(file.Named("Z"));
  ExpectNear(constant->PointAt(0.3), {4, 5, 6}, 0);
  ExpectNear(constant->DerivativeAt(0.3, 0), {0, 0, 0}, 0);
  // An arc from 2 back to 1 keeps its range as given.
  EXPECT_EQ(Evaluator<EvaCurve>(file.Named("A"))->ParameterRange(), CInterval(2.0, 1.0));

  auto pinned = Evaluator<EvaVDACurveOnSurface>(file.Named("KE"), 2);
  ASSERT_EQ(pinned->Representation(), PCurveRepresentation::ModelSpace);
  // The range of E runs from 1 to 1 and has no length to spread the piece over, so the start of
  // its polynomials, (7, 8, 9), is the answer for all three parameters.
  for (const double t : {0.0, 0.4, 1.0}) ExpectNear(pinned->PointAt(t), {7, 8, 9}, 0);
  auto outside = Evaluator<EvaVDACurveOnSurface>(file.Named("KO"), 1);
  // The line ends at u = 1.5. The model point is taken at the edge u = 1 of the plane, while the
  // parameter point on the next line keeps 1.5.
  ExpectNear(outside->PointAt(1.0), {1, 0.5, 0}, 0);
  ExpectNear(outside->ParameterPointAt(1.0), {1.5, 0.5, 0}, 1e-15);

  auto bare = Evaluator<EvaTrimmedSurface>(file.Named("F0"));
  // A FACE with a loop count of 0 gives a null outer boundary, which must be tested before it is
  // dereferenced. The base surface is there all the same.
  EXPECT_EQ(bare->OuterBoundary(), nullptr);
  EXPECT_EQ(bare->InteriorBoundaryCount(), 0);
  EXPECT_NE(bare->BaseSurface(), nullptr);
}

// One FACE and the loop expected of it. preference is what the test asks for and representation
// what the loop must report; they differ when a piece has no model curve.
struct LoopCase {
  const char* name;
  std::vector<std::string> face;  // the FACE's parameters after its surface
  int preference;
  int representation;
  std::vector<std::string> log;  // the lines logged while the loop is made
  CInterval range;
};

TEST_F(VDAEvaluatorTest, LoopsChooseTheirSpaceAndMendTheirPieces) {
  // KA along v = 0 and KB along u = 1, both with their model curves; KC like KB without one.
  VDACards cards;
  cards.Header(0);
  cards.Statement("P", "SURF", kPlane);
  cards.Statement("M", "CURVE", kModelLine);
  // x = 1 and y = t, so MB leads from (1, 0, 0) to (1, 1, 0) and continues where M ends.
  cards.Statement("MB", "CURVE", {"1", "0", "1", "2", "1", "0", "0", "1", "0", "0"});
  cards.Statement("KA", "CONS", LineCons("P", "M", 0, 1, 0, 0, 1, 0, 0, 1));
  cards.Statement("KB", "CONS", LineCons("P", "MB", 0, 1, 1, 0, 1, 1, 0, 1));
  cards.Statement("KC", "CONS", LineCons("P", "", 0, 1, 1, 0, 1, 1, 0, 1));
  // One piece without a model curve takes the whole loop to parameter space. In the last case the
  // range of KA, 0 to 1.5, is too long, and both pieces go back to their full ranges: the loop
  // covers 1 + 1 = 2, not 1.5 + 0.75 = 2.25.
  const std::vector<LoopCase> cases = {
      {"model curves throughout", {"1", "2", "KA", "0", "1", "KB", "0", "1"}, 2, PCurveRepresentation::ModelSpace, {},
       {0, 2}},
      {"one piece in parameter space only", {"1", "2", "KA", "0", "1", "KC", "0", "1"}, 2,
       PCurveRepresentation::ParameterSpace, {}, {0, 2}},
      {"parameter space asked for", {"1", "2", "KA", "0", "1", "KB", "0", "1"}, 1, PCurveRepresentation::ParameterSpace,
       {}, {0, 2}},
      {"a piece beyond its curve's range", {"1", "2", "KA", "0", "1.5", "KC", "0.25", "1"}, 1,
       PCurveRepresentation::ParameterSpace,
       {"VDA closed curve set on surface KA: curve 0:  invalid start point (1.500000). Setting to 1.000000.",
        "Revaluing ranges for the pcurve"},
       {0, 2}},
  };
  // The faces F0 to F3 share one file and one load; the number is the index of the case.
  for (std::size_t i = 0; i < cases.size(); ++i) cards.Statement("F" + std::to_string(i), "FACE", Join({{"P"}, cases[i].face}));
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.failedKeys.empty());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const LoopCase& c = cases[i];
    SCOPED_TRACE(c.name);
    log.Clear();
    auto face = Evaluator<EvaTrimmedSurface>(file.Named(("F" + std::to_string(i)).c_str()), c.preference);
    ASSERT_NE(face->OuterBoundary(), nullptr);
    EvaPCurve& loop = *face->OuterBoundary();
    EXPECT_EQ(loop.Representation(), c.representation);
    const std::vector<std::string> lines = LogLines();
    // Stops here on a different number of lines, because c.log is indexed by the lines found.
    ASSERT_EQ(lines.size(), c.log.size());
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_NE(lines[k].find(c.log[k]), std::string::npos) << lines[k];
    EXPECT_EQ(loop.ParameterRange(), c.range);
    // Along KA, then up KB (or KC); past the end the loop stays at the end of its last piece.
    ExpectNear(loop.PointAt(0.5), {0.5, 0, 0}, 1e-15);
    // For the range [0, 2] this asks for the parameter 5.
    ExpectNear(loop.PointAt(c.range.hi + 3.0), {1, 1, 0}, 1e-15);
  }
}

}  // namespace
