#pragma once
// Trimmed surfaces for the trimming tests: boundaries that only name their entity, a trimmed evaluator over a
// closed-form base, and pcurves written from (u, v) loops.

#include <gtest/gtest.h>

#include <vector>

#include "ClosedFormSurfaces.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"

namespace surface_testing {

// A boundary curve whose only use here is the entity it evaluates.
class KeyOnlyBoundary : public EvaPCurve {
public:
  KeyOnlyBoundary(CEntityDatabase* database, CEntityKey key)
      : EvaPCurve(database, key, CEntityKey(), 0, 0, CEntityKey()) {}
  int GetBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  CVector3d PointAt(double) override { return {}; }
  CVector3d DerivativeAt(double, int) override { return {}; }
  CVector3d ParameterPointAt(double t) override { return {t, t, 0}; }
  CVector3d ParameterDerivativeAt(double) override { return {1, 1, 0}; }
};

// A logged database with the tessellation classes registered; curves are sample entities that only give keys.
class TrimDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTessellationEntityClasses(); }

  CEntityKey Curve() {
    CEntityKey key;
    CEntityHolderW<CEntityBase> entity(db.get(), key, testing_support::kSampleType);
    return key;
  }

  LoggedDatabase db;
};

class TestTrimmedSurface : public EvaTrimmedSurface {
public:
  TestTrimmedSurface(EvaSurface* base, CEntityDatabase* database, CEntityKey exterior,
                     std::vector<CEntityKey> interiors)
      : EvaTrimmedSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0) {
    baseSurface_ = EvaluatorHolder<EvaSurface>(base);
    outerBoundaryGiven_ = exterior.IsNull() ? 0 : 1;
    if (!exterior.IsNull()) outerBoundary_ = EvaluatorHolder<EvaPCurve>(new KeyOnlyBoundary(database, exterior));
    innerBoundaryCount_ = static_cast<int>(interiors.size());
    for (CEntityKey key : interiors) innerBoundaries_.emplace_back(new KeyOnlyBoundary(database, key));
  }
};

// A pcurve of the curve entity through the (u, v) points in order; closed when the first point is repeated.
inline CEntityKey PCurveThrough(CEntityDatabase* database, CEntityKey curve, const std::vector<CVector2d>& uv,
                                bool flagged = false) {
  CEntityKey key;
  CEntityHolderW<CTessPCurve> p(database, key, CTessPCurve::kTypeNumber);
  p->sourceKey = curve;
  p->inexact = flagged;
  p->parameterPoints = uv;
  std::vector<CGridVal> words;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    p->points.Append(CVector3f(static_cast<float>(uv[i].x), static_cast<float>(uv[i].y), 0.0f));
    words.push_back(GridVal::Make(static_cast<int>(i)));
  }
  p->polylines.emplace_back(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
  return key;
}

}  // namespace surface_testing
