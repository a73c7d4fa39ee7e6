/*
 * Hands out and records the two keys of a trimmed surface, leaving null keys out of its
 * dependents.
 */
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"

void TMTrimmedSurface::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) keys.Add(surface);
  if (!boundary.IsNull()) keys.Add(boundary);
}

void TMTrimmedSurface::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Ref(surface);
  fields.Ref(boundary);
}

