#pragma once
// A trimmed parametric surface (IGES type 144): a surface, its outer boundary when N1 is set (else its
// parameter box) and N2 inner boundaries, all curves on that surface (142 entities).

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESTrimmedParametricSurface : public IGESCurveEntity {
public:
  IGESTrimmedParametricSurface() : IGESCurveEntity(144) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  void AddBoundaryKeys(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }

  CEntityKey surface;
  std::int32_t n1 = 0;
  std::int32_t n2 = 0;
  CEntityKey outer;
  std::vector<CEntityKey> inner;

protected:
  const char* StatusMask() const override { return "????00**"; }
  void Fields(RecordFields& fields) override;
};
