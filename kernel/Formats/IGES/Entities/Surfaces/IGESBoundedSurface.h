#pragma once
// A bounded surface (IGES type 143): a surface and its boundaries (141 entities), every one a trimming loop;
// which loop is the outside is decided when the surface is triangulated.

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESBoundedSurface : public IGESCurveEntity {
public:
  static constexpr std::int32_t kReadFromFile = -10000;
  static constexpr std::int32_t kBuiltFromBRepFace = -20000;

  IGESBoundedSurface() : IGESCurveEntity(143) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  void AddBoundaryKeys(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }
  // The loops of a surface read from a file may be turned inside out once when they disagree.
  bool IsReadFromFile() const { return origin == kReadFromFile; }

  std::int32_t boundedType = 0;
  CEntityKey surface;
  std::int32_t count = 0;
  std::vector<CEntityKey> boundaries;
  std::int32_t origin = 0;

protected:
  const char* StatusMask() const override { return "????00**"; }
  void Fields(RecordFields& fields) override;
};
