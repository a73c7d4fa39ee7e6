#pragma once
// The statements that name other statements: TLIST (a transformation given to each listed entity), GROUP
// and TOP (the topology between faces). None reports the entities it names as references.

#include "Formats/VDA/Entities/VDABase.h"

class VDATList : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8500;
  VDATList() : CVDABase(kTypeNumber) {}
  // Each listed entity must be a VDA entity (8018 when missing, 8026 when of another kind); the entities
  // listed before a failing one keep the transformation.
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t count = 0;
  CEntityKey transformation;
  std::vector<CEntityKey> entities;

protected:
  void Fields(RecordFields& fields) override;
};

class VDAGroup : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8501;
  VDAGroup() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t count = 0;
  std::vector<CEntityKey> entities;

protected:
  void Fields(RecordFields& fields) override;
};

// Per record two sides (a face and k triples of curve, s1, s2), then the continuity between them; the sides
// are stored side by side, 2m of each list.
class VDATopSurface : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8502;
  VDATopSurface() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t recordCount = 0;
  std::vector<std::int32_t> segmentCounts;
  std::vector<CEntityKey> faces;
  std::vector<std::vector<CEntityKey>> curves;
  std::vector<std::vector<double>> starts, ends;
  std::vector<std::int32_t> continuities;

protected:
  void Fields(RecordFields& fields) override;
};
