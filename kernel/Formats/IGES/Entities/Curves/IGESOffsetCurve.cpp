#include "Formats/IGES/Entities/Curves/IGESOffsetCurve.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESOffsetCurve::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteEntityReference(curve);
  archive.WriteInt(flag);
  archive.WriteEntityReference(distanceFunction);
  archive.WriteInt(functionCoordinate).WriteInt(taperedType);
  for (double value : {d1, td1, d2, td2, vx, vy, vz, tt1, tt2}) archive.WriteDouble(value);
}

void IGESOffsetCurve::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadEntityReference(curve);
  archive.ReadInt(flag);
  archive.ReadEntityReference(distanceFunction);
  archive.ReadInt(functionCoordinate).ReadInt(taperedType);
  for (double* value : {&d1, &td1, &d2, &td2, &vx, &vy, &vz, &tt1, &tt2}) archive.ReadDouble(*value);
}

bool IGESOffsetCurve::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  curve = cursor.ReadPointer();
  flag = cursor.ReadInteger();
  distanceFunction = cursor.ReadPointer();
  functionCoordinate = cursor.ReadInteger();
  taperedType = cursor.ReadInteger();
  for (double* value : {&d1, &td1, &d2, &td2, &vx, &vy, &vz, &tt1, &tt2}) *value = cursor.ReadReal();
  FinishRecord(cursor);
  return true;
}

void IGESOffsetCurve::AddDependents(EntityList& keys) const {
  keys.Add(curve);
  keys.Add(distanceFunction);
}
