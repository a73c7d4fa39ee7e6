// IGES curve files read and evaluated: every curve kind against its closed form, the directory structure
// entities (matrices, colour definitions), and the records whose counts or data no curve can be made of.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IGESLoadFixture.h"
#include "Database/ColourDefinition.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/EvaIGESCompositeCurve.h"
#include "Formats/IGES/Entities/Structure/IGESColorDefinition.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Curves/IGESConicArc.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

using iges_testing::Curve;
using iges_testing::Entity;
using iges_testing::ExpectNear;
using iges_testing::File;
using testing_support::TestDatabase;

namespace {

// Writes small IGES files, loads them and checks the curves that come out against values worked
// out by hand. Load returns one key per entity in file order, Evaluate turns a key into a curve,
// and Logged looks for a message. Messages and pointers use directory entry numbers, not indices:
// the entity at index i is entry 2i+1, so keys[3] is entry 7. Some tests read the stored entities
// through typed pointers instead, and the chaining test calls the composite evaluator's static
// functions without a file.
constexpr double kPi = 3.14159265358979323846;

class IGESCurvesTest : public iges_testing::IGESLoadTest {};

TEST_F(IGESCurvesTest, CurvesMatchTheirClosedForms) {
  File file;
  // The ellipse 9x² + 25y² = 225 has half axes 5 and 3, the hyperbola is x² - y² = 1 between
  // parameters -0.5 and 0.5, and the parabola is y = 2x² from x = 0 to 1. The spline's one segment
  // has the coefficients of x = t, y = t². The last numbers of the conic records are the start and
  // end points.
  file.entities = {
      Curve(110, "110,0.,0.,0.,10.,5.,0.;"),
      Curve(100, "100,2.,0.,0.,10.,0.,0.,10.;"),
      Curve(104, "104,9.,0.,25.,0.,0.,-225.,1.,5.,0.,-5.,0.;", 1),
      Curve(104, "104,1.,0.,-1.,0.,0.,-1.,0.," + std::to_string(1 / std::cos(-0.5)) + "," +
                     std::to_string(std::tan(-0.5)) + "," + std::to_string(1 / std::cos(0.5)) + "," +
                     std::to_string(std::tan(0.5)) + ";",
            2),
      Curve(104, "104,2.,0.,0.,0.,-1.,0.,0.,0.,0.,1.,2.;", 3),
      Curve(106, "106,2,3,0.,0.,0.,1.,0.,0.,1.,1.,1.;", 12),
      Curve(112, "112,3,1,3,1,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.,1.,1.,0.,0.,1.,2.,0.,0.,0.,0.,0.,0.;"),
      Curve(126, "126,2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.,0.70710678118654752,1.,1.,0.,0.,1.,1.,0.,0.,1.,0.,"
                 "0.,1.,0.,0.,1.;"),
      Curve(116, "116,1.,2.,3.,0;"),
  };
  const auto keys = Load(file);
  // Checked first, because a record left out would make the evaluations below fail for a less
  // clear reason.
  ASSERT_EQ(loaded_.size(), file.entities.size()) << ::testing::PrintToString(messages_);

  const auto line = Evaluate(keys[0]);
  ASSERT_TRUE(line);
  ExpectNear(line->PointAt(0.5), {5, 2.5, 0}, 1e-12);
  // A line runs over 0 to 1, so its derivative is end minus start, (10, 5, 0), not a unit vector.
  ExpectNear(line->DerivativeAt(0.3, 0), {10, 5, 0}, 1e-12);
  CVector3d origin, direction;
  EXPECT_TRUE(line->GetLine(origin, direction));

  const auto arc = Evaluate(keys[1]);
  ASSERT_TRUE(arc);
  EXPECT_DOUBLE_EQ(arc->ParameterRange().lo, 0.0);
  EXPECT_DOUBLE_EQ(arc->ParameterRange().hi, kPi / 2);
  ExpectNear(arc->PointAt(kPi / 4), {10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 2}, 1e-12);
  ExpectNear(arc->DerivativeAt(kPi / 4, 0), {-10 * std::sin(kPi / 4), 10 * std::cos(kPi / 4), 0}, 1e-12);
  // The end point is compared with == and no tolerance, although 10·cos(kPi / 2) is not exactly
  // zero in doubles.
  EXPECT_EQ(arc->PointAt(kPi / 2), (CVector3d{0, 10, 2}));

  const auto ellipse = Evaluate(keys[2]);
  ASSERT_TRUE(ellipse);
  EXPECT_DOUBLE_EQ(ellipse->ParameterRange().hi, kPi);
  // Halfway round, the ellipse is at the top of its short half axis, (0, 3), lifted to the
  // record's Z of 1.
  ExpectNear(ellipse->PointAt(kPi / 2), {0, 3, 1}, 1e-12);
  ExpectNear(ellipse->PointAt(1.0), {5 * std::cos(1.0), 3 * std::sin(1.0), 1}, 1e-12);

  const auto hyperbola = Evaluate(keys[3]);
  ASSERT_TRUE(hyperbola);
  // The end points were written with six decimals, yet this point must hold to 1e-12, so it has to
  // come from the conic's coefficients.
  ExpectNear(hyperbola->PointAt(0.2), {1 / std::cos(0.2), std::tan(0.2), 0}, 1e-12);

  const auto parabola = Evaluate(keys[4]);
  ASSERT_TRUE(parabola);
  ExpectNear(parabola->PointAt(0.5), {0.5, 0.5, 0}, 1e-12);
  ExpectNear(parabola->DerivativeAt(0.5, 0), {1, 2, 0}, 1e-12);

  const auto copious = Evaluate(keys[5]);
  ASSERT_TRUE(copious);
  std::vector<double> breaks;
  // Three points give breaks at 0, 1 and 2, one unit of parameter per segment.
  EXPECT_EQ(copious->GetBreakPoints(breaks), 3);
  EXPECT_EQ(copious->PointAt(2.0), (CVector3d{1, 1, 1}));
  // At the corner the derivative depends on the side: -1 takes the segment that ends there,
  // (0,0,0) to (1,0,0), and 0 the one that starts there, (1,0,0) to (1,1,1).
  ExpectNear(copious->DerivativeAt(1.0, -1), {1, 0, 0}, 0);
  ExpectNear(copious->DerivativeAt(1.0, 0), {0, 1, 1}, 0);

  const auto spline = Evaluate(keys[6]);
  ASSERT_TRUE(spline);
  ExpectNear(spline->PointAt(0.5), {0.5, 0.25, 0}, 1e-12);
  ExpectNear(spline->DerivativeAt(0.5, 0), {1, 1, 0}, 1e-12);
  EXPECT_EQ(spline->PointAt(1.0), (CVector3d{1, 1, 0}));

  const auto quarter = Evaluate(keys[7]);
  ASSERT_TRUE(quarter);
  // A middle weight of √½ makes the quadratic an exact quarter circle. With plain weights of 1 the
  // middle would be at (0.75, 0.75), a radius of about 1.06.
  for (int i = 0; i <= 100; ++i) {
    const CVector3d p = quarter->PointAt(i / 100.0);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << i;
  }

  const auto point = Evaluate(keys[8]);
  ASSERT_TRUE(point);
  // A point entity also evaluates as a curve, one that gives its position.
  EXPECT_EQ(point->PointAt(0.0), (CVector3d{1, 2, 3}));
}

TEST_F(IGESCurvesTest, ArcRangeDependsOnTheSendingSystemAndRadiusIsChecked) {
  File file;
  file.global = iges_testing::GlobalSection(2, "SolidWorks 2007", "1.0");
  // Four arcs about the origin: a quarter turn from (0, 10) to (-10, 0), two whose end radius
  // differs from the start radius of 10 by 0.03 and by 0.01, and one with no radius at all.
  file.entities = {Curve(100, "100,0.,0.,0.,0.,10.,-10.,0.;"), Curve(100, "100,0.,0.,0.,10.,0.,0.,10.03;"),
                   Curve(100, "100,0.,0.,0.,10.,0.,0.,10.01;"), Curve(100, "100,0.,0.,0.,0.,0.,0.,0.;")};
  const auto keys = Load(file);
  const auto zeroStart = Evaluate(keys[0]);
  ASSERT_TRUE(zeroStart);
  // The arc starts at 90 degrees, but for the sending system named in the global section its range
  // starts at 0. Parameter π/4 therefore lies at 135 degrees.
  EXPECT_DOUBLE_EQ(zeroStart->ParameterRange().lo, 0.0);
  EXPECT_DOUBLE_EQ(zeroStart->ParameterRange().hi, kPi / 2);
  ExpectNear(zeroStart->PointAt(kPi / 4), {-10 * std::sin(kPi / 4), 10 * std::cos(kPi / 4), 0}, 1e-12);
  // A mismatch of 0.03 is refused when the arc is evaluated, and the message gives entry 3 with
  // both radii; 0.01 below is accepted.
  EXPECT_THROW(Evaluate(keys[1]), CExceptionSourceLocation);
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::RadiusMismatch, 3, 10.0, 10.03).ToUtf8()));
  EXPECT_TRUE(Evaluate(keys[2]));
  EXPECT_THROW(Evaluate(keys[3]), CExceptionSourceLocation);
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::ZeroRadius, 7).ToUtf8()));
}

TEST_F(IGESCurvesTest, CompositeJoinsItsConstituents) {
  File file;
  // A line from (0, 0) to (1, 0), a quarter arc about (1, 1) up to (2, 1), and a line on to (2,
  // 3). The composite names them by entries 1, 3 and 5.
  file.entities = {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(100, "100,0.,1.,1.,1.,0.,2.,1.;"),
                   Curve(110, "110,2.,1.,0.,2.,3.,0.;"), Curve(102, "102,3,1,3,5;")};
  const auto keys = Load(file);
  ASSERT_EQ(loaded_.size(), 4u) << (messages_.empty() ? "" : messages_[0]);
  const auto composite = Evaluate(keys[3]);
  ASSERT_TRUE(composite);
  // The constituents' own parameter lengths are added up: 1 for the first line, π/2 for the arc
  // and 1 for the last line, although that line is 2 units long.
  EXPECT_NEAR(composite->ParameterRange().hi, 1 + kPi / 2 + 1, 1e-12);
  EXPECT_EQ(composite->PointAt(1.0), (CVector3d{1, 0, 0}));
  ExpectNear(composite->PointAt(1.0 + kPi / 4), {1 + std::sin(kPi / 4), 1 - std::cos(kPi / 4), 0}, 1e-12);
  ExpectNear(composite->PointAt(composite->ParameterRange().hi), {2, 3, 0}, 1e-12);
  std::vector<double> breaks;
  // The two ends and the two joints: 0, 1, 1 + π/2 and 2 + π/2.
  EXPECT_EQ(composite->GetBreakPoints(breaks), 4);
}

TEST_F(IGESCurvesTest, CompositeOrderAndOrientationFromEndPoints) {
  using Ends = EvaIGESCompositeCurve::EndPoints;
  const auto X = [](double x) { return CVector3d{x, 0, 0}; };
  // A-B, B-C, D-E, C-D: re-chained into A-B, B-C, C-D, D-E.
  const std::vector<Ends> four = {{X(0), X(1)}, {X(1), X(2)}, {X(3), X(4)}, {X(2), X(3)}};
  // The result lists input indices in chain order, so the piece at index 3 comes before the one at
  // index 2.
  EXPECT_EQ(EvaIGESCompositeCurve::RechainOrder(four), (std::vector<int>{0, 1, 3, 2}));
  const std::vector<Ends> three = {{X(0), X(1)}, {X(2), X(1)}, {X(2), X(3)}};
  EXPECT_EQ(EvaIGESCompositeCurve::RechainOrder(three), (std::vector<int>{0, 1, 2}));
  // The middle piece is stored from 2 to 1 and must be run backwards to join its neighbours, which
  // gives it 2; the pieces used as stored get 1.
  EXPECT_EQ(EvaIGESCompositeCurve::ComputeOrientations(three, {1, 1, 1}), (std::vector<int>{1, 2, 1}));
  const std::vector<Ends> two = {{X(0), X(1)}, {X(2), X(1)}};
  EXPECT_EQ(EvaIGESCompositeCurve::ComputeOrientations(two, {1, 1}), (std::vector<int>{2, 1}));
}

TEST_F(IGESCurvesTest, TransformationChainsMoveCurvesAndCyclesAreCut) {
  File file;
  // The line at entry 5 uses the matrix at entry 1, which has the matrix at entry 3 as its own
  // parent. The matrix at entry 7 also carries form 2, which the log check below expects to be
  // reported.
  file.entities = {Curve(124, "124,1.,0.,0.,5.,0.,1.,0.,6.,0.,0.,1.,7.;", 0, 3),
                   Curve(124, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;", 1),
                   Curve(110, "110,0.,0.,0.,1.,0.,0.;", 0, 1),
                   Curve(124, "124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;", 2, 9),
                   Curve(124, "124,1.,0.,0.,0.,0.,1.,0.,1.,0.,0.,1.,0.;", 0, 7)};
  const auto keys = Load(file);
  {
    CTypedDtbObjectPtrR<IGESTransformationMatrix> matrix(db.get(), keys[0], true);
    EXPECT_EQ(matrix->GetDeterminant(), 1.0);
  }
  const auto line = Evaluate(keys[2]);
  ASSERT_TRUE(line);
  // The line's matrix moves by (5, 6, 7), then its parent turns by 90 degrees about Z.
  ExpectNear(line->PointAt(1.0), {-6, 6, 7}, 1e-12);
  // The end (1, 0, 0) moves to (6, 6, 7) and turns to (-6, 6, 7); turning first would give (5, 7,
  // 7). A derivative is only turned, never shifted, so (1, 0, 0) becomes (0, 1, 0).
  ExpectNear(line->DerivativeAt(0.5, 0), {0, 1, 0}, 1e-12);
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::InvalidForm, 7, 2).ToUtf8()));
  // Entries 7 and 9 point at each other: the loop is cut once, at the matrix that closes it.
  CTypedDtbObjectPtrR<IGESTransformationMatrix> first(db.get(), keys[3], true);
  CTypedDtbObjectPtrR<IGESTransformationMatrix> second(db.get(), keys[4], true);
  // Exactly one of the two has lost its parent. Which one depends on the order of loading, so the
  // test does not say.
  EXPECT_NE(first->GetTransformation().IsNull(), second->GetTransformation().IsNull());
}

TEST_F(IGESCurvesTest, ColourDefinitionsColourTheirEntities) {
  File file;
  Entity line = Curve(110, "110,0.,0.,0.,1.,0.,0.;");
  // A negative colour is a pointer to a colour definition: -3 means entry 3, the one named PINK.
  line.directory.colour = -3;
  file.entities = {line, Curve(314, "314,150.,-3.,50.,4HPINK;"), Curve(314, "314,100.,0.,100.;")};
  const auto keys = Load(file);
  ASSERT_EQ(loaded_.size(), 3u) << (messages_.empty() ? "" : messages_[0]);
  // 150 and -3 lie outside the 0 to 100 percent range and are brought back to 100 and 0. Entry 5
  // sits exactly on the limits and must not be reported.
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::ColourCorrected, 3).ToUtf8()));
  EXPECT_FALSE(Logged(FormatResourceString(MessageId::ColourCorrected, 5).ToUtf8()));
  CEntityKey lineColour, definitionColour;
  {
    CEntityAttributesHolderR attributes(db.get(), keys[0], true);
    lineColour = attributes->GetColourAt(0);
    CEntityAttributesHolderR definition(db.get(), keys[1], true);
    definitionColour = definition->GetColourAt(0);
  }
  // The line shares the definition's colour object, as the equal keys show.
  EXPECT_EQ(lineColour, definitionColour);
  CTypedDtbObjectPtrR<CColorDefinition> colour(db.get(), lineColour, true);
  // Percentages become fractions: the corrected 100, 0 and 50 give 1, 0 and 0.5.
  EXPECT_EQ(colour->Diffuse()[0], 1.0f);
  EXPECT_EQ(colour->Diffuse()[1], 0.0f);
  EXPECT_EQ(colour->Diffuse()[2], 0.5f);
  CTypedDtbObjectPtrR<IGESColorDefinition> definition(db.get(), keys[1], true);
  // The correction is also stored in the IGES entity, which no longer holds the 150 and -3 of the
  // file.
  EXPECT_EQ(definition->red, 100.0);
  EXPECT_EQ(definition->green, 0.0);
  EXPECT_EQ(definition->name.ToUtf8(), "PINK");
}

// Records no curve can be made of: each is left out with 5027 (or kept and refused by its evaluator) while
// the rest of the file loads.
TEST_F(IGESCurvesTest, BadRecordsAreLeftOutAndTheRestLoads) {
  // loaded says whether the entity stays in the database, evaluates whether a curve can be made of
  // it. A record can pass the first and fail the second, as the zero weight does.
  struct Case {
    const char* name;
    Entity entity;
    bool loaded;
    bool evaluates;
  };
  // A B-spline has K + 1 points and K + M + 2 knots, so K = 1 with M = -4 gives -1 knots, and K =
  // 2147483647 overflows 32 bits as soon as 1 is added. Such counts have to be refused before any
  // array is sized from them.
  const Case cases[] = {
      {"B-spline with a negative K", Curve(126, "126,-5,2,0,0,0,0,0.,1.;"), false, false},
      {"B-spline with a huge K", Curve(126, "126,2147483647,2,0,0,0,0,0.,1.;"), false, false},
      {"B-spline whose span count overflows", Curve(126, "126,2147483647,0,0,0,0,0,0.,1.;"), false, false},
      {"B-spline whose K and M give no knots", Curve(126, "126,1,-4,0,0,0,0,0.,1.;"), false, false},
      {"B-spline of form 6", Curve(126, "126,1,1,1,0,0,1,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1.;", 6), false, false},
      {"B-spline with a zero weight", Curve(126, "126,1,1,1,0,0,0,0.,0.,1.,1.,0.,1.,0.,0.,0.,1.,0.,0.,0.,1.;"), true,
       false},
      {"copious data with a negative count", Curve(106, "106,2,-1;"), false, false},
      {"copious data with a huge count", Curve(106, "106,2,2147483647,0.,0.;"), false, false},
      {"copious data with IP 4", Curve(106, "106,4,3;", 12), true, false},
      {"copious data of one point", Curve(106, "106,2,1,0.,0.,0.;", 12), true, false},
      {"composite of no curves", Curve(102, "102,0;"), false, false},
      {"spline of no segments", Curve(112, "112,3,1,3,0;"), false, false},
      {"NaN coordinate", Curve(110, "110,NaN,0.,0.,1.,0.,0.;"), false, false},
      {"coordinate beyond the double range", Curve(110, "110,1.0D999,0.,0.,1.,0.,0.;"), false, false},
      {"negative associativity count", Curve(110, "110,0.,0.,0.,1.,0.,0.,-1,0;"), false, false},
      {"huge property count", Curve(110, "110,0.,0.,0.,1.,0.,0.,0,2147483647;"), false, false},
      {"line with its trailer", Curve(110, "110,0.,0.,0.,1.,0.,0.,0,0;"), true, true},
      // Kept with its directory data and its fields unread (5021, not 5027).
      {"parameter record of another type", Curve(110, "100,0.,0.,0.,1.,0.,0.;"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = {c.entity, Curve(110, "110,0.,0.,0.,1.,1.,1.;")};
    const auto keys = Load(file);
    EXPECT_EQ(WasLoaded(keys[0]), c.loaded);
    // The good line after the bad record must load in each case, so one failure does not spoil the
    // reading of the next entity.
    EXPECT_TRUE(WasLoaded(keys[1]));
    if (!c.loaded) {
      const std::string failed = FormatResourceString(MessageId::FailedInputParameterRecord, 1).ToUtf8();
      EXPECT_NE(std::find(messages_.begin(), messages_.end(), failed), messages_.end());
    }
    // A refused curve may show up as an empty result or as an exception, and both leave made
    // false. The exception has to carry BadInputData.
    if (c.loaded) {
      bool made = false;
      try {
        made = static_cast<bool>(Evaluate(keys[0]));
      } catch (const CExceptionSourceLocation& e) {
        EXPECT_EQ(e.MessageId(), ToInt(MessageId::BadInputData));
      }
      EXPECT_EQ(made, c.evaluates);
    }
  }
}

TEST_F(IGESCurvesTest, ConicFormsAreSetFromTheirClass) {
  File file;
  // The sign of AC - B²/4 tells the conics apart: 9·25 is positive for the ellipse, 1·(-1)
  // negative for the hyperbola. The third record has no quadratic terms, just x + y = 0, so it is
  // no conic and keeps form 0. The fourth is an ellipse that starts at x = 5.03 instead of 5.
  file.entities = {Curve(104, "104,9.,0.,25.,0.,0.,-225.,0.,5.,0.,-5.,0.;", 0),
                   Curve(104, "104,1.,0.,-1.,0.,0.,-1.,0.,1.,0.,1.,0.;", 0),
                   Curve(104, "104,0.,0.,0.,1.,1.,0.,0.,0.,0.,1.,1.;", 0),
                   Curve(104, "104,9.,0.,25.,0.,0.,-225.,0.,5.03,0.,-5.,0.;", 1)};
  const auto keys = Load(file);
  const int expected[] = {1, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    CTypedDtbObjectPtrR<IGESConicArc> conic(db.get(), keys[static_cast<std::size_t>(i)], true);
    EXPECT_EQ(conic->GetFormNumber(), expected[i]) << i;
  }
  // The message holds the entry, the form in the file and the corrected form: entry 1 goes from 0
  // to 1, entry 3 from 0 to 2.
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::InvalidFormCorrected, 1, 0, 1).ToUtf8()));
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::InvalidFormCorrected, 3, 0, 2).ToUtf8()));
  // An end point off the curve is reported, but the conic stays in the database with its form 1.
  EXPECT_TRUE(Logged("Parameter record 7: conic arc endpoints do not agree"));
}

}  // namespace
