#include "Formats/IGES/Entities/Curves/IGESCircularArc.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESCircularArc::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 2);
  IGESBase::Write(archive);
  for (double value : {zt, centreX, centreY, startX, startY, endX, endY}) archive.WriteDouble(value);
}

void IGESCircularArc::Read(EntityArchive& archive) {
  const std::int32_t version = iges_archive::ReadVersion(archive, {1, 2});
  IGESBase::Read(archive);
  for (double* value : {&zt, &centreX, &centreY, &startX, &startY, &endX, &endY}) archive.ReadDouble(*value);
  // The first version kept six derived values after the definition.
  if (version == 1)
    for (int i = 0; i < 6; ++i) archive.ReadDouble();
}

bool IGESCircularArc::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  for (double* value : {&zt, &centreX, &centreY, &startX, &startY, &endX, &endY}) *value = cursor.ReadReal();
  FinishRecord(cursor);
  return true;
}
