// Work planes and curve polylines as the geometry evaluators take them: a work plane at the end of the
// transformation chain, and the arc-length curve measured along a tessellated curve.

#include <gtest/gtest.h>

#include <optional>

#include "Evaluator/EvaLengthCurve.h"
#include "Evaluator/EvaluatorFixture.h"
#include "Evaluator/ExpectFailure.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "TessTestSupport.h"

namespace {

using namespace fixture;

void ExpectNear(const CVector3d& actual, const CVector3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

class TessEntityEvaluatorTest : public EvaluatorDatabaseTest {
protected:
  TessEntityEvaluatorTest() { RegisterTessellationEntityClasses(); }

  CEntityKey WorkPlane(const std::vector<double>& steps) { return tess_testing::CreateWorkPlane(&db, steps); }
};

TEST_F(TessEntityEvaluatorTest, WorkPlaneComesLastInTheTransformationChain) {
  const CRigidMotion alongX{false, {1, 0, 0}}, turn{true, {}};
  struct Case {
    const char* name;
    std::optional<CRigidMotion> own, parent;
    float scale;  // 0: no source entity
    std::vector<double> workPlane;
    CVector3d point, direction;  // of t = 1 and of the tangent (1, 0, 0)
  };
  const Case cases[] = {
      {"work plane alone", {}, {}, 0, {1, 0, 0, 5, 0}, {1, 0, 5}, {1, 0, 0}},
      {"mirror after the parent's translation", {}, alongX, 0, {3, 1, 0, 0, 0}, {-2, 0, 0}, {-1, 0, 0}},
      {"translation after the units scale", {}, {}, 2, {1, 0, 0, 1, 0}, {2, 0, 1}, {1, 0, 0}},
      {"scale of exactly one", {}, {}, 1, {1, 0, 0, 1, 0}, {1, 0, 1}, {1, 0, 0}},
      {"own, parent, units, then the plane's scaling", alongX, turn, 3, {2, 2, 2, 1, 0}, {0, 12, 0}, {0, 2, 0}},
      {"the plane's steps in their order", {}, {}, 0, {0, 0, 0, 1, 90, 1, 10, 0, 0, 0}, {10, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey curveKey = PlacedCurve(c.own ? Matrix(*c.own) : CEntityKey(), c.scale);
    const CEntityKey parent = c.parent ? MovedParent(*c.parent) : CEntityKey();
    const CEntityKey workPlane = WorkPlane(c.workPlane);
    {
      TestLine line(&db, curveKey, workPlane, 0, 0, parent);
      ExpectNear(line.ToModelCoordinates(line.PointAt(1)), c.point);
      ExpectNear(line.ToModelVector(line.DerivativeAt(1, 0)), c.direction);
      EXPECT_FALSE(IsFree(workPlane));
    }
    EXPECT_TRUE(IsFree(workPlane));
  }
}

TEST_F(TessEntityEvaluatorTest, SurfacesFromTheFactoryTakeTheWorkPlane) {
  const CEntityKey surfaceKey = Create(kSurfaceType);
  EvaluatorHolder<EvaSurface> noSurface, surface;
  surface.Assign(CreateGeometryEvaluator(&db, surfaceKey, WorkPlane({2, 2, 3, 4, 0, 1, 0, 0, 1, 0}), 0, 0, noSurface,
                                         -1, CEntityKey()));
  ExpectNear(surface->PointAt(0.5, 0.5), {1, 1.5, 1});
  ExpectNear(surface->ModelDerivativeV(0.5, 0.5), {0, 3, 0});
}

TEST_F(TessEntityEvaluatorTest, TessellatedEntitiesOtherThanWorkPlanesAreRefused) {
  const CEntityKey curveKey = Create(kCurveType);
  const CEntityKey notAPlane = Create(CTessSimpleCurve::kTypeNumber);
  ExpectSourceFailure([&] { TestLine line(&db, curveKey, notAPlane, 0, 0, CEntityKey()); }, 8026, 110);
  EXPECT_TRUE(IsFree(notAPlane));
}

class LengthCurveOverTessellationTest : public TessEntityEvaluatorTest {
protected:
  // The store in the order given and one polyline over the given point indexes.
  CEntityKey Polyline(const MsArray& store, const std::vector<double>& parameters, const std::vector<int>& vertices) {
    const CEntityKey key = Create(CTessSimpleCurve::kTypeNumber);
    Edit<CTessSimpleCurve>(key, [&](CTessSimpleCurve& curve) {
      GridC polyline(2);
      for (int index : vertices) polyline.Append(GridVal::Make(index));
      curve.Set(store, parameters, polyline, CEntityKey(), false);
    });
    return key;
  }

  static MsArray Store(const std::vector<CVector3f>& points, bool planarAtZ = false, float z = 0) {
    MsArray store;
    store.planar = planarAtZ;
    store.offset = z;
    for (const CVector3f& p : points) store.Append(p);
    return store;
  }

  EvaluatorHolder<EvaCurve> LengthCurve(CEntityKey polyline) {
    const CEntityKey curveKey = Create(kCurveType);
    EvaluatorHolder<EvaCurve> line(new TestLine(&db, curveKey, CEntityKey(), 0, 0, CEntityKey()));
    EvaluatorHolder<EvaCurve> byLength;
    byLength.Assign(CreateLengthCurveEvaluator(&db, curveKey, line, polyline));
    return byLength;
  }
};

TEST_F(LengthCurveOverTessellationTest, MeasuresAlongTheVerticesWithTheParametersOfTheirPoints) {
  // Stored back to front: the vertices, not the store order, decide the way along the curve.
  const CEntityKey polyline = Polyline(Store({{10, 0, 0}, {4, 0, 0}, {0, 0, 0}}), {10, 2, 0}, {2, 1, 0});
  EvaluatorHolder<EvaCurve> byLength = LengthCurve(polyline);
  EXPECT_EQ(byLength->ParameterRange(), CInterval(0, 10));
  auto* measured = dynamic_cast<EvaLengthCurve*>(byLength.get());
  ASSERT_NE(measured, nullptr);
  EXPECT_DOUBLE_EQ(measured->LengthToParameter(2), 1);
  EXPECT_DOUBLE_EQ(measured->LengthToParameter(7), 6);
  EXPECT_EQ(byLength->PointAt(10), CVector3d(10, 0, 0));
  EXPECT_FALSE(IsFree(polyline));
  byLength = EvaluatorHolder<EvaCurve>();
  EXPECT_TRUE(IsFree(polyline));
}

TEST_F(LengthCurveOverTessellationTest, PlanarStoresGiveTheirPointsAtTheirHeight) {
  CTessSimpleCurve curve;
  curve.Set(Store({{0, 0, 0}, {3, 4, 0}}, true, 5), {0, 1}, GridC(), CEntityKey(), false);
  curve.polylines.front().AppendContiguous(GridVal::Make(0));
  curve.polylines.front().AppendContiguous(GridVal::Make(1));
  std::vector<CVector3d> points;
  std::vector<double> parameters;
  curve.GetFirstPolyline(points, parameters);
  EXPECT_EQ(points, (std::vector<CVector3d>{{0, 0, 5}, {3, 4, 5}}));
  EXPECT_EQ(parameters, (std::vector<double>{0, 1}));
}

TEST_F(LengthCurveOverTessellationTest, PolylinesItCannotMeasureAreRefused) {
  struct Case {
    const char* name;
    CEntityKey polyline;
    int message;
  };
  const CEntityKey noPolyline = Create(CTessSimpleCurve::kTypeNumber);
  const Case cases[] = {
      {"no polyline", noPolyline, 8017},
      {"a vertex without parameter", Polyline(Store({{0, 0, 0}, {1, 0, 0}}), {0}, {0, 1}), 8017},
      {"a vertex without point", Polyline(Store({{0, 0, 0}}), {0, 1}, {0, 1}), 8017},
      {"a boundary", Create(CTessBoundary::kTypeNumber), 8026},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSourceFailure([&] { LengthCurve(c.polyline); }, c.message, kAnyLine);
    EXPECT_TRUE(IsFree(c.polyline));
  }
}

TEST(CurveRecords, ParametersMustBeOnePerPointOrNone) {
  using namespace tess_testing;
  CTessSimpleCurve curve;
  curve.points.Append({0, 0, 0});
  curve.points.Append({1, 0, 0});
  curve.parameters = {0, 1};
  CTessSimpleCurve read;
  RoundTrip(curve, read);
  EXPECT_EQ(read.parameters, curve.parameters);
  curve.parameters = {};
  RoundTrip(curve, read);
  EXPECT_TRUE(read.parameters.empty());
  curve.parameters = {0, 1, 2};
  MemoryEntityArchive out;
  curve.Write(out);
  CTessSimpleCurve refused;
  ExpectArchiveError(refused, out.Reader());
}

}  // namespace
