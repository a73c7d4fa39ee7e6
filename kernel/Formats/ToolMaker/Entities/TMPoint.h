#pragma once
// A ToolMaker point: three reals and no trailer.

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMPoint : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1009;
  TMPoint() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;

  CVector3d position;

protected:
  void Fields(RecordFields& fields) override;
};
