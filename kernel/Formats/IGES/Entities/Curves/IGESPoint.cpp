#include "Formats/IGES/Entities/Curves/IGESPoint.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESPoint::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteDouble(point.x).WriteDouble(point.y).WriteDouble(point.z);
  archive.WriteEntityReference(symbol);
}

void IGESPoint::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadDouble(point.x).ReadDouble(point.y).ReadDouble(point.z);
  archive.ReadEntityReference(symbol);
}

bool IGESPoint::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  point.x = cursor.ReadReal();
  point.y = cursor.ReadReal();
  point.z = cursor.ReadReal();
  symbol = cursor.ReadPointer();
  FinishRecord(cursor);
  return true;
}

void IGESPoint::AddDependents(EntityList& keys) const {
  if (!symbol.IsNull()) keys.Add(symbol);
}
