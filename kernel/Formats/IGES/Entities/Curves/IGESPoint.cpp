/*
 * Reads three coordinates and then the symbol pointer, archives them in that same order, and
 * reports the symbol as a dependent only when the key is not null.
 */
#include "Formats/IGES/Entities/Curves/IGESPoint.h"

#include "Formats/IGES/IGESRecordPtr.h"

void IGESPoint::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Real(point.x);
  fields.Real(point.y);
  fields.Real(point.z);
  fields.Ref(symbol);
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
