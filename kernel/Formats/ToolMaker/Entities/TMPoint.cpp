#include "Formats/ToolMaker/Entities/TMPoint.h"

#include "Database/Archive/EntityArchive.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

void TMPoint::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  record.ReadHeader();
  position = ReadRecordPoint(record);
}

void TMPoint::Write(EntityArchive& archive) const {
  WriteHead(archive);
  TMArchive::WritePoint(archive, position);
}

void TMPoint::Read(EntityArchive& archive) {
  ReadHead(archive);
  position = TMArchive::ReadPoint(archive);
}
