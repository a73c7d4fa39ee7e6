/*
 * Checks how a geometry evaluator carries a point from its own frame to model space, and how the
 * factory picks an evaluator for an entity key. The chain is own matrix, parent matrix, units
 * scale, work plane, and the cases mix turns, shifts and scales whose result depends on that
 * order. The other tests cover what interrupts the chain: a parent that does not apply, a
 * reference cycle, entities of the wrong class, and types with no evaluator.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "EvaluatorFixture.h"
#include "ExpectFailure.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using namespace fixture;

class EvaGeometryBaseTest : public EvaluatorDatabaseTest {
protected:
  // Goes through the factory and then through the holder's class check, so a test can meet a
  // failure from either: a null or non-curve result is refused by Assign.
  EvaluatorHolder<EvaCurve> CurveOf(CEntityKey key, CEntityKey workPlane = {}, CEntityKey parent = {}) {
    EvaluatorHolder<EvaSurface> noSurface;
    EvaluatorHolder<EvaCurve> curve;
    curve.Assign(CreateGeometryEvaluator(&db, key, workPlane, 0, 0, noSurface, -1, parent));
    return curve;
  }
};

TEST_F(EvaGeometryBaseTest, PointsPassOwnParentUnitsAndWorkPlaneInOrder) {
  // The flag selects a quarter turn about z, which sends (1, 0, 0) to (0, 1, 0); the vector is a
  // shift.
  const CRigidMotion alongX{false, {1, 0, 0}}, turn{true, {}}, up{false, {0, 0, 5}};
  struct Case {
    const char* name;
    std::optional<CRigidMotion> own, ownTransformedBy, parent, workPlane;
    float scale;  // 0: no source entity
    CVector3d point, direction;  // of t = 1 and of the tangent (1, 0, 0)
  };
  // With the own matrix transformed again, (1, 0, 0) is shifted to (2, 0, 0) and then turned to
  // (0, 2, 0); the other order would give (1, 1, 0). With units, (1, 0, 5) is scaled to (2, 0,
  // 10); scaling before the parent would give (2, 0, 5). Directions take the turns but neither the
  // shifts nor the scale.
  const Case cases[] = {
      {"plain", {}, {}, {}, {}, 0, {1, 0, 0}, {1, 0, 0}},
      {"own", alongX, {}, {}, {}, 0, {2, 0, 0}, {1, 0, 0}},
      {"own matrix transformed again, its own first", alongX, turn, {}, {}, 0, {0, 2, 0}, {0, 1, 0}},
      {"parent after own", alongX, {}, turn, {}, 0, {0, 2, 0}, {0, 1, 0}},
      {"units after parent", {}, {}, up, {}, 2, {2, 0, 10}, {1, 0, 0}},
      {"work plane last", {}, {}, up, turn, 2, {0, 2, 10}, {0, 1, 0}},
      {"scale of exactly one", {}, {}, up, {}, 1, {1, 0, 5}, {1, 0, 0}},
      {"work plane alone", {}, {}, {}, up, 0, {1, 0, 5}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEntityKey own, parent, workPlane;
    if (c.own) own = Matrix(*c.own, c.ownTransformedBy ? Matrix(*c.ownTransformedBy) : CEntityKey());
    const CEntityKey curveKey = PlacedCurve(own, c.scale);
    if (c.parent) parent = MovedParent(*c.parent);
    if (c.workPlane) {
      workPlane = Create(kWorkPlaneType);
      Edit<TestWorkPlane>(workPlane, [&](TestWorkPlane& w) { w.motion = *c.workPlane; });
    }
    // Curves get no parent through the factory, so this one is built directly.
    TestLine line(&db, curveKey, workPlane, 0, 0, parent);
    EXPECT_EQ(line.ToModelCoordinates(line.PointAt(1)), c.point);
    EXPECT_EQ(line.ToModelVector(line.DerivativeAt(1, 0)), c.direction);
    EXPECT_EQ(line.UnitsScale(), c.scale == 0 ? 1.0f : c.scale);
    if (c.scale != 0) {
      EXPECT_EQ(line.SendingSystemText(), CString(u"sender"));
      EXPECT_EQ(line.SendingSystemVersionText(), CString(u"1.0"));
    }
  }
}

TEST_F(EvaGeometryBaseTest, NonGeometryIgnoresItsParent) {
  const CEntityKey parent = Create(kSurfaceType);
  const CEntityKey parentMatrix = Matrix({false, {0, 0, 5}});
  Edit<TestGeometry>(parent, [&](TestGeometry& g) { g.SetSecondReference(parentMatrix); });
  const CEntityKey notGeometry = Create(9014);
  // The entity of type 9014 is not geometry, so the parent's shift is not applied even though its
  // key is passed.
  TestLine line(&db, notGeometry, CEntityKey(), 0, 0, parent);
  EXPECT_FALSE(line.HasParentTransformation());
  EXPECT_EQ(line.ToModelCoordinates({1, 2, 3}), CVector3d(1, 2, 3));
}

TEST_F(EvaGeometryBaseTest, FreshCurveRangeIsUnset) {
  class Unranged : public TestLine {
  public:
    using TestLine::TestLine;
    // TestLine has a range of its own, so the unset value is put back by hand. Its low end lies
    // above its high end, unlike a real interval.
    void Unset() { range_ = kUnsetParameterRange; }
  };
  const EvaCurve* probe = nullptr;
  const CEntityKey key = Create(kCurveType);
  Unranged line(&db, key, CEntityKey(), 0, 0, CEntityKey());
  line.Unset();
  probe = &line;
  EXPECT_EQ(probe->ParameterRange().lo, 99999.9921875);
  EXPECT_EQ(probe->ParameterRange().hi, -8.888880207560043e28);
}

TEST_F(EvaGeometryBaseTest, TransformationCycleEndsAtTheDepthLimit) {
  const CEntityKey matrix = Matrix({false, {1, 0, 0}});
  // The matrix refers to itself, so each matrix evaluator asks for another one deeper until the
  // depth limit ends the recursion. The IsFree checks show that unwinding gave the accesses back.
  Edit<TestMatrix>(matrix, [&](TestMatrix& m) { m.SetSecondReference(matrix); });
  const CEntityKey curve = Create(kCurveType);
  Edit<TestGeometry>(curve, [&](TestGeometry& g) { g.SetSecondReference(matrix); });
  ExpectSourceFailure([&] { CurveOf(curve); }, 8017, 25);
  EXPECT_TRUE(IsFree(matrix));
  EXPECT_TRUE(IsFree(curve));
}

TEST_F(EvaGeometryBaseTest, WrongClassesAreRefused) {
  const CEntityKey curve = Create(kCurveType);
  const CEntityKey notMatrix = Create(kSurfaceType);
  // A work plane key naming something else.
  ExpectSourceFailure([&] { TestLine line(&db, curve, notMatrix, 0, 0, CEntityKey()); }, 8026, 110);
  EXPECT_TRUE(IsFree(notMatrix));
  // A transformation reference to a geometry that is not a matrix: its evaluator is a curve, not a matrix.
  Edit<TestGeometry>(curve, [&](TestGeometry& g) { g.SetSecondReference(Create(kCurveType)); });
  ExpectSourceFailure([&] { CurveOf(curve); }, 8015, 178);
  // The matrix evaluator itself on an entity that is no matrix.
  ExpectSourceFailure([&] { EvaTransformationMatrix m(&db, Create(9014), CEntityKey(), 0, 0); }, 8015, 21);
}

TEST_F(EvaGeometryBaseTest, FactoryLogsTypesWithoutEvaluator) {
  struct Case {
    const char* name;
    CEntityKey key;
    int loggedType;
  };
  const CEntityKey placeholder = Create(212);
  const CEntityKey source = Create(9014);
  const Case cases[] = {{"missing key", CEntityKey(777), 1}, {"placeholder", placeholder, 212}, {"not geometry", source, 9014}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EvaluatorHolder<EvaSurface> noSurface;
    // A type without an evaluator gives a null result and one logged error, not a failure; the log
    // is cleared per case so that the count is exact. A key with no entity is logged as type 1.
    EXPECT_EQ(CreateGeometryEvaluator(&db, c.key, CEntityKey(), 0, 0, noSurface, -1, CEntityKey()), nullptr);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, 3);
    EXPECT_EQ(
        lines[0].text,
        CString(u"error: ") + FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, c.loggedType) + u"\n");
  }
  EXPECT_TRUE(IsFree(placeholder));
  // The factory's null becomes a failure once it is assigned to a holder.
  ExpectSourceFailure([&] { CurveOf(source); }, 8015, 178);
}

TEST_F(EvaGeometryBaseTest, FactoryHandsParentsToSurfacesOnly) {
  const CEntityKey parent = Create(kSurfaceType);
  const CEntityKey parentMatrix = Matrix({false, {0, 0, 5}});
  Edit<TestGeometry>(parent, [&](TestGeometry& g) { g.SetSecondReference(parentMatrix); });
  EvaluatorHolder<EvaSurface> noSurface;
  EvaluatorHolder<EvaCurve> curve;
  curve.Assign(CreateGeometryEvaluator(&db, Create(kCurveType), CEntityKey(), 0, 0, noSurface, -1, parent));
  EXPECT_TRUE(curve->ParentKey().IsNull());
  EvaluatorHolder<EvaSurface> surface;
  surface.Assign(CreateGeometryEvaluator(&db, Create(kSurfaceType), CEntityKey(), 0, 0, noSurface, -1, parent));
  EXPECT_EQ(surface->ParentKey(), parent);
  // PointAt already includes the parent's shift of 5; the plane's own z is 0.
  EXPECT_EQ(surface->PointAt(0.5, 0.25), CVector3d(0.5, 0.25, 5));
}

}  // namespace
