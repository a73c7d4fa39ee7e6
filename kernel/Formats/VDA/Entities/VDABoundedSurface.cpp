/*
 * Reads a face and creates its loops. All loops read from the one cursor, each starting where the
 * previous one stopped, so they must be read in statement order.
 */
#include "Formats/VDA/Entities/VDABoundedSurface.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Formats/VDA/VDARecordPtr.h"
#include "Formats/VDA/Entities/VDAClosedCurveSetOnSurface.h"

bool VDABoundedSurface::InputVDARecord(CTextRecordPtr& record, EntityList& created) {
  CVDARecordPtr& cursor = Cursor(record);
  surface = cursor.ReadReference();
  // Each boundary takes at least its segment count.
  boundaryCount = cursor.ReadCount(1);
  boundaries.reserve(static_cast<std::size_t>(boundaryCount));
  CEntityDatabase* database = GetDatabase();
  for (std::int32_t i = 0; i < boundaryCount; ++i) {
    CEntityKey key;
    {
      CEntityHolderW<VDAClosedCurveSetOnSurface> boundary(database, key, VDAClosedCurveSetOnSurface::kTypeNumber);
      // The key is recorded in both lists before the loop is read, so a read that throws still
      // leaves it in `created`.
      boundaries.push_back(key);
      AddKeyTo(created, key);
      boundary->SetSourceReference(GetSourceReference());
      boundary->ReadBoundary(cursor, surface);
    }
    database->MarkEntityChanged(key);
  }
  return true;
}

// Names just the direct dependents; the curves of a loop are reported by the loop itself.
void VDABoundedSurface::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) AddKeyTo(keys, surface);
  AddBoundaryKeys(keys);
}

void VDABoundedSurface::AddBoundaryKeys(EntityList& keys) const {
  for (const CEntityKey key : boundaries)
    if (!key.IsNull()) AddKeyTo(keys, key);
}

// The archive order differs from the statement: here the count comes before the surface.
void VDABoundedSurface::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(boundaryCount);
  fields.Ref(surface);
  fields.Keys(boundaries);
}
