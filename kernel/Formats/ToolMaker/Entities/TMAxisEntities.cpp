#include "Formats/ToolMaker/Entities/TMAxisEntities.h"

#include "Database/Archive/EntityArchive.h"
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

void TMAxisEntity::Write(EntityArchive& archive) const {
  WriteHead(archive);
  for (const CVector3d& p : {point0, point1, point2, direction}) TMArchive::WritePoint(archive, p);
  archive.WriteDouble(scalar);
}

void TMAxisEntity::Read(EntityArchive& archive) {
  ReadHead(archive);
  for (CVector3d* p : {&point0, &point1, &point2, &direction}) *p = TMArchive::ReadPoint(archive);
  archive.ReadDouble(scalar);
}
