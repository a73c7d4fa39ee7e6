#pragma once
// A rational B-spline surface (IGES type 128): degrees M1 x M2, control points (0 .. K1) x (0 .. K2) stored
// with the v index fastest, knots S(-M1) .. S(N1 + M1) and T(-M2) .. T(N2 + M2).

#include <vector>

#include "Evaluator/Nurbs/KnotVector.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESRationalBSplineSurface : public IGESCurveEntity {
public:
  IGESRationalBSplineSurface() : IGESCurveEntity(128) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t k1 = 0, k2 = 0, m1 = 0, m2 = 0, n1 = 0, n2 = 0;
  std::int32_t prop1 = 0, prop2 = 0, prop3 = 1, prop4 = 0, prop5 = 0;
  CKnotVector uKnots, vKnots;
  std::vector<double> weights, x, y, z;
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};
