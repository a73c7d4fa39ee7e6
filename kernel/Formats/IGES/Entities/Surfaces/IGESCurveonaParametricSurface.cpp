#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESCurveonaParametricSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(creation);
  fields.Ref(surface);
  fields.Ref(parameterCurve);
  fields.Ref(modelCurve);
  fields.Int(preference);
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
