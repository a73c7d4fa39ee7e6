#include "Formats/ToolMaker/Entities/TMBase.h"

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {
constexpr std::int32_t kCircleType = 1008;
}  // namespace

void TMBase::ReadTrailer(TMRecordPtr& record) {
  if (record.IsVersion8996() && GetTypeNumber() == kCircleType) {
    vRange.min = record.ReadReal();
    vRange.max = record.ReadReal();
    record.SkipWords(13);
    return;
  }
  const std::int64_t words = record.RemainingWords();
  if (words == 20) record.SkipWords(5);
  if (words >= 15) record.SkipWords(1);
  if (words >= 14) record.SkipWords(6);
  if (words >= 8) {
    record.SkipWords(2);
    uRange.min = record.ReadReal();
    uRange.max = record.ReadReal();
    vRange.min = record.ReadReal();
    vRange.max = record.ReadReal();
    record.SkipWords(2);
  }
}

void TMBase::Fields(RecordFields& fields) {
  CRecordGeometry::Fields(fields);
  fields.Bool(visible);
  fields.Real(uRange.min);
  fields.Real(uRange.max);
  fields.Real(vRange.min);
  fields.Real(vRange.max);
}

CVector3d ReadRecordPoint(TMRecordPtr& record) {
  CVector3d p;
  p.x = record.ReadReal();
  p.y = record.ReadReal();
  p.z = record.ReadReal();
  return p;
}
