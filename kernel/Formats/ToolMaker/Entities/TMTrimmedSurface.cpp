#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"

#include "Database/Archive/EntityArchive.h"

void TMTrimmedSurface::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) keys.Add(surface);
  if (!boundary.IsNull()) keys.Add(boundary);
}

void TMTrimmedSurface::Write(EntityArchive& archive) const {
  WriteHead(archive);
  archive.WriteEntityReference(surface);
  archive.WriteEntityReference(boundary);
}

void TMTrimmedSurface::Read(EntityArchive& archive) {
  ReadHead(archive);
  archive.ReadEntityReference(surface);
  archive.ReadEntityReference(boundary);
}
