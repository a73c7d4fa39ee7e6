#pragma once
// A ToolMaker surface with its trimming boundary (a boundary of pcurves, or one pcurve). The loader makes it;
// it stands for its surface, whose key it gives as its own.

#include "Formats/ToolMaker/Entities/TMBase.h"

class TMTrimmedSurface : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1100;
  TMTrimmedSurface() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr&, EntityList&) override {}
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }

  CEntityKey surface;
  CEntityKey boundary;

protected:
  void Fields(RecordFields& fields) override;
};
