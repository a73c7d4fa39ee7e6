#pragma once
// A ToolMaker trimming boundary ("PCTRIM"): the curves on a surface that bound it, the outer one first.

#include <vector>

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMBoundary : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1018;
  TMBoundary() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  std::vector<CEntityKey> members;

protected:
  void Fields(RecordFields& fields) override;
};
