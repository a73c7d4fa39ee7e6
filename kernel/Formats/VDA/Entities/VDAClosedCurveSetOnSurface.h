#pragma once
// One boundary loop of a FACE: pieces [s1, s2] of curves on surface, chained in order. The loop has no
// statement of its own: its FACE creates it and has it read its part of the FACE statement.

#include "Formats/VDA/Entities/VDABase.h"

class VDAClosedCurveSetOnSurface : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8141;
  VDAClosedCurveSetOnSurface() : CVDABase(kTypeNumber) {}
  // Read through its FACE only.
  bool InputVDARecord(CTextRecordPtr&, EntityList&) override { return false; }
  // n, then n times: curve on surface, s1, s2.
  void ReadBoundary(CVDARecordPtr& cursor, CEntityKey faceSurface);
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }

  std::int32_t segmentCount = -1;
  CEntityKey surface;
  std::vector<CEntityKey> curves;
  // 0, then each previous value plus |s2 - s1| of the segment.
  std::vector<double> cumulative;
  std::vector<double> starts, ends;

protected:
  void Fields(RecordFields& fields) override;
};
