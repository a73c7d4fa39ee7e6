#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESCurveonaParametricSurface::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(creation);
  archive.WriteEntityReference(surface);
  archive.WriteEntityReference(parameterCurve);
  archive.WriteEntityReference(modelCurve);
  archive.WriteInt(preference);
}

void IGESCurveonaParametricSurface::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(creation);
  archive.ReadEntityReference(surface);
  archive.ReadEntityReference(parameterCurve);
  archive.ReadEntityReference(modelCurve);
  archive.ReadInt(preference);
}

bool IGESCurveonaParametricSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  creation = cursor.ReadInteger();
  surface = cursor.ReadPointer();
  parameterCurve = cursor.ReadPointer();
  modelCurve = cursor.ReadPointer();
  preference = cursor.ReadInteger();
  FinishRecord(cursor);
  return true;
}

void IGESCurveonaParametricSurface::AddDependents(EntityList& keys) const {
  keys.Add(surface);
  keys.Add(parameterCurve);
  keys.Add(modelCurve);
}
