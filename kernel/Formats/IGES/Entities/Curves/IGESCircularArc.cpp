#include "Formats/IGES/Entities/Curves/IGESCircularArc.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESCircularArc::Fields(RecordFields& fields) {
  const std::int32_t version = fields.Version(2, {1, 2});
  IGESBase::Fields(fields);
  for (double* value : {&zt, &centreX, &centreY, &startX, &startY, &endX, &endY}) fields.Real(*value);
  // The first version kept six derived values after the definition.
  if (version == 1) fields.SkipReals(6);
}

bool IGESCircularArc::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  for (double* value : {&zt, &centreX, &centreY, &startX, &startY, &endX, &endY}) *value = cursor.ReadReal();
  FinishRecord(cursor);
  return true;
}
