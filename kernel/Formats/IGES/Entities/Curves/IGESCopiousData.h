#pragma once
// Copious data (IGES type 106): a list of points, read as the polyline through them whatever the form.

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESCopiousData : public IGESCurveEntity {
public:
  IGESCopiousData() : IGESCurveEntity(106) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t ip = 0;
  std::int32_t n = 0;
  double zt = 0.0;
  std::vector<double> x, y, z, i, j, k;

protected:
  void Fields(RecordFields& fields) override;
};
