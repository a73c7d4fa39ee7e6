#pragma once
// A curve on a parametric surface (IGES type 142): the surface, the curve in the surface's (u, v) space and
// the same curve in model space, with the representation the sender prefers (1 (u, v), 2 model space).

#include "Evaluator/TrimmingCurveEntity.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESCurveonaParametricSurface : public IGESCurveEntity, public CTrimmingCurveEntity {
public:
  explicit IGESCurveonaParametricSurface(std::int32_t typeNumber = 142) : IGESCurveEntity(typeNumber) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }
  CEntityKey TrimmedSurfaceKey() const override { return surface; }
  CEntityKey ModelSpaceCurveKey() const override { return modelCurve; }

  std::int32_t creation = 0;
  CEntityKey surface;
  CEntityKey parameterCurve;
  CEntityKey modelCurve;
  std::int32_t preference = 0;

protected:
  const char* StatusMask() const override { return "????05**"; }
  void Fields(RecordFields& fields) override;
};
