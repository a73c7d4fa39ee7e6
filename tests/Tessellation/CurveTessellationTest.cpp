// Curve-to-polyline tessellation: the chord tolerance, the large-chord tolerance, forced spans, that no
// parameter is evaluated twice, and that a walk which cannot move on, or is asked to stop, ends.

#include <gtest/gtest.h>

#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "Database/DatabaseTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "Geometry/Curves/Segment.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"

using testing_support::TestDatabase;

namespace {

const double kPi = std::acos(-1.0);

// An arc of radius r over [0, 1] (angle t * sweep), or a straight line when r is 0; counts every evaluation.
class CountingCurve : public CCurveTessellationSource {
public:
  CountingCurve(double radius, double sweep, std::vector<double> breaks) : r_(radius), sweep_(sweep), breaks_(breaks) {}
  void GetBreakPoints(std::vector<double>& parameters) override { parameters = breaks_; }
  CVector3d PointAt(double t) override {
    ++points[t];
    if (r_ == 0) return {3 * t, 0, 0};
    return {r_ * std::cos(t * sweep_), r_ * std::sin(t * sweep_), 0};
  }
  CVector3d TangentAt(double t, int side) override {
    ++tangents[{t, side}];
    if (r_ == 0) return {3, 0, 0};
    return {-std::sin(t * sweep_), std::cos(t * sweep_), 0};
  }
  CEntityKey SourceKey() const override { return CEntityKey(); }

  std::map<double, int> points;
  std::map<std::pair<double, int>, int> tangents;

private:
  double r_, sweep_;
  std::vector<double> breaks_;
};

// A circle in the parameter plane of a cylinder z = v.
class CylinderPCurve : public CPCurveTessellationSource {
public:
  void GetBreakPoints(std::vector<double>& parameters) override { parameters = {0, 1}; }
  CVector2d ParameterPointAt(double t) override {
    ++evaluations[t];
    return {t * kPi, 0.5};
  }
  CVector3d SurfacePointAt(double u, double v) override { return {10 * std::cos(u), 10 * std::sin(u), v}; }
  CInterval URange() const override { return {0, kPi}; }
  CInterval VRange() const override { return {0, 1}; }
  CEntityKey SourceKey() const override { return CEntityKey(); }
  std::map<double, int> evaluations;
};

// A point that jumps by 1000 at t = 1, where the parameter's rounding step doubles: a step of one rounding
// step below 1 added to 1 rounds back to 1, so a walk forced from just below 1 to a little past it never moves.
class JumpAtOne : public CCurveTessellationSource {
public:
  void GetBreakPoints(std::vector<double>& parameters) override {
    parameters = {std::nextafter(1.0, 0.0), 1.0 + 3 * kStep};
  }
  CVector3d PointAt(double t) override { return {t < 1 ? 0.0 : 1000.0, 0, 0}; }
  CVector3d TangentAt(double, int) override { return {1, 0, 0}; }
  CEntityKey SourceKey() const override { return CEntityKey(); }
  static constexpr double kStep = std::numeric_limits<double>::epsilon();
};

// A helix of radius 1000 and `turns` turns: at a fine tolerance, a walk of a million nodes.
class Helix : public CCurveTessellationSource {
public:
  explicit Helix(double turns) : sweep_(2 * kPi * turns) {}
  void GetBreakPoints(std::vector<double>& parameters) override { parameters = {0, 1}; }
  CVector3d PointAt(double t) override { return {1000 * std::cos(t * sweep_), 1000 * std::sin(t * sweep_), t}; }
  CVector3d TangentAt(double t, int) override { return {-std::sin(t * sweep_), std::cos(t * sweep_), 0}; }
  CEntityKey SourceKey() const override { return CEntityKey(); }

private:
  double sweep_;
};

// The host has asked the run to stop.
class Stopped : public CProgressStatus {
public:
  bool IsStopRequested() override { return true; }
  void SetPercent(int, bool) noexcept override {}
};

CTessTolerances Tolerances(double tolerance, double largeLength = -1, double largeTolerance = -1) {
  CTessTolerances t;
  t.Set(tolerance, 100, 0, 0.5, 0.5, 100, 0.5, 0.5, largeLength, largeTolerance);
  return t;
}

class CurveTessellationTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTessellationEntityClasses(); }

  struct Result {
    std::vector<CVector3d> points;  // in polyline order
    std::vector<CGridVal> words;
    bool inexact;
  };
  Result Read(CEntityKey key) {
    CTypedDtbObjectPtrR<CTessSimpleCurve> curve(db.get(), key, true);
    Result r;
    const GridC& p = curve->polylines.at(0);
    for (int k = 0; k < p.count; ++k) {
      r.words.push_back(p.GetVertex(k));
      r.points.push_back(ToVector3d(curve->points.Get(GridVal::Index(p.GetVertex(k)))));
    }
    r.inexact = curve->inexact;
    return r;
  }

  TestDatabase db;
};

}  // namespace

TEST(TessTolerances, DerivedFieldsAndUnsetValues) {
  CTessTolerances t;
  EXPECT_EQ(t[0], -1.0);
  t.Set(0.1, -1, 0.01, 0.2, kPi / 2, -1, 0.3, 0.4, 2, 0.5);
  EXPECT_DOUBLE_EQ(t[1], 0.01);
  EXPECT_EQ(t[3], -1.0);
  EXPECT_DOUBLE_EQ(t[5], 4.0);
  EXPECT_DOUBLE_EQ(t[9], 0.0001);
  EXPECT_DOUBLE_EQ(t[11], std::cos(0.2));
  EXPECT_NEAR(t[13], 1.0, 1e-12);
  EXPECT_EQ(t[15], -1.0);
  EXPECT_EQ(t[17], -1.0);
  EXPECT_EQ(t[19], -1.0);
}

TEST(TessTolerances, DiamondAngleRunsRoundTheQuadrants) {
  EXPECT_EQ(DiamondAngle(0, 0), 0);
  EXPECT_EQ(DiamondAngle(1, 0), 0);
  EXPECT_EQ(DiamondAngle(1, 1), 0.5);
  EXPECT_EQ(DiamondAngle(0, 1), 1);
  EXPECT_EQ(DiamondAngle(-1, 0), 2);
  EXPECT_EQ(DiamondAngle(0, -1), 3);
  EXPECT_EQ(DiamondAngle(1, -1), 3.5);
}

TEST_F(CurveTessellationTest, ShortStraightLineKeepsOnlyItsBreakPoints) {
  CountingCurve line(0, 0, {0, 1});
  const Result r = Read(TessellateCurve(db.get(), line, Tolerances(0.01), 1e-6, 100));
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.words[0], 0x01000000u);
  EXPECT_EQ(r.words[1], 0x01000001u);
  EXPECT_FALSE(r.inexact);
}

TEST_F(CurveTessellationTest, QuarterCircleKeepsTheChordToleranceAndEvaluatesEachParameterOnce) {
  CountingCurve arc(10, kPi / 2, {0, 0.5, 1});
  const Result r = Read(TessellateCurve(db.get(), arc, Tolerances(0.02), 1e-9, 1000));
  ASSERT_GT(r.points.size(), 5u);
  for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
    // The largest distance of a circle from its chord is at the chord's middle.
    const CVector3d a = r.points[i], b = r.points[i + 1];
    const double angle = std::acos(std::clamp(a.Dot(b) / 100.0, -1.0, 1.0));
    EXPECT_LE(10 * (1 - std::cos(angle / 2)), 0.02 + 1e-6) << i;
    EXPECT_GT(std::atan2(b.y, b.x), std::atan2(a.y, a.x));
  }
  // The middle break point stays a break vertex.
  int breaks = 0;
  for (CGridVal w : r.words) breaks += GridVal::Kind(w) == 1;
  EXPECT_EQ(breaks, 3);
  for (const auto& [t, n] : arc.points) EXPECT_EQ(n, 1) << t;
  for (const auto& [t, n] : arc.tangents) EXPECT_EQ(n, 1) << t.first;
}

TEST_F(CurveTessellationTest, LongChordsAreTestedAgainstTheLargeTolerance) {
  CountingCurve fine(10, kPi / 2, {0, 1});
  CountingCurve coarse(10, kPi / 2, {0, 1});
  const Result strict = Read(TessellateCurve(db.get(), fine, Tolerances(0.001), 1e-9, 1000));
  const Result large = Read(TessellateCurve(db.get(), coarse, Tolerances(0.001, 2, 0.5), 1e-9, 1000));
  EXPECT_LT(large.points.size(), strict.points.size());
  double longest = 0;
  for (std::size_t i = 0; i + 1 < large.points.size(); ++i) {
    const CVector3d d = large.points[i + 1] - large.points[i];
    longest = std::max(longest, std::sqrt(d.Dot(d)));
  }
  EXPECT_GT(longest, 2.0);
}

TEST_F(CurveTessellationTest, SpansThatDoNotConvergeAreForcedAndMarkedInexact) {
  CLogLineCollector lines;
  auto sink = std::make_unique<CLogSink>();
  sink->AttachReceiver(&lines);
  db->SetLogSink(std::move(sink));
  CountingCurve arc(10, kPi / 2, {0, 0.5, 1});
  const Result r = Read(TessellateCurve(db.get(), arc, Tolerances(0.0001), 1e-9, 1));
  db->SetLogSink(nullptr);
  EXPECT_TRUE(r.inexact);
  int warnings = 0;
  for (const auto& line : lines.Lines()) warnings += line.severity == LogSeverity::Warning;
  EXPECT_EQ(warnings, 1);  // once per curve
  EXPECT_EQ(r.points.back().y, 10.0);
}

TEST_F(CurveTessellationTest, PCurveFollowsTheSurfaceWithinTolerance) {
  CylinderPCurve pcurve;
  const CEntityKey key = TessellatePCurve(db.get(), pcurve, Tolerances(0.05), 1e-9, 1000);
  CTypedDtbObjectPtrR<CTessPCurve> curve(db.get(), key, true);
  EXPECT_EQ(curve->polylines.at(0).tag, 5);
  ASSERT_EQ(static_cast<int>(curve->parameterPoints.size()), curve->points.Count());
  ASSERT_GT(curve->points.Count(), 10);
  for (int i = 0; i < curve->points.Count(); ++i) {
    const CVector3f p = curve->points.Get(i);
    EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-4);
    EXPECT_FLOAT_EQ(p.z, 0.5f);
  }
  for (const auto& [t, n] : pcurve.evaluations) EXPECT_EQ(n, 1) << t;
}

// A walk that cannot move on to its span's end, or would walk backwards away from it untested, ends with an error.
TEST_F(CurveTessellationTest, WalkThatCannotMoveOnEndsWithAnError) {
  JumpAtOne jump;
  // A damaged curve's break points, out of order.
  CountingCurve backwards(10, kPi / 2, {1, 0});
  const struct {
    const char* name;
    CCurveTessellationSource& curve;
    double minStep;
    int maxNodes;
  } cases[] = {{"break points backwards", backwards, 2e-6, 2800},
               {"forced past a rounding step", jump, JumpAtOne::kStep, 1}};
  for (const auto& c : cases)
    EXPECT_THROW(TessellateCurve(db.get(), c.curve, Tolerances(0.01), c.minStep, c.maxNodes), CExceptionSourceLocation)
        << c.name;
}

TEST_F(CurveTessellationTest, WalkHearsTheStop) {
  Stopped stopped;
  CStopPollScope scope(&stopped);
  Helix helix(5);
  EXPECT_THROW(TessellateCurve(db.get(), helix, Tolerances(1e-6), 1e-12, std::numeric_limits<int>::max()),
               CPlanTerminationException);
}
