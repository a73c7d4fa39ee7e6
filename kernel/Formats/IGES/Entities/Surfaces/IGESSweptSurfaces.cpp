#include "Formats/IGES/Entities/Surfaces/IGESSweptSurfaces.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

constexpr int kRuledCurveInvalid = 5036;
constexpr int kRevolutionAnglesOutOfOrder = 5040;
constexpr int kRuledDirectionInvalid = 5041;
constexpr int kRuledDevelopmentInvalid = 5042;

}  // namespace

void IGESRuledSurface::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 2);
  IGESBase::Write(archive);
  archive.WriteEntityReference(first).WriteEntityReference(second);
  archive.WriteInt(direction);
  archive.WriteInt(developable);
}

void IGESRuledSurface::Read(EntityArchive& archive) {
  const std::int32_t version = iges_archive::ReadVersion(archive, {1, 2});
  IGESBase::Read(archive);
  archive.ReadEntityReference(first).ReadEntityReference(second);
  direction = archive.ReadInt();
  developable = archive.ReadInt();
  // The first version kept one more integer.
  if (version == 1) archive.ReadInt();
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
  if (first.IsNull() || second.IsNull()) return RefuseRecord(FormatResourceString(kRuledCurveInvalid, record));
  if (direction != 0 && direction != 1)
    return RefuseRecord(FormatResourceString(kRuledDirectionInvalid, record, direction));
  if (developable != 0 && developable != 1)
    return RefuseRecord(FormatResourceString(kRuledDevelopmentInvalid, record, developable));
  return true;
}

void IGESRuledSurface::AddDependents(EntityList& keys) const {
  keys.Add(first);
  keys.Add(second);
}

void IGESSurfaceofRevolution::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteEntityReference(axis).WriteEntityReference(generatrix);
  archive.WriteDouble(startAngle).WriteDouble(terminateAngle);
}

void IGESSurfaceofRevolution::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadEntityReference(axis).ReadEntityReference(generatrix);
  archive.ReadDouble(startAngle).ReadDouble(terminateAngle);
}

bool IGESSurfaceofRevolution::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  axis = cursor.ReadPointer();
  generatrix = cursor.ReadPointer();
  startAngle = cursor.ReadReal();
  terminateAngle = cursor.ReadReal();
  FinishRecord(cursor);
  if (terminateAngle < startAngle) {
    if (CEntityDatabase* database = GetDatabase())
      database->LogLine(CInputOutputFile::kError, FormatResourceString(kRevolutionAnglesOutOfOrder,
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

void IGESTabulatedCylinder::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteEntityReference(directrix);
  archive.WriteDouble(lx).WriteDouble(ly).WriteDouble(lz);
}

void IGESTabulatedCylinder::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadEntityReference(directrix);
  archive.ReadDouble(lx).ReadDouble(ly).ReadDouble(lz);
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
