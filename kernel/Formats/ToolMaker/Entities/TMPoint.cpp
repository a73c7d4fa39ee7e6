#include "Formats/ToolMaker/Entities/TMPoint.h"

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

void TMPoint::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  record.ReadHeader();
  position = ReadRecordPoint(record);
}

void TMPoint::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Point(position);
}

