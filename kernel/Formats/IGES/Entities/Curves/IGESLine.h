#pragma once
// A line segment (IGES type 110); forms 1 and 2 (rays and lines) are read as segments of form 0.

#include "Geometry/Coordinates.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESLine : public IGESCurveEntity {
public:
  IGESLine() : IGESCurveEntity(110) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void SetEndPoints(const CVector2d& p1, const CVector2d& p2);

  CVector3d start;
  CVector3d end;

protected:
  void Fields(RecordFields& fields) override;
};
