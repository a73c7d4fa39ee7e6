#pragma once
// CONS: a curve in the parameter space of a VDA surface, as piecewise (u, v) polynomials over the parameter
// values, optionally with a model-space curve; [s1, s2] is the piece in use.

#include "Formats/VDA/Entities/VDABase.h"

class VDACurveOnSurface : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8142;
  VDACurveOnSurface() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &surface; }

  std::int32_t segmentCount = 0;
  std::vector<std::int32_t> orders;
  std::vector<double> parameters;
  CEntityKey surface;
  CEntityKey curve;
  double s1 = 0.0, s2 = 0.0;
  std::vector<std::vector<double>> u, v;

protected:
  void Fields(RecordFields& fields) override;
};
