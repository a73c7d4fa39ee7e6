#include "Formats/IGES/Entities/Surfaces/IGESSweptSurfaces.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

void IGESRuledSurface::Fields(RecordFields& fields) {
  const std::int32_t version = fields.Version(2, {1, 2});
  IGESBase::Fields(fields);
  fields.Ref(first);
  fields.Ref(second);
  fields.Int(direction);
  fields.Int(developable);
  // The first version kept one more integer.
  if (version == 1) fields.SkipInts(1);
}

bool IGESRuledSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  first = cursor.ReadPointer();
  second = cursor.ReadPointer();
  direction = cursor.ReadInteger();
  developable = cursor.ReadInteger();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CorrectFormNumber(0, 1, 0);
  const std::int32_t record = GetDirectorySequenceNumber();
  if (first.IsNull() || second.IsNull())
    return RefuseRecord(FormatResourceString(MessageId::RuledCurveInvalid, record));
  if (direction != 0 && direction != 1)
    return RefuseRecord(FormatResourceString(MessageId::RuledDirectionInvalid, record, direction));
  if (developable != 0 && developable != 1)
    return RefuseRecord(FormatResourceString(MessageId::RuledDevelopmentInvalid, record, developable));
  return true;
}

void IGESRuledSurface::AddDependents(EntityList& keys) const {
  keys.Add(first);
  keys.Add(second);
}

void IGESSurfaceofRevolution::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(axis);
  fields.Ref(generatrix);
  fields.Real(startAngle);
  fields.Real(terminateAngle);
}

bool IGESSurfaceofRevolution::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  axis = cursor.ReadPointer();
  generatrix = cursor.ReadPointer();
  startAngle = cursor.ReadReal();
  terminateAngle = cursor.ReadReal();
  FinishRecord(cursor);
  if (terminateAngle < startAngle) {
    if (CEntityDatabase* database = GetDatabase())
      database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::RevolutionAnglesOutOfOrder,
                                                                       GetDirectorySequenceNumber(), startAngle,
                                                                       terminateAngle));
    ThrowAtSourceLocation("IGES Geometry\\IGESSurfaceOfRevolution", __LINE__, MessageId::BadInputData);
  }
  return true;
}

void IGESSurfaceofRevolution::AddDependents(EntityList& keys) const {
  keys.Add(axis);
  keys.Add(generatrix);
}

void IGESTabulatedCylinder::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(directrix);
  fields.Real(lx);
  fields.Real(ly);
  fields.Real(lz);
}

bool IGESTabulatedCylinder::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  directrix = cursor.ReadPointer();
  lx = cursor.ReadReal();
  ly = cursor.ReadReal();
  lz = cursor.ReadReal();
  FinishRecord(cursor);
  return true;
}

void IGESTabulatedCylinder::AddDependents(EntityList& keys) const { keys.Add(directrix); }
