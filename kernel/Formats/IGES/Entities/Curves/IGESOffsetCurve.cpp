#include "Formats/IGES/Entities/Curves/IGESOffsetCurve.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESOffsetCurve::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(curve);
  fields.Int(flag);
  fields.Ref(distanceFunction);
  fields.Int(functionCoordinate);
  fields.Int(taperedType);
  for (double* value : {&d1, &td1, &d2, &td2, &vx, &vy, &vz, &tt1, &tt2}) fields.Real(*value);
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
