#pragma once
// A parametric spline curve (IGES type 112): N cubic segments between N + 1 break points, and the values at
// the curve's end.

#include <array>
#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESParametricSplineCurve : public IGESCurveEntity {
public:
  IGESParametricSplineCurve() : IGESCurveEntity(112) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t ctype = 0, h = 0, ndim = 0, n = 0;
  std::vector<double> breaks;
  // AX BX CX DX AY BY CY DY AZ BZ CZ DZ, one value per segment each.
  std::array<std::vector<double>, 12> coefficients;
  // TPX0-3, TPY0-3, TPZ0-3.
  std::array<double, 12> terminal{};

protected:
  void Fields(RecordFields& fields) override;
};
