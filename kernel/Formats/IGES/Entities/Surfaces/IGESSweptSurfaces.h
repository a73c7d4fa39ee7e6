#pragma once
// The IGES surfaces swept from curves: the ruled surface (118) between two rails, the surface of revolution
// (120) of a generatrix about an axis line from start angle SA to terminate angle TA (radians), and the
// tabulated cylinder (122) that moves a directrix along the straight line from its start to (LX, LY, LZ).

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESRuledSurface : public IGESCurveEntity {
public:
  IGESRuledSurface() : IGESCurveEntity(118) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  CEntityKey first, second;
  // 1: the second rail runs the other way.
  std::int32_t direction = 0;
  std::int32_t developable = 0;

protected:
  void Fields(RecordFields& fields) override;
};

class IGESSurfaceofRevolution : public IGESCurveEntity {
public:
  IGESSurfaceofRevolution() : IGESCurveEntity(120) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  CEntityKey axis, generatrix;
  double startAngle = 0.0, terminateAngle = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class IGESTabulatedCylinder : public IGESCurveEntity {
public:
  IGESTabulatedCylinder() : IGESCurveEntity(122) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  CEntityKey directrix;
  double lx = 0.0, ly = 0.0, lz = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};
