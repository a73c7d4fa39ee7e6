#pragma once
// A rational B-spline curve (IGES type 126): degree M, control points 0 .. K, knots T(-M) .. T(N + M).

#include <vector>

#include "Evaluator/Nurbs/KnotVector.h"
#include "Geometry/Coordinates.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESRationalBSplineCurve : public IGESCurveEntity {
public:
  IGESRationalBSplineCurve() : IGESCurveEntity(126) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void SetQuadraticBezier(const CVector2d& p0, const CVector2d& p1, const CVector2d& p2);

  std::int32_t k = 0, m = 0, n = 0;
  std::int32_t prop1 = 0, prop2 = 0, prop3 = 1, prop4 = 0;
  CKnotVector knots;
  std::vector<double> weights, x, y, z;
  double v0 = 0.0, v1 = 0.0;
  CVector3d normal;

protected:
  void Fields(RecordFields& fields) override;
};
