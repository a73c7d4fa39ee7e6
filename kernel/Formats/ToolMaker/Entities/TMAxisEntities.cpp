#include "Formats/ToolMaker/Entities/TMAxisEntities.h"

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

void TMAxisEntity::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  record.ReadHeader();
  point0 = ReadRecordPoint(record);
  point1 = ReadRecordPoint(record);
  point2 = ReadRecordPoint(record);
  direction = ReadRecordPoint(record);
  scalar = record.ReadReal();
  ReadTrailer(record);
}

void TMAxisEntity::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  for (CVector3d* p : {&point0, &point1, &point2, &direction}) fields.Point(*p);
  fields.Real(scalar);
}

