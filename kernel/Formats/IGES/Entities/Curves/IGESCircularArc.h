#pragma once
// A circular arc (IGES type 100): counter-clockwise at height ZT from its start to its end point.

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESCircularArc : public IGESCurveEntity {
public:
  IGESCircularArc() : IGESCurveEntity(100) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  double zt = 0.0;
  double centreX = 0.0, centreY = 0.0;
  double startX = 0.0, startY = 0.0;
  double endX = 0.0, endY = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};
