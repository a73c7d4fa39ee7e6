#pragma once
// Entities and evaluators for checks that need a database: a transformation matrix (a translation, optionally
// after a quarter turn about z), a work plane of the same kind, a straight test curve along x and a flat test
// surface, each under a type number of its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/GeometryBase.h"
#include "Database/SourceEntity.h"
#include "Evaluator/EntityTransform.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Templates/DtbObjectPtr.h"

namespace fixture {

constexpr std::int32_t kMatrixType = 124;
constexpr std::int32_t kCurveType = 9901;
constexpr std::int32_t kWorkPlaneType = 9902;
constexpr std::int32_t kSurfaceType = 9903;

struct CRigidMotion {
  bool quarterTurn = false;
  CVector3d offset;
  CVector3d Point(const CVector3d& p) const { return Vector(p) + offset; }
  CVector3d Vector(const CVector3d& v) const { return quarterTurn ? CVector3d(-v.y, v.x, v.z) : v; }
};

class TestMatrix : public CGeometryBase, public CEntityPointTransform {
public:
  TestMatrix() : CGeometryBase(kMatrixType) {}
  CVector3d TransformPoint(const CVector3d& p) const override { return motion.Point(p); }
  CVector3d TransformVector(const CVector3d& v) const override { return motion.Vector(v); }
  CRigidMotion motion;
};

class TestWorkPlane : public CEntityBase, public CEntityPointTransform {
public:
  TestWorkPlane() : CEntityBase(kWorkPlaneType) {}
  CVector3d TransformPoint(const CVector3d& p) const override { return motion.Point(p); }
  CVector3d TransformVector(const CVector3d& v) const override { return motion.Vector(v); }
  CRigidMotion motion;
};

class TestGeometry : public CGeometryBase {
public:
  explicit TestGeometry(std::int32_t type) : CGeometryBase(type) {}
};

// The line (t, 0, 0) for t in [0, 10].
class TestLine : public EvaCurve {
public:
  TestLine(CEntityDatabase* db, const CEntityKey& key, const CEntityKey& workPlane, int depth, int reserved,
           const CEntityKey& parent)
      : EvaCurve(db, key, workPlane, depth, reserved, parent) {
    range_ = {0, 10};
  }
  int GetBreakPoints(std::vector<double>& b) override {
    b = {range_.lo, range_.hi};
    return 2;
  }
  CVector3d PointAt(double t) override { return ApplyTransformToPoint({t, 0, 0}); }
  CVector3d DerivativeAt(double, int) override { return ApplyTransformToVector({1, 0, 0}); }
};

// The plane z = 0 with u along x and v along y.
class TestPlane : public EvaSurface {
public:
  TestPlane(CEntityDatabase* db, const CEntityKey& key, const CEntityKey& workPlane, int depth, int reserved,
            const CEntityKey& parent)
      : EvaSurface(db, key, workPlane, depth, reserved, parent) {
    SetParameterRanges({0, 1}, {0, 1});
  }
  int GetUBreakPoints(std::vector<double>& b) override {
    b = {uRange_.lo, uRange_.hi};
    return 2;
  }
  int GetVBreakPoints(std::vector<double>& b) override {
    b = {vRange_.lo, vRange_.hi};
    return 2;
  }
  CVector3d DerivativeU(double, double) override { return ApplyTransformToVector({1, 0, 0}); }
  CVector3d DerivativeV(double, double) override { return ApplyTransformToVector({0, 1, 0}); }
  CVector3d Evaluate(double u, double v) override { return ApplyTransformToPoint({u, v, 0}); }
};

inline void RegisterTestClasses() {
  RegisterEntityClass(kMatrixType, [](std::int32_t) -> CEntityBase* { return new TestMatrix(); });
  RegisterEntityClass(kWorkPlaneType, [](std::int32_t) -> CEntityBase* { return new TestWorkPlane(); });
  RegisterEntityClass(kCurveType, [](std::int32_t t) -> CEntityBase* { return new TestGeometry(t); });
  RegisterEntityClass(kSurfaceType, [](std::int32_t t) -> CEntityBase* { return new TestGeometry(t); });
  RegisterGeometryEvaluator(kCurveType, GeometryEvaluatorInputs::Common, [](const CGeometryEvaluatorArgs& a) -> EvaBase* {
    return new TestLine(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent);
  });
  RegisterGeometryEvaluator(kSurfaceType, GeometryEvaluatorInputs::Parent, [](const CGeometryEvaluatorArgs& a) -> EvaBase* {
    return new TestPlane(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent);
  });
}


// A database with the test classes, its log collected.
class EvaluatorDatabaseTest : public ::testing::Test {
protected:
  EvaluatorDatabaseTest() {
    RegisterTestClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db.SetLogSink(std::move(sink));
  }

  CEntityKey Create(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(db.CreateEntity(type, key));
    return key;
  }

  template <class T>
  void Edit(CEntityKey key, const std::function<void(T&)>& change) {
    auto entity = db.OpenForWrite(key, true);
    change(dynamic_cast<T&>(*entity));
  }

  CEntityKey Matrix(const CRigidMotion& motion, CEntityKey transformedBy = CEntityKey()) {
    const CEntityKey key = Create(kMatrixType);
    Edit<TestMatrix>(key, [&](TestMatrix& m) {
      m.motion = motion;
      m.SetSecondReference(transformedBy);
    });
    return key;
  }

  // A test curve with its own transformation and its source entity of the given units scale (0: no source).
  CEntityKey PlacedCurve(CEntityKey ownTransformation, float unitsScale) {
    const CEntityKey key = Create(kCurveType);
    CEntityKey source;
    if (unitsScale != 0) source = CreateSourceEntity(&db, u"part.igs", u"sender", u"1.0", unitsScale);
    Edit<TestGeometry>(key, [&](TestGeometry& g) {
      g.SetSecondReference(ownTransformation);
      g.SetSourceReference(source);
    });
    return key;
  }

  // A test surface moved by its own transformation, to reach geometry through.
  CEntityKey MovedParent(const CRigidMotion& motion) {
    const CEntityKey key = Create(kSurfaceType);
    const CEntityKey matrix = Matrix(motion);
    Edit<TestGeometry>(key, [&](TestGeometry& g) { g.SetSecondReference(matrix); });
    return key;
  }

  // True when nobody holds an access to the entity.
  bool IsFree(CEntityKey key) {
    CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, false);
    if (!entity) return false;
    db.ReleaseEntity(key);
    return true;
  }

  // Declared before the database, so the database's sink goes first.
  CLogLineCollector log;
  CEntityDatabase db;
};

}  // namespace fixture
