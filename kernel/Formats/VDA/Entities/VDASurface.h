#pragma once
// SURF: a surface of nps x npt polynomial patches, the u index running fastest (patch = iv * nps + iu). A
// patch holds order-along-v rows of order-along-u coefficients per coordinate: u^i v^j at j * mu + i.

#include "Formats/VDA/Entities/VDABase.h"

class VDASurface : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8114;
  VDASurface() : CVDABase(kTypeNumber) {}
  // False, after logging 5310, when either patch count is not positive.
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t uPatchCount = 0;
  std::int32_t vPatchCount = 0;
  std::vector<std::int32_t> uOrders, vOrders;
  std::vector<double> uParameters, vParameters;
  std::vector<std::vector<double>> x, y, z;

private:
  // Patch counts below 1 are logged (5310) and refuse the statement.
  bool CheckPatchCounts() const;
  void LogInvalidPatchCounts() const;

protected:
  void Fields(RecordFields& fields) override;
};
