#pragma once
// FACE: a surface with boundary loops; the first loop is the outer boundary, the others are holes. Reading
// the statement creates one loop entity per boundary.

#include "Formats/VDA/Entities/VDABase.h"

class VDABoundedSurface : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8143;
  VDABoundedSurface() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }
  void AddBoundaryKeys(EntityList& keys) const override;

  std::int32_t boundaryCount = 0;
  CEntityKey surface;
  std::vector<CEntityKey> boundaries;

protected:
  void Fields(RecordFields& fields) override;
};
