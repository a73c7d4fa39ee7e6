// Every ToolMaker item kind evaluated against its closed form computed here from the item's parameters, its
// derivatives against finite differences, and the evaluators' edge cases and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "TMModel.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMBiarc.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMPolysurf.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"
#include "Formats/ToolMaker/Evaluators/EvaTMBiarc.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"
#include "Formats/ToolMaker/Evaluators/EvaTMPCurve.h"
#include "Formats/ToolMaker/Evaluators/EvaTMPolysurf.h"
#include "Entry/TMDatabaseReader.h"

using namespace tm_testing;
using testing_support::TestDatabase;

namespace {

// One unit of a turning parameter is a quarter turn, so the closed forms below multiply it by
// kQuarter, and a range of 0 to 4 is a full circle.
const double kPi = std::acos(-1.0);
const double kQuarter = kPi / 2;

// Straight-line distance, so one tolerance bounds the whole error vector and not each coordinate.
// Distance(d, {}) gives the length of d.
double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

// The arguments are pasted in several times, so they must have no side effects. A braced vector
// needs its own parentheses, because the preprocessor would split it at its commas. A tolerance of
// 0 asks for equality.
#define EXPECT_NEAR_POINT(actual, expected, tolerance)                                                   \
  EXPECT_LE(Distance(actual, expected), tolerance) << "(" << (actual).x << ", " << (actual).y << ", " \
                                                   << (actual).z << ") vs (" << (expected).x << ", "  \
                                                   << (expected).y << ", " << (expected).z << ")"

// The rational quadratic Bezier of the model's NURB items, from their stored (float) parameters.
CVector3d RationalQuadratic(double cx, double cy, double t) {
  // The weight goes through float as the stored one does; the double value would differ by more
  // than the tightest tolerance used on these curves.
  const double w = static_cast<float>(kQuarterWeight);
  // The control polygon is a right-angled corner: for cx = 160 and cy = 0 it runs (165, 0), (165,
  // 5), (160, 5).
  const CVector3d p0{static_cast<float>(cx + 5), cy, 0}, p1{static_cast<float>(cx + 5), cy + 5, 0},
      p2{cx, cy + 5, 0};
  // Quadratic Bernstein weights with w on the middle point. Dividing by their sum keeps the ends
  // on the control points: at t = 0 the weights are 1, 0, 0, which gives p0.
  const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
  return (p0 * b0 + p1 * b1 + p2 * b2) / (b0 + b1 + b2);
}

// Shared by the evaluator tests. GoogleTest builds a new fixture for every test, so entities made
// in one test are not seen by the next.
class ToolMakerEvaluatorTest : public ::testing::Test {
protected:
  ToolMakerEvaluatorTest() { RegisterToolMakerClasses(); }

  // Builds the evaluator of an entity without offering a surface evaluator, hence the empty
  // holder. The caller owns the raw pointer: Evaluator passes it to a holder, FailureOf deletes
  // it.
  EvaBase* Create(CEntityKey key) {
    EvaluatorHolder<EvaSurface> none;
    return CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, -1, CEntityKey());
  }
  // T is the interface the test wants to call. A general one such as EvaCurve serves several item
  // kinds, while EvaTMPCurve or EvaTMPolysurf gives access to their own methods.
  template <class T>
  EvaluatorHolder<T> Evaluator(CEntityKey key) {
    EvaluatorHolder<T> holder;
    holder.Assign(Create(key));
    return holder;
  }
  // Creates an entity of class T directly in the database, without a file, and lets fill set its
  // fields. The write pointer ends with this function, so the entity is no longer open for writing
  // when an evaluator is built on the returned key.
  template <class T>
  CEntityKey Make(const std::function<void(T&)>& fill) {
    CEntityKey key = db->NewKey();
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning void.
    EXPECT_TRUE(db->CreateEntity(T::kTypeNumber, key));
    CTypedDtbObjectPtrW<T> entity(db.get(), key, true);
    fill(*entity);
    return key;
  }
  // Gives the message id of the refusal, or 0 when the evaluator was built, so a missing refusal
  // shows up as 0 against the expected id. An exception of another type passes through and fails
  // the test.
  int FailureOf(CEntityKey key) {
    try {
      delete Create(key);
    } catch (const CExceptionSourceLocation& failure) {
      return failure.MessageId();
    }
    return 0;
  }

  // Declared before scope, which is built from it and, as the later member, is destroyed first.
  TestDatabase db;
  CThreadDatabaseScope scope{db.get()};
};

// One curve of the model file: its item name, its point as a function of t, and the parameter
// range the evaluator must report exactly.
struct CurveCase {
  const char* name;
  std::function<CVector3d(double)> closedForm;
  double start, end;
};

// Compares each curve with its formula at 101 parameters and its derivative with a difference
// quotient of the formula, not of the evaluator, so an error in PointAt cannot hide one in
// DerivativeAt.
TEST_F(ToolMakerEvaluatorTest, CurvesFollowTheirClosedForms) {
  LoadedFile file(db, EveryKind().Bytes());
  // The formulas restate the parameters of the model's items. B, for example, goes round (1, 0, 5)
  // with radius 1, starting at angle pi: t = 0 gives (0, 0, 5), t = 1 gives (2, 0, 5) and t = 2 is
  // back at the start, one half circle per unit.
  const CurveCase cases[] = {
      {"L", [](double t) { return CVector3d{10 * t, 5 * t, 0}; }, 0, 1},
      {"C", [](double t) { return CVector3d{5 + 3 * std::cos(t * kQuarter), 5 + 3 * std::sin(t * kQuarter), 0}; }, 0, 4},
      {"B", [](double t) { return CVector3d{1 + std::cos(kPi + kPi * t), std::sin(kPi + kPi * t), 5}; }, 0, 2},
      {"TC", [](double t) { return CVector3d{140 + 10 * t, 0, 0}; }, 0, 1},
      {"NC", [](double t) { return RationalQuadratic(180, 0, t); }, 0, 1},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto curve = Evaluator<EvaCurve>(file.Named(c.name));
    EXPECT_EQ(curve->ParameterRange().lo, c.start);
    EXPECT_EQ(curve->ParameterRange().hi, c.end);
    // The samples include the inner nodes as well as the ends: for B, i = 50 falls on t = 1, where
    // its two spans meet.
    for (int i = 0; i <= 100; ++i) {
      const double t = c.start + (c.end - c.start) * i / 100.0;
      // The tolerance grows with x, because the items lie at different distances from the origin:
      // at x = 150 it is 1.51e-10.
      EXPECT_NEAR_POINT(curve->PointAt(t), c.closedForm(t), 1e-12 * (1 + std::fabs(c.closedForm(t).x)));
      // At its last node a tabulated curve gives the node's unit direction, not a derivative.
      if (i == 100) continue;
      const double h = 1e-6;
      // The step is cut off at the ends of the range, so at the start the quotient is one-sided.
      // Dividing by t1 - t0 and not by 2 * h keeps it right there.
      const double t0 = std::max(c.start, t - h), t1 = std::min(c.end, t + h);
      const CVector3d difference = (c.closedForm(t1) - c.closedForm(t0)) / (t1 - t0);
      EXPECT_NEAR_POINT(curve->DerivativeAt(t, 0), difference, 1e-4 * (1 + Distance(difference, {})));
    }
  }
  // A point item is also read through the curve interface.
  auto point = Evaluator<EvaCurve>(file.Named("P"));
  EXPECT_EQ(point->PointAt(0), (CVector3d{1, 2, 3}));
}

// One surface of the model file, with its point as a function of u and v and the two parameter
// ranges.
struct SurfaceCase {
  const char* name;
  std::function<CVector3d(double, double)> closedForm;
  CInterval u, v;
};

// The surface counterpart of the curve test: an 11 by 11 grid of points, with the derivatives
// compared only at the inner 9 by 9.
TEST_F(ToolMakerEvaluatorTest, SurfacesFollowTheirClosedForms) {
  LoadedFile file(db, EveryKind().Bytes());
  // The offset from a vertical axis for radius r at turning parameter v. The cases add the axis
  // position and the height to it.
  const auto turn = [](double r, double v) { return CVector3d{r * std::cos(v * kQuarter), r * std::sin(v * kQuarter), 0}; };
  // For the sphere SP the height is 3u - 3 and the radius there is the root of 9 - (3u - 3)^2,
  // which is 3 * sqrt(2u - u^2): the poles lie at u = 0 and u = 2, the equator at u = 1. The cone
  // CO has its apex at u = 0 and radius 2 at u = 1.
  const SurfaceCase cases[] = {
      {"PL", [](double u, double v) { return CVector3d{10 * u, 10 * v, 0}; }, {0, 1}, {0, 1}},
      {"CY", [&](double u, double v) { return CVector3d{20, 0, 10 * u} + turn(3, v); }, {0, 1}, {0, 4}},
      {"CO", [&](double u, double v) { return CVector3d{40, 0, 10 - 10 * u} + turn(2 * u, v); }, {0, 1}, {0, 4}},
      {"SP", [&](double u, double v) { return CVector3d{60, 0, 3 * u - 3} + turn(3 * std::sqrt(2 * u - u * u), v); },
       {0, 2}, {0, 4}},
      {"PS", [](double u, double v) { return CVector3d{80 + 10 * u, 10 * v, 0}; }, {0, 1}, {0, 1}},
      {"RS", [&](double u, double v) { return CVector3d{100, 0, 10 * u} + turn(3, v); }, {0, 1}, {0, 4}},
      {"RU", [](double u, double v) { return CVector3d{120 + 10 * u, 10 * v, 5 * v}; }, {0, 1}, {0, 1}},
      {"NS", [](double u, double v) { return RationalQuadratic(160, 0, u) + CVector3d{0, 0, 10 * v}; }, {0, 1}, {0, 1}},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto surface = Evaluator<EvaSurface>(file.Named(c.name));
    EXPECT_EQ(surface->URange().lo, c.u.lo);
    EXPECT_EQ(surface->URange().hi, c.u.hi);
    EXPECT_EQ(surface->VRange().hi, c.v.hi);
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        const double u = c.u.lo + (c.u.hi - c.u.lo) * i / 10.0, v = c.v.lo + (c.v.hi - c.v.lo) * j / 10.0;
        const CVector3d expected = c.closedForm(u, v);
        EXPECT_NEAR_POINT(surface->Evaluate(u, v), expected, 1e-9 * (1 + Distance(expected, {})));
        // Derivatives inside the patches, away from the poles.
        if (i == 0 || i == 10 || j == 0 || j == 10) continue;
        // The inner samples lie at least a tenth of the range from the edges, so u and v can move
        // by h both ways without leaving it. At a sphere's pole the u derivative of the root has
        // no finite value, which is why the edges are skipped.
        const double h = 1e-6;
        const CVector3d du = (c.closedForm(u + h, v) - c.closedForm(u - h, v)) / (2 * h);
        const CVector3d dv = (c.closedForm(u, v + h) - c.closedForm(u, v - h)) / (2 * h);
        EXPECT_NEAR_POINT(surface->DerivativeU(u, v), du, 1e-4 * (1 + Distance(du, {})));
        EXPECT_NEAR_POINT(surface->DerivativeV(u, v), dv, 1e-4 * (1 + Distance(dv, {})));
      }
  }
}

// Samples each surface through PointAt over its own reported ranges and compares the extent of the
// points with a box worked out from the item. CY, for instance, has its axis at x = 20 and radius
// 3, so x runs from 17 to 23.
TEST_F(ToolMakerEvaluatorTest, UntrimmedSurfacesSpanTheirClosedFormBoxes) {
  LoadedFile file(db, EveryKind().Bytes());
  const struct {
    const char* name;
    CVector3d lo, hi;
  } boxes[] = {{"PL", {0, 0, 0}, {10, 10, 0}},      {"CY", {17, -3, 0}, {23, 3, 10}},  {"CO", {38, -2, 0}, {42, 2, 10}},
               {"SP", {57, -3, -3}, {63, 3, 3}},    {"PS", {80, 0, 0}, {90, 10, 0}},   {"RS", {97, -3, 0}, {103, 3, 10}},
               {"RU", {120, 0, 0}, {130, 10, 5}},   {"NS", {160, 0, 0}, {165, 5, 10}}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    auto surface = Evaluator<EvaSurface>(file.Named(box.name));
    // Starts inside out, so the first point sets both corners.
    CVector3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 40; ++j) {
        // With 40 steps over a v range of 4, each tenth step is a whole quarter turn, and step 20
        // in u is the sphere's equator.
        const CVector3d p = surface->PointAt(surface->URange().lo + (surface->URange().hi - surface->URange().lo) * i / 40,
                                             surface->VRange().lo + (surface->VRange().hi - surface->VRange().lo) * j / 40);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    // The quarter points of the turning surfaces are samples, so the extremes are met exactly.
    EXPECT_NEAR_POINT(lo, box.lo, 1e-6);
    EXPECT_NEAR_POINT(hi, box.hi, 1e-6);
  }
}

// The last entity made by the loader is the trimmed surface of NS. The test follows its outer
// boundary both in the parameter plane and in space.
TEST_F(ToolMakerEvaluatorTest, TrimmedSurfaceBindsItsBoundaryCurvesOnTheSurface) {
  LoadedFile file(db, EveryKind().Bytes());
  auto trimmed = Evaluator<EvaTrimmedSurface>(file.made.Elements().back());
  // Fatal, because the boundary is dereferenced below.
  ASSERT_NE(trimmed->OuterBoundary(), nullptr);
  EXPECT_EQ(trimmed->InnerBoundaries().size(), 1u);
  // Compares pointers: the boundary must use the very surface evaluator of the trimmed surface,
  // not a second one for the same entity.
  EXPECT_EQ(trimmed->OuterBoundary()->Surface(), trimmed->BaseSurface());
  EvaPCurve& outer = *trimmed->OuterBoundary();
  EXPECT_EQ(outer.ParameterRange().hi, 4.0);
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 10.0;
    const CVector3d uv = outer.ParameterPointAt(t);
    // The expected point is computed from the uv the curve reports, so this checks the step from
    // uv to space. The uv itself is checked below at t = 1.5.
    EXPECT_NEAR_POINT(outer.PointAt(t), RationalQuadratic(160, 0, uv.x) + CVector3d(0, 0, 10 * uv.y), 1e-9);
  }
  // The corners meet: the curve ends where it starts.
  EXPECT_NEAR_POINT(outer.PointAt(0), outer.PointAt(4), 1e-12);
  EXPECT_NEAR_POINT(outer.ParameterPointAt(1.5), (CVector3d{1, 0.5, 0}), 0);
  // At t = 2.5 the curve is halfway from uv (1, 1) to (0, 1). Its uv direction is (-1, 0), so the
  // derivative in space is minus the surface's u derivative.
  const CVector3d d = outer.DerivativeAt(2.5, 0);
  const CVector3d expected = trimmed->BaseSurface()->DerivativeU(0.5, 1) * -1.0;
  EXPECT_NEAR_POINT(d, expected, 1e-12);
}

// The curve is a polyline in uv, so its derivative jumps at an inner point, and the second
// argument picks the segment before it (-1) or after it (1).
TEST_F(ToolMakerEvaluatorTest, PCurveDerivativeTakesTheSideAtAPoint) {
  // The plane is made first because the pcurve stores its key.
  const CEntityKey surface = Make<TMPlane>([](TMPlane& plane) {
    plane.point1 = {1, 0, 0};
    plane.point2 = {1, 1, 0};
    plane.uRange = {0, 1};
    plane.vRange = {0, 1};
  });
  const CEntityKey key = Make<TMPCurve>([&](TMPCurve& curve) {
    curve.surface = surface;
    // Four points give three segments and the range 0 to 3. The third segment has no length.
    curve.uvPoints = {{0, 0}, {1, 0}, {1, 1}, {1, 1}};
  });
  auto curve = Evaluator<EvaTMPCurve>(key);
  EXPECT_EQ(curve->ParameterDerivativeAt(1, -1), (CVector3d{1, 0, 0}));
  EXPECT_EQ(curve->ParameterDerivativeAt(1, 1), (CVector3d{0, 1, 0}));
  EXPECT_EQ(curve->ParameterDerivativeAt(2, -1), (CVector3d{0, 1, 0}));
  // Two equal points: the segment stands still.
  EXPECT_EQ(curve->ParameterPointAt(2.5), (CVector3d{1, 1, 0}));
  EXPECT_EQ(curve->ParameterDerivativeAt(2.5, 1), (CVector3d{}));
  // At the end there is no segment after the point, and the last one has no length, so the result
  // is zero.
  EXPECT_EQ(curve->ParameterDerivativeAt(3, 1), (CVector3d{}));
}

// Checks how a circle's stored range becomes its parameter range, where its break points fall, and
// what is left of it without a radius.
TEST_F(ToolMakerEvaluatorTest, CircleRangesUnwrapAndBreakOnQuarterTurns) {
  const auto circle = [&](double v0, double v1, CVector3d point2) {
    return Make<TMCircle>([=](TMCircle& c) {
      c.point1 = {0, 0, 1};
      c.point2 = point2;
      c.direction = {0, 0, 1};
      c.vRange = {v0, v1};
    });
  };
  // An end below the start means the arc crosses the zero angle, so a full turn of 4 is added: 3
  // to 1 becomes 3 to 5.
  auto across = Evaluator<EvaCurve>(circle(3, 1, {2, 0, 1}));
  EXPECT_EQ(across->ParameterRange().hi, 5.0);
  // The parameters 0 and 1 lie outside 3 to 5 and are still evaluated, not clamped to the range.
  EXPECT_NEAR_POINT(across->PointAt(4), across->PointAt(0), 1e-15);
  EXPECT_NEAR_POINT(across->PointAt(1), (CVector3d{0, 2, 0}), 1e-15);
  std::vector<double> breaks;
  Evaluator<EvaCurve>(circle(0, 4, {2, 0, 1}))->GetBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{0, 1, 2, 3, 4}));
  // The break points are the two ends and the whole numbers between them. The vector still holds
  // the five values of the call above, so the call has to replace its contents and not append to
  // them.
  Evaluator<EvaCurve>(circle(0.5, 2.5, {2, 0, 1}))->GetBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{0.5, 1, 2, 2.5}));
  // No radius: the centre for every t, and a tangent along the lift only when the lift leaves the axis.
  auto collapsed = Evaluator<EvaCurve>(circle(0, 4, {0, 0, 1}));
  EXPECT_EQ(collapsed->PointAt(1.3), (CVector3d{}));
  EXPECT_EQ(collapsed->DerivativeAt(1.3, 0), (CVector3d{}));
  // Same evaluation twice in a row: the angle cache is transparent.
  EXPECT_EQ(across->PointAt(3.7), across->PointAt(3.7));
}

// The axis passes through (1, 1, 0) and its direction has length 2, which must not change the
// result: a quarter turn takes the offset (1, 0) of (2, 1, 0) to (0, 1), giving (1, 2, 0). Points
// on the axis must come back exactly, without rounding.
TEST_F(ToolMakerEvaluatorTest, AxisRotationLeavesPointsOnTheAxis) {
  AxisRotation rotation;
  rotation.Set({1, 1, 0}, {0, 0, 2});
  for (const double t : {0.0, 0.5, 1.0, 3.3})
    EXPECT_EQ(rotation.RotatePoint(t, {1, 1, 7}), (CVector3d{1, 1, 7}));
  EXPECT_NEAR_POINT(rotation.RotatePoint(1, {2, 1, 0}), (CVector3d{1, 2, 0}), 1e-15);
}

// At u = 1.3 the local parameter is 0.3 and the Hermite weights 1 - 3f^2 + 2f^3 and 3f^2 - 2f^3
// are 0.784 and 0.216. At v = 1.6 they are 0.352 and 0.648. Node (1, 1) therefore weighs 0.784 *
// 0.352 = 0.275968, and the four products add up to 1.
TEST_F(ToolMakerEvaluatorTest, PolynomialPatchWeightsFollowTheHermiteBasis) {
  // NU = NV = 3, no tangents: a point is its corners' weights times the corners.
  const struct {
    int a, b;
    double weight;
  } corners[] = {{1, 1, 0.275968}, {1, 2, 0.508032}, {2, 1, 0.076032}, {2, 2, 0.139968}};
  for (const auto& corner : corners) {
    const CEntityKey key = Make<TMPolysurf>([&](TMPolysurf& grid) {
      grid.nu = grid.nv = 3;
      // nu and nv count the patches, so there is one more node each way: 4 * 4 = 16 entries in
      // every list.
      for (auto* list : {&grid.points, &grid.tangentsU, &grid.tangentsV, &grid.twists}) list->assign(16, CVector3d());
      for (auto* list : {&grid.outFactorU, &grid.inFactorU, &grid.outFactorV, &grid.inFactorV}) list->assign(16, 1.0);
      // All other nodes stay at the origin, so the surface point is this node times its weight
      // alone.
      grid.points[grid.NodeIndex(corner.a, corner.b)] = {1, 2, 3};
      grid.uRange = {0, 3};
      grid.vRange = {0, 3};
    });
    auto surface = Evaluator<EvaSurface>(key);
    EXPECT_NEAR_POINT(surface->Evaluate(1.3, 1.6), (CVector3d{1, 2, 3} * corner.weight), 1e-12);
  }
}

// Checks the derivative where the stored tangents are too short to use, on a flat grid with nodes
// 10 apart. It needs PointAndDerivatives, hence the holder of the concrete evaluator type.
TEST_F(ToolMakerEvaluatorTest, ShortTangentsGiveWayToTheFallbackDerivative) {
  const CEntityKey key = Make<TMPolysurf>([](TMPolysurf& grid) {
    grid.nu = grid.nv = 3;
    grid.points.resize(16);
    for (int a = 0; a <= 3; ++a)
      for (int b = 0; b <= 3; ++b) grid.points[grid.NodeIndex(a, b)] = {10.0 * a, 10.0 * b, 0};
    // Lengths 1e-5 times chords of 10: every tangent term stays below the threshold.
    grid.tangentsU.assign(16, {1e-5, 0, 0});
    grid.tangentsV.assign(16, {0, 1e-5, 0});
    grid.twists.assign(16, CVector3d());
    for (auto* list : {&grid.outFactorU, &grid.inFactorU, &grid.outFactorV, &grid.inFactorV}) list->assign(16, 1.0);
    grid.uRange = {0, 3};
    grid.vRange = {0, 3};
  });
  auto surface = Evaluator<EvaTMPolysurf>(key);
  const TMSurfacePoint at = surface->PointAndDerivatives(1.3, 1.6);
  // The u-tangent part of Du is 0.02 of the blended unit directions; the rest is the derivative of the nodes.
  const double positions = 10 * (6 * 0.3 - 6 * 0.09);
  // The four summands are 0.02 times a weight linear in u (0.7 or 0.3) times a Hermite weight in v
  // (0.352 or 0.648), for example 0.02 * 0.7 * 0.352 = 0.004928. Together they are 0.02, so the
  // expected value is 12.62.
  EXPECT_NEAR(at.du.x, positions + 0.004928 + 0.009072 + 0.002112 + 0.003888, 1e-9);
  // At a node the derivative is the fallback along the node's own direction.
  EXPECT_NEAR(surface->PointAndDerivatives(1, 1).du.x, 0.02, 1e-9);
  // On the last column Dv is a blend of unit vectors.
  EXPECT_LE(Distance(surface->PointAndDerivatives(1.5, 3).dv, {}), 1.0);
}

// The profile starts on the axis, where every v gives the same point, yet DerivativeV must not
// vanish there. With nu = 1 and nv = 0 the grid has two nodes, which is why every list has two
// entries.
TEST_F(ToolMakerEvaluatorTest, RevolutionProfileOnTheAxisKeepsATurningDerivative) {
  const CEntityKey key = Make<TMRevsurf>([](TMRevsurf& surface) {
    surface.nu = 1;
    surface.nv = 0;
    surface.points = {{0, 0, 0}, {5, 0, 5}};
    surface.tangentsU = {{1, 0, 1}, {1, 0, 1}};
    surface.tangentsV.assign(2, CVector3d());
    surface.twists.assign(2, CVector3d());
    for (auto* list : {&surface.outFactorU, &surface.inFactorU, &surface.outFactorV, &surface.inFactorV})
      list->assign(2, 1.0);
    surface.axisPoint = {0, 0, 0};
    surface.axisDirection = {0, 0, 1};
    surface.uRange = {0, 1};
    surface.vRange = {0, 4};
  });
  auto surface = Evaluator<EvaSurface>(key);
  EXPECT_EQ(surface->Evaluate(0, 1.5), (CVector3d{}));
  EXPECT_GT(Distance(surface->DerivativeV(0, 1.5), {}), 0.0);
}

// A node lists x, y, radius, angle and kind. The helper gives each span one unit of the parameter.
// Kinds 1 and 2 make a single arc of a span, kind 0 a pair of tangent arcs.
TEST_F(ToolMakerEvaluatorTest, BiarcSpansAreArcsOrSegments) {
  const auto biarc = [&](std::vector<TMBiarcNode> nodes) {
    return Make<TMBiarc>([=](TMBiarc& b) {
      b.nodes = nodes;
      b.uRange = {0, static_cast<double>(nodes.size() - 1)};
    });
  };
  // A zero radius: a straight span with tangent E - S.
  auto straight = Evaluator<EvaCurve>(biarc({{0, 0, 0, 0, 1}, {3, 4, 0, 0, 1}}));
  EXPECT_EQ(straight->PointAt(0.5), (CVector3d{1.5, 2, 0}));
  EXPECT_EQ(straight->DerivativeAt(0.2, 0), (CVector3d{3, 4, 0}));
  // Radius 2 over a chord of 2: a minor arc of pi/3, a major one of 5 pi/3; the tangent's length is r times it.
  for (const auto& [kind, sweep] : {std::pair{1, kPi / 3}, std::pair{2, 5 * kPi / 3}}) {
    auto arc = Evaluator<EvaCurve>(biarc({{0, 0, 2, 0, kind}, {2, 0, 2, 0, kind}}));
    EXPECT_NEAR(Distance(arc->DerivativeAt(0, 0), {}), 2 * sweep, 1e-12);
    EXPECT_NEAR_POINT(arc->PointAt(1), (CVector3d{2, 0, 0}), 1e-12);
    // Every point lies on the circle of radius 2 through both nodes.
    const double side = kind == 1 ? 1 : -1;
    // Both centres are sqrt(1 + 3) = 2 away from each node. Kind 1 has its centre above the chord,
    // kind 2 below it.
    const CVector3d centre{1, side * std::sqrt(3.0), 0};
    for (const double t : {0.25, 0.5, 0.75}) EXPECT_NEAR(Distance(arc->PointAt(t), centre), 2.0, 1e-12);
  }
  // Two tangent arcs, left then right: the curve and its direction are continuous at the joint, and it
  // leaves and reaches its nodes along their angles.
  auto pair = Evaluator<EvaCurve>(biarc({{0, 0, 1, 0, 0}, {4, 2, 1, 0, 0}}));
  const CVector3d before = pair->PointAt(0.5), after = pair->PointAt(0.5 + 1e-12);
  EXPECT_LE(Distance(before, after), 1e-9);
  const CVector3d d0 = pair->DerivativeAt(0.5, 0), d1 = pair->DerivativeAt(0.5 + 1e-12, 0);
  // A small cross product relative to both lengths means parallel, and the positive dot product
  // below rules out a reversal. The lengths may differ, since the two arcs are not equally long.
  EXPECT_NEAR(CrossProduct(d0, d1).z, 0.0, 1e-6 * Distance(d0, {}) * Distance(d1, {}));
  EXPECT_GT(d0.Dot(d1), 0.0);
  EXPECT_NEAR_POINT(pair->PointAt(1), (CVector3d{4, 2, 0}), 1e-12);
  EXPECT_NEAR(pair->DerivativeAt(0, 0).y, 0.0, 1e-12);
  EXPECT_NEAR(pair->DerivativeAt(1, 0).y, 0.0, 1e-9);
  EXPECT_NEAR_POINT(before, (CVector3d{0.8, 0.4, 0}), 1e-9);
}

// Each entity is created without complaint and refused only when an evaluator is built on it, with
// BadInputData for unusable values and another id for a mismatched surface.
TEST_F(ToolMakerEvaluatorTest, BadDataIsRefusedWhenTheEvaluatorIsBuilt) {
  const int wrongType = ToInt(MessageId::EntityWrongTypeInEvaluator), bad = ToInt(MessageId::BadInputData);
  // A line without range, a line of one point, a biarc of one node, a ruled surface of one row, a pcurve of
  // one point or without surface, a polysurf whose arrays do not match its grid.
  EXPECT_EQ(FailureOf(Make<TMLine>([](TMLine& line) { line.point1 = {1, 0, 0}; })), bad);
  EXPECT_EQ(FailureOf(Make<TMLine>([](TMLine& line) { line.uRange = {0, 1}; })), bad);
  EXPECT_EQ(FailureOf(Make<TMBiarc>([](TMBiarc& b) {
              b.nodes.resize(1);
              b.uRange = {0, 1};
            })),
            bad);
  // The lists have the right two entries for this grid and both ranges are set, so the single row
  // is what gets refused.
  EXPECT_EQ(FailureOf(Make<TMRulsurf>([](TMRulsurf& s) {
              s.nu = 1;
              s.nv = 0;
              for (auto* list : {&s.points, &s.tangentsU, &s.tangentsV, &s.twists}) list->assign(2, CVector3d());
              for (auto* list : {&s.outFactorU, &s.inFactorU, &s.outFactorV, &s.inFactorV}) list->assign(2, 1.0);
              s.uRange = {0, 1};
              s.vRange = {0, 1};
            })),
            bad);
  EXPECT_EQ(FailureOf(Make<TMPCurve>([](TMPCurve& c) { c.uvPoints = {{0, 0}, {1, 1}}; })), bad);
  EXPECT_EQ(FailureOf(Make<TMPolysurf>([](TMPolysurf& s) {
              s.nu = 2;
              s.uRange = s.vRange = {0, 1};
            })),
            bad);
  EXPECT_EQ(FailureOf(Make<TMCircle>([](TMCircle&) {})), bad);
  // A curve on a surface handed the evaluator of another surface.
  const CEntityKey plane = Make<TMPlane>([](TMPlane& p) {
    p.point1 = {1, 0, 0};
    p.uRange = p.vRange = {0, 1};
  });
  const CEntityKey curve = Make<TMPCurve>([&](TMPCurve& c) {
    c.uvPoints = {{0, 0}, {1, 1}};
    // No entity made here has this key, so the plane's evaluator handed over below cannot belong
    // to the curve's surface.
    c.surface = CEntityKey(plane.Value() + 1000);
  });
  EvaluatorHolder<EvaSurface> other;
  other.Assign(Create(plane));
  try {
    delete CreateGeometryEvaluator(db.get(), curve, CEntityKey(), 0, 0, other, -1, CEntityKey());
    // Reached only when no exception was thrown.
    ADD_FAILURE();
  } catch (const CExceptionSourceLocation& failure) {
    EXPECT_EQ(failure.MessageId(), wrongType);
  }
}

}  // namespace
