#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
}

void IGESBoundedSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(boundedType);
  fields.Ref(surface);
  fields.Int(count);
  fields.Keys(boundaries);
  fields.Int(origin);
}

bool IGESBoundedSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  origin = kReadFromFile;
  boundedType = cursor.ReadInteger();
  surface = cursor.ReadPointer();
  count = cursor.ReadInteger();
  if (count <= 0 && GetDatabase())
    GetDatabase()->LogLine(CInputOutputFile::kWarning,
                           FormatResourceString(MessageId::NoBoundary, GetDirectorySequenceNumber()));
  // A negative count sizes nothing: the record is refused.
  if (count < 0) cursor.RequireFields(-1);
  cursor.RequireFields(count);
  boundaries.clear();
  for (std::int32_t i = 0; i < count; ++i) boundaries.push_back(cursor.ReadPointer());
  FinishRecord(cursor);
  return true;
}

void IGESBoundedSurface::AddDependents(EntityList& keys) const {
  keys.Add(surface);
  AddBoundaryKeys(keys);
}

void IGESBoundedSurface::AddBoundaryKeys(EntityList& keys) const {
  for (CEntityKey key : boundaries) keys.Add(key);
}
