#pragma once
// A composite curve (IGES type 102): constituent curves in order, each with a sense (1 forward, -1 reversed;
// a file's composites are all forward).

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESCompositeCurve : public IGESCurveEntity {
public:
  IGESCompositeCurve() : IGESCurveEntity(102) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  // Orientation flags: 2 reverses a constituent; without flags every constituent runs forward.
  void SetCurves(const std::vector<CEntityKey>& keys, const std::vector<int>* flags = nullptr);
  void SetCurvesFromList(const EntityList& keys);

  std::int32_t count = 0;
  std::vector<CEntityKey> curves;
  std::vector<double> senses;

protected:
  const char* StatusMask() const override { return "????????"; }
  void Fields(RecordFields& fields) override;
};
