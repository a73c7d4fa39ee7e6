#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
constexpr std::int32_t kMostInnerBoundaries = 1000;
}  // namespace

void IGESTrimmedParametricSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(surface);
  fields.Int(n1);
  fields.Int(n2);
  fields.Ref(outer);
  fields.Keys(inner);
}

bool IGESTrimmedParametricSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  surface = cursor.ReadPointer();
  n1 = cursor.ReadInteger();
  n2 = cursor.ReadInteger();
  outer = cursor.ReadPointer();
  CEntityDatabase* database = GetDatabase();
  const std::int32_t record = GetDirectorySequenceNumber();
  if (n1 != 0 && n1 != 1 && database)
    database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::BadOuterFlag, record, n1));
  if ((n2 < 0 || n2 > kMostInnerBoundaries) && database)
    database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::BadInnerCount, record, n2));
  // A negative count reads no boundary; a large one is read as long as the record holds it.
  if (n2 < 0) cursor.RequireFields(-1);
  cursor.RequireFields(n2);
  inner.clear();
  for (std::int32_t i = 0; i < n2; ++i) inner.push_back(cursor.ReadPointer());
  if (TrimmedSurfaceExtraFieldTest(FileSendingSystem())) cursor.ReadInteger();
  FinishRecord(cursor);
  return true;
}

void IGESTrimmedParametricSurface::AddDependents(EntityList& keys) const {
  keys.Add(surface);
  AddBoundaryKeys(keys);
}

void IGESTrimmedParametricSurface::AddBoundaryKeys(EntityList& keys) const {
  if (n1 == 1) keys.Add(outer);
  for (CEntityKey key : inner) keys.Add(key);
}
