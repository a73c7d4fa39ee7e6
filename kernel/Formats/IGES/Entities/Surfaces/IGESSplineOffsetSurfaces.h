#pragma once
// The parametric spline surface (IGES type 114: M x N bicubic patches in power form over the break points TU
// and TV) and the offset surface (140: a surface moved by D along its normal, the side given by an indicator).

#include <array>
#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESParametricSplineSurface : public IGESCurveEntity {
public:
  IGESParametricSplineSurface() : IGESCurveEntity(114) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t ctype = 0, ptype = 0, m = 0, n = 0;
  std::vector<double> tu, tv;
  // AX..SX, AY..SY, AZ..SZ; element i * N + j belongs to the patch of u segment i and v segment j.
  std::array<std::vector<double>, 48> coefficients;

protected:
  void Fields(RecordFields& fields) override;
};

class IGESOffsetSurface : public IGESCurveEntity {
public:
  IGESOffsetSurface() : IGESCurveEntity(140) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  // The surface it offsets stands for it.
  const CEntityKey* GetSurfaceKey() const override { return &surface; }

  double nx = 0.0, ny = 0.0, nz = 0.0, distance = 0.0;
  CEntityKey surface;

protected:
  void Fields(RecordFields& fields) override;
};
