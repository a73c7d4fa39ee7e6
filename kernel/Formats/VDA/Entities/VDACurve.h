#pragma once
// CURVE: a piecewise polynomial space curve. Segment i runs over [p(i), p(i+1)] with order(i) coefficients
// per coordinate, lowest power first, in the local parameter (t - p(i)) / (p(i+1) - p(i)).

#include "Formats/VDA/Entities/VDABase.h"

class VDACurve : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8112;
  VDACurve() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t segmentCount = 0;
  std::vector<std::int32_t> orders;
  std::vector<double> parameters;
  std::vector<std::vector<double>> x, y, z;

protected:
  void Fields(RecordFields& fields) override;
};
