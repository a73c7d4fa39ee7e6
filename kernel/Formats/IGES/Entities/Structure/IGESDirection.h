#pragma once
// A direction vector (IGES type 123) that the analytic surfaces reference; kept as read, a zero one too.

#include "Geometry/Coordinates.h"
#include "Formats/IGES/IGESBase.h"

class IGESDirection : public IGESBase {
public:
  IGESDirection() : IGESBase(123) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  CVector3d direction;

protected:
  void Fields(RecordFields& fields) override;
};
