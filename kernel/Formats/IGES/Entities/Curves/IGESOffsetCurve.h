/*
 * Holds one record in which two entity keys name other entities by reference, while the remaining
 * parameters are plain numbers that stay zero until something sets them.
 */
#pragma once
// An offset curve (IGES type 130): stored and archived; nothing evaluates it.

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESOffsetCurve : public IGESCurveEntity {
public:
  IGESOffsetCurve() : IGESCurveEntity(130) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  CEntityKey curve;
  std::int32_t flag = 0;
  CEntityKey distanceFunction;
  std::int32_t functionCoordinate = 0;
  std::int32_t taperedType = 0;
  double d1 = 0, td1 = 0, d2 = 0, td2 = 0, vx = 0, vy = 0, vz = 0, tt1 = 0, tt2 = 0;

protected:
  void Fields(RecordFields& fields) override;
};
