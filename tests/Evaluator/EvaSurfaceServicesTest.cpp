/*
 * Exercises surface evaluators and the curves that lie on them: range checks, normals and
 * derivatives, chord tests, parameter boxes, recognition of trimmed cylinders, axial planes and
 * spheres. Several test classes set inherited state in their constructors, so their geometry does
 * not have to come from entity data. A curve on a surface reaches its surface through a shared
 * holder, while a trimming curve entity names its surface by key, and the axial plane sizes its
 * ranges from the curves that name it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/TrimmingCurveEntity.h"
#include "EvaluatorFixture.h"
#include "ExpectFailure.h"

namespace {

using namespace fixture;

constexpr std::int32_t kTrimmablePlaneType = 9906;

class TrimmablePlaneEntity : public CGeometryBase, public CTrimmedByCurvesOnSurface {
public:
  TrimmablePlaneEntity() : CGeometryBase(kTrimmablePlaneType) {}
};

// Links a trimmed surface to a curve in model space by two keys. The type is passed in because one
// class is registered for several type numbers.
class CurveOnSurfaceEntity : public CGeometryBase, public CTrimmingCurveEntity {
public:
  explicit CurveOnSurfaceEntity(std::int32_t type) : CGeometryBase(type) {}
  CEntityKey TrimmedSurfaceKey() const override { return surface; }
  CEntityKey ModelSpaceCurveKey() const override { return curve; }
  CEntityKey surface, curve;
};

// The plane z = 0 with its axes along x and y, ranges from the curves on it.
class TestAxialPlane : public EvaPlaneCommon {
public:
  TestAxialPlane(CEntityDatabase* db, CEntityKey key) : EvaPlaneCommon(db, key, CEntityKey(), 0, 0, CEntityKey()) {
    // The axes must be set before the ranges, since the curve points are measured along them.
    uAxis_ = {1, 0, 0};
    vAxis_ = {0, 1, 0};
    found = SetRangesFromTrimmingCurves(false, false);
  }
  bool found = false;
  using EvaUnParametricAxialSurface::SetRangesFromTrimmingCurves;
};

class TestSphere : public EvaSphere {
public:
  TestSphere(CEntityDatabase* db, CEntityKey key) : EvaSphere(db, key, CEntityKey(), 0, 0, CEntityKey()) {
    centre_ = {1, 2, 3};
    radius_ = 4;
  }
};

// A straight (u, v) segment from `from` to `to` over t in [0, 1], on `surface`.
class TestSegmentOnSurface : public EvaPCurve {
public:
  TestSegmentOnSurface(CEntityDatabase* db, CEntityKey key, EvaluatorHolder<EvaSurface> surface, CVector2d from,
                       CVector2d to, int representation)
      : EvaPCurve(db, key, CEntityKey(), 0, 0, CEntityKey()), from_(from), to_(to) {
    surface_ = surface;
    representation_ = representation;
    range_ = {0, 1};
  }
  int GetBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  // Point and derivative go from t to (u, v) by the two parameter methods below, then through the
  // surface in the base class.
  CVector3d PointAt(double t) override { return SurfacePointAt(t); }
  CVector3d DerivativeAt(double t, int) override { return SurfaceDerivativeAt(t); }
  CVector3d ParameterPointAt(double t) override {
    const CVector2d p = from_ * (1 - t) + to_ * t;
    return {p.x, p.y, 0};
  }
  // t covers [0, 1], so the derivative is the constant difference of the ends.
  CVector3d ParameterDerivativeAt(double) override { return {to_.x - from_.x, to_.y - from_.y, 0}; }

private:
  CVector2d from_, to_;
};

// A cylinder of radius 10 about z from 0 to 50: u along the axis, v around it (rational quadratic circle).
class TestSplineCylinder : public EvaRationalBSplineSurface {
public:
  TestSplineCylinder(CEntityDatabase* db, CEntityKey key) : EvaRationalBSplineSurface(db, key, CEntityKey(), 0, 0, CEntityKey()) {
    // Corner control points carry the weight sqrt(0.5), which makes the four quadratic quarters
    // exactly circular. Since z = 50 * u, a u range translates directly into a stretch of the
    // axis.
    const double s = std::sqrt(0.5);
    const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<std::vector<double>> x(2), y(2), z(2), w(2);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 9; ++j) {
        x[i].push_back(10 * unit[j][0]);
        y[i].push_back(10 * unit[j][1]);
        z[i].push_back(50.0 * i);
        w[i].push_back(j % 2 ? s : 1.0);
      }
    SetSizes(1, 1, 1, 8, 2, 7);
    SetControlPointGrid(x, y, z);
    SetKnots(CKnotVector({0, 0, 1, 1}, -1), CKnotVector({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, -2));
    SetWeightGrid(false, w);
    SetFullParameterRanges();
  }
};

class TestTrimmedFace : public EvaTrimmedSurface {
public:
  TestTrimmedFace(CEntityDatabase* db, CEntityKey key, EvaluatorHolder<EvaSurface> base,
                  EvaluatorHolder<EvaPCurve> outer)
      : EvaTrimmedSurface(db, key, CEntityKey(), 0, 0) {
    baseSurface_ = base;
    outerBoundary_ = outer;
    // The flag has to agree with the holder: with an empty one the whole base surface is the face.
    outerBoundaryGiven_ = outer ? 1 : 0;
  }
};

// Counts its evaluations.
class CountingPlane : public TestPlane {
public:
  using TestPlane::TestPlane;
  CVector3d Evaluate(double u, double v) override {
    ++evaluations;
    return TestPlane::Evaluate(u, v);
  }
  int evaluations = 0;
};

class EvaSurfaceServicesTest : public EvaluatorDatabaseTest {
protected:
  EvaSurfaceServicesTest() {
    // The classes are registered before a test body creates entities. The second lambda hands on
    // its type number, so one class can serve the whole list.
    RegisterEntityClass(kTrimmablePlaneType, [](std::int32_t) -> CEntityBase* { return new TrimmablePlaneEntity(); });
    for (int type : kTrimmingCurveTypes)
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CurveOnSurfaceEntity(t); });
  }
};

TEST_F(EvaSurfaceServicesTest, RangeChecksKeepWhatTheyMust) {
  TestPlane plane(&db, Create(kSurfaceType), CEntityKey(), 0, 0, CEntityKey());
  // u is checked and stored before v is looked at. The zero-length u range therefore changes
  // nothing, while the reversed v in the second call leaves the new u in place.
  ExpectSourceFailure([&] { plane.SetParameterRanges({1, 1}, {5, 6}); }, 8017, 305);
  EXPECT_EQ(plane.URange(), CInterval(0, 1));
  EXPECT_EQ(plane.VRange(), CInterval(0, 1));
  ExpectSourceFailure([&] { plane.SetParameterRanges({2, 3}, {6, 5}); }, 8017, 320);
  EXPECT_EQ(plane.URange(), CInterval(2, 3));
  EXPECT_EQ(plane.VRange(), CInterval(0, 1));
}

TEST_F(EvaSurfaceServicesTest, NormalsDerivativesAndParameterHelpers) {
  const CEntityKey parent = Create(kSurfaceType);
  const CEntityKey turn = Matrix({true, {}});
  Edit<TestGeometry>(parent, [&](TestGeometry& g) { g.SetSecondReference(turn); });
  TestPlane plane(&db, Create(kSurfaceType), CEntityKey(), 0, 0, parent);
  plane.FindCollapsedSpans();
  EXPECT_TRUE(plane.Snaps().CollapsedU().empty());
  EXPECT_EQ(plane.NormalAt(0.5, 0.5), CVector3d(0, 0, 1));
  // The normal stays in the surface's frame; model derivatives get the parent's turn.
  EXPECT_EQ(plane.ModelDerivativeU(0.5, 0.5), CVector3d(0, 1, 0));
  EXPECT_EQ(plane.ModelDerivativeV(0.5, 0.5), CVector3d(-1, 0, 0));
  // Equal ends must come back exactly, although 0.2 and 0.4 have no exact binary form.
  EXPECT_EQ(plane.MidParameter({0.2, 0.4}, {0.2, 0.4}), CVector2d(0.2, 0.4));
  EXPECT_EQ(plane.MidParameter({0, 0}, {1, 0.5}), CVector2d(0.5, 0.25));
  const CVector2d centroid = plane.CentroidParameter({0, 0}, {1, 0}, {0, 1});
  EXPECT_EQ(centroid.x, 0.3333333333333333);
  EXPECT_EQ(centroid.y, 0.3333333333333333);
}

TEST_F(EvaSurfaceServicesTest, ChordMidDeviatesSamplesByChordLength) {
  struct Case {
    float length;
    int evaluations;
  };
  // The longer chord costs the midpoint plus six sevenths. The samples lie on the chord, so none
  // of them ends the search early and the count is complete.
  const Case cases[] = {{1.5f, 1}, {10.0f, 7}};
  for (const auto& c : cases) {
    CountingPlane plane(&db, Create(kSurfaceType), CEntityKey(), 0, 0, CEntityKey());
    CVector2d uv;
    CVector3f p;
    EXPECT_FALSE(plane.ChordMidDeviates({0, 0}, {1, 0}, {0, 0, 0}, {c.length, 0, 0}, 1.0, uv, p));
    EXPECT_EQ(plane.evaluations, c.evaluations) << c.length;
  }
  // The tested parameter is clamped into the ranges.
  CountingPlane plane(&db, Create(kSurfaceType), CEntityKey(), 0, 0, CEntityKey());
  CVector2d uv;
  CVector3f p;
  // Fraction 0.5 of the way from (0, 0) to (4, 0) is u = 2, clamped to 1. The surface point (1, 0,
  // 0) is 5 away from the chord, well over the tolerance.
  EXPECT_TRUE(plane.ChordDeviates({0, 0}, {4, 0}, {0, 5, 0}, {1, 5, 0}, 0.5, 1.0, uv, p));
  EXPECT_EQ(uv, CVector2d(1, 0));
  EXPECT_EQ(p, CVector3f(1, 0, 0));
}

TEST_F(EvaSurfaceServicesTest, ParameterBoxOnlyForParameterSpaceCurves) {
  EvaluatorHolder<EvaSurface> plane(new TestPlane(&db, Create(kSurfaceType), CEntityKey(), 0, 0, CEntityKey()));
  TestSegmentOnSurface inParameters(&db, Create(kCurveType), plane, {0, 0}, {1, 2}, PCurveRepresentation::ParameterSpace);
  CInterval u, v;
  ASSERT_TRUE(inParameters.GetParameterBox(u, v, true));
  // The box is widened by a quarter of its extent on each side: u from [0, 1] starts at -0.25, and
  // v from [0, 2] ends at 2.5.
  EXPECT_DOUBLE_EQ(u.lo, -0.25);
  EXPECT_DOUBLE_EQ(v.hi, 2.5);
  // The surface point is taken at the clamped (u, v); the tangent by the chain rule.
  EXPECT_EQ(inParameters.PointAt(1.0), CVector3d(1, 1, 0));
  EXPECT_EQ(inParameters.DerivativeAt(0.25, 0), CVector3d(1, 2, 0));
  TestSegmentOnSurface inModel(&db, Create(kCurveType), plane, {0, 0}, {1, 2}, PCurveRepresentation::ModelSpace);
  // Recognisable values are put in first, to show that a refused call leaves its output alone.
  u = v = CInterval(7, 8);
  EXPECT_FALSE(inModel.GetParameterBox(u, v, false));
  EXPECT_EQ(u, CInterval(7, 8));
}

TEST_F(EvaSurfaceServicesTest, TrimmedCylinderRecognition) {
  struct Case {
    const char* name;
    bool withBoundary;
    CVector2d from, to;  // the boundary's (u, v) diagonal
    int kind;
    double zFrom, zTo;
  };
  // The axis ends come from the boundary's u extent: 50 * 0.2 = 10 and 50 * 0.6 = 30, without the
  // widening seen in the parameter box test. A v extent of 0.5 is half the circle and gives the
  // partial kind; an extent of 1 gives a whole cylinder.
  const Case cases[] = {
      {"half turn", true, {0.2, 0}, {0.6, 0.5}, CylinderConeKind::PartialCylinder, 10, 30},
      {"full turn", true, {0.2, 0}, {0.6, 1}, CylinderConeKind::Cylinder, 10, 30},
      {"no outer boundary", false, {}, {}, CylinderConeKind::Cylinder, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvaluatorHolder<EvaSurface> base(new TestSplineCylinder(&db, Create(kSurfaceType)));
    EvaluatorHolder<EvaPCurve> outer;
    if (c.withBoundary)
      outer = EvaluatorHolder<EvaPCurve>(new TestSegmentOnSurface(&db, Create(kCurveType), base, c.from, c.to,
                                                                  PCurveRepresentation::ParameterSpace));
    TestTrimmedFace face(&db, Create(kSurfaceType), base, outer);
    CCylinderConeResult result;
    EXPECT_EQ(face.RecogniseCylinderOrCone({1e-6, 1e-6, true}, result), c.kind);
    EXPECT_NEAR(result.diameter1, 20, 1e-9);
    EXPECT_NEAR(result.diameter2, 20, 1e-9);
    EXPECT_NEAR(result.axis.p0.z, c.zFrom, 1e-9);
    EXPECT_NEAR(result.axis.p1.z, c.zTo, 1e-9);
  }
}

TEST_F(EvaSurfaceServicesTest, AxialPlaneTakesItsRangesFromCurvesOnIt) {
  const CEntityKey trimmed = Create(kTrimmablePlaneType);
  const CEntityKey untrimmed = Create(kTrimmablePlaneType);
  const CEntityKey line = Create(kCurveType);  // (t, 0, 0) for t in [0, 10]
  const CEntityKey onTrimmed = Create(142);
  Edit<CurveOnSurfaceEntity>(onTrimmed, [&](CurveOnSurfaceEntity& e) {
    e.surface = trimmed;
    e.curve = line;
  });
  TestAxialPlane plane(&db, trimmed);
  EXPECT_TRUE(plane.found);
  // The curve spans 10 in u and 0 in v. A quarter of 10 is added on both sides in both directions,
  // so v does not end up empty.
  EXPECT_EQ(plane.URange(), CInterval(-2.5, 12.5));
  EXPECT_EQ(plane.VRange(), CInterval(-2.5, 2.5));
  TestAxialPlane bare(&db, untrimmed);
  // No curve names this key, so the search finds nothing, yet symmetric ranges are set all the
  // same.
  EXPECT_FALSE(bare.found);
  EXPECT_EQ(bare.URange(), CInterval(-252.5, 252.5));
  EXPECT_EQ(bare.VRange(), CInterval(-252.5, 252.5));
  // A surface that is not trimmed by curves on surface keeps the unset ranges.
  TestAxialPlane other(&db, Create(kSurfaceType));
  EXPECT_FALSE(other.found);
  EXPECT_EQ(other.URange(), kUnsetParameterRange);
  EXPECT_EQ(plane.Evaluate(2, 3), CVector3d(2, 3, 0));
  double hint = 0;
  // The v parameter is the part of the point along the v axis, so its height of 1 above the plane
  // does not matter.
  EXPECT_EQ(plane.ParameterV({}, hint, {5, 7, 1}), 7.0);
  // The centroid of the closed sample polygon, its first vertex left out: 0.5 .. 10 and the closing 0.
  CVector3d centroid;
  EXPECT_TRUE(plane.SetRangesFromTrimmingCurves(false, false, &centroid));
  // The x values sum to 0.5 * (1 + 2 + ... + 20) = 105, and the closing vertex at 0 still counts
  // in the divisor 21.
  EXPECT_NEAR(centroid.x, 105.0 / 21, 1e-12);
  // A second call starts again from the curves; it does not widen the earlier ranges.
  EXPECT_EQ(plane.URange(), CInterval(-2.5, 12.5));
}

TEST_F(EvaSurfaceServicesTest, SphereInDegreesWithDerivativesPerRadian) {
  TestSphere sphere(&db, Create(kSurfaceType));
  EXPECT_EQ(sphere.URange(), CInterval(0, 360));
  EXPECT_EQ(sphere.VRange(), CInterval(-90, 90));
  const CVector3d east = sphere.Evaluate(90, 0);
  EXPECT_NEAR(east.x, 1, 1e-12);
  EXPECT_NEAR(east.y, 6, 1e-12);
  EXPECT_NEAR(sphere.Evaluate(10, 90).z, 7, 1e-12);
  // h is in degrees, so the central difference is per degree and is multiplied by 180 / pi to
  // compare with a derivative per radian. The chosen v values stay away from the poles.
  const double h = 1e-5, perRadian = 180.0 / 3.141592653589793;
  for (double u : {20.0, 200.0})
    for (double v : {-30.0, 45.0}) {
      const CVector3d du = (sphere.Evaluate(u + h, v) - sphere.Evaluate(u - h, v)) * (perRadian / (2 * h));
      const CVector3d dv = (sphere.Evaluate(u, v + h) - sphere.Evaluate(u, v - h)) * (perRadian / (2 * h));
      EXPECT_NEAR(sphere.DerivativeU(u, v).x, du.x, 1e-6);
      EXPECT_NEAR(sphere.DerivativeU(u, v).y, du.y, 1e-6);
      EXPECT_NEAR(sphere.DerivativeV(u, v).z, dv.z, 1e-6);
      EXPECT_NEAR(sphere.DerivativeV(u, v).x, dv.x, 1e-6);
    }
}

}  // namespace
