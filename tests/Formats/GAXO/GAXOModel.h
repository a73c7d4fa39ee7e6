/*
 * Gives evaluator tests a database they can fill in code. Make creates an entity under a new key
 * and lets the caller fill it, and the key then goes to Evaluator for a working evaluator or to
 * FailureOf for the reason it was refused. The fixture registers the geometry classes first, since
 * entities are created by type number, and sends the database's log lines to a collector that
 * tests can read.
 */
#pragma once
// A database of toolkit entities made in the test, and the evaluators the factory makes of them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Database/DatabaseTestSupport.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Entities/GAXOTopology.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace gaxo_testing {

inline void ExpectNearPoint(const CVector3d& actual, const CVector3d& expected, double relative,
                            const char* what = "") {
  // The tolerance grows with the largest expected coordinate but never drops below the absolute
  // value: 1e-9 allows 5e-7 at 500 and 1e-9 near the origin.
  const double scale = std::max({1.0, std::fabs(expected.x), std::fabs(expected.y), std::fabs(expected.z)});
  EXPECT_NEAR(actual.x, expected.x, relative * scale) << what;
  EXPECT_NEAR(actual.y, expected.y, relative * scale) << what;
  EXPECT_NEAR(actual.z, expected.z, relative * scale) << what;
}

// The vector must not be zero, as its length is the divisor.
inline CVector3d Unit(const CVector3d& v) { return v / std::sqrt(v.Dot(v)); }

class GAXOModel : public ::testing::Test {
protected:
  GAXOModel() {
    RegisterIGESGeometryClasses();
    RegisterGAXOGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  template <class T>
  CEntityKey Make(const std::function<void(T&)>& fill) {
    CEntityKey key = db->NewKey();
    EXPECT_TRUE(db->CreateEntity(T::kTypeNumber, key));
    // The writing pointer lives until the function returns, so the entity is filled before its key
    // is handed out.
    CTypedDtbObjectPtrW<T> entity(db.get(), key, true);
    fill(*entity);
    return key;
  }

  CEntityKey Placement(const CVector3d& location, const CVector3d& axis, const CVector3d& reference) {
    return Make<CGAXOAxisPlacement3D>([&](CGAXOAxisPlacement3D& p) {
      p.location = location;
      p.axis = axis;
      p.referenceDirection = reference;
    });
  }

  // A line from a to b over [0, 1], or over [0, length] with unit ratios.
  CEntityKey Line(const CVector3d& a, const CVector3d& b, bool unitSpeed = false) {
    return Make<CGAXOLine>([&](CGAXOLine& line) {
      const CVector3d d = b - a;
      const double length = std::sqrt(d.Dot(d));
      line.Set(a, b, unitSpeed ? d / length : d, unitSpeed ? length : 1.0, 3);
    });
  }

  EvaBase* Create(CEntityKey key, CEntityKey owner = {}) {
    EvaluatorHolder<EvaSurface> none;
    return CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, -1, owner);
  }

  template <class T>
  EvaluatorHolder<T> Evaluator(CEntityKey key, CEntityKey owner = {}) {
    EvaluatorHolder<T> holder;
    holder.Assign(Create(key, owner));
    return holder;
  }

  // The message id and line an evaluator of the key is refused with; {0, 0} when it is made.
  std::pair<int, int> FailureOf(CEntityKey key) {
    try {
      // Create hands over ownership, so an evaluator that was made is deleted at once.
      delete Create(key);
    } catch (const CExceptionSourceLocation& failure) {
      return {failure.MessageId(), failure.Line()};
    }
    return {0, 0};
  }

  testing_support::TestDatabase db;
  CLogLineCollector log;
  // Declared after the database because its initializer uses it; members are built in the order of
  // declaration.
  CThreadDatabaseScope scope{db.get()};
};

}  // namespace gaxo_testing
