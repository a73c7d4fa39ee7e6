#pragma once
// A ToolMaker curve on a surface: a polyline of (u, v) points in the parameter space of the surface it names.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Formats/ToolMaker/Entities/TMBase.h"

class TMPCurve : public TMBase {
public:
  static constexpr std::int32_t kTypeNumber = 1013;
  TMPCurve() : TMBase(kTypeNumber) {}

  void ReadFromRecord(TMRecordPtr& record, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  // 0 when unknown.
  CEntityKey surface;
  std::vector<CVector2d> uvPoints;

protected:
  void Fields(RecordFields& fields) override;
};

// Logs a warning of the ToolMaker reading to the entity's database.
void LogTMWarning(const CEntityBase& entity, const CString& text);
// Whether a name resolved to an item the reading may refer to: not the entity itself, and for a boundary member
// not a boundary, for a part surface neither a boundary nor a curve on a surface.
bool IsTMCurveReference(const CEntityBase& entity, CEntityKey key);
bool IsTMSurfaceReference(const CEntityBase& entity, CEntityKey key);
