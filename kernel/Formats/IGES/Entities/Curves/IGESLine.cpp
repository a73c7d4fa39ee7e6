#include "Formats/IGES/Entities/Curves/IGESLine.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESLine::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (double* value : {&start.x, &start.y, &start.z, &end.x, &end.y, &end.z}) fields.Real(*value);
}

bool IGESLine::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  for (double* value : {&start.x, &start.y, &start.z, &end.x, &end.y, &end.z}) *value = cursor.ReadReal();
  FinishRecord(cursor);
  return true;
}

void IGESLine::SetEndPoints(const CVector2d& p1, const CVector2d& p2) {
  start = {p1.x, p1.y, 0.0};
  end = {p2.x, p2.y, 0.0};
  CorrectFormNumber(0, 0, 0);
}
