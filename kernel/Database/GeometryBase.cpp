/*
 * Writes and reads the versioned record that derived classes such as CNullEntity embed in their
 * own: a version key, then the base record and the two references. Writing uses the newest layout
 * only, while reading picks the layout by version, so fields must be read in exactly the order
 * they were written.
 */
#include "Database/GeometryBase.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kGeometryVersion = 3;
}

void CGeometryBase::AddBoundaryKeys(EntityList&) const {}

void CGeometryBase::WriteBase(EntityArchive& archive) const {
  WriteEntityKey(archive, kGeometryVersion);
  CEntityBase::WriteBase(archive);
  archive.WriteEntityReference(sourceReference_);
  archive.WriteEntityReference(transformReference_);
}

void CGeometryBase::ReadVersion2(EntityArchive& archive, CEntityKey& second) {
  // Both values are read only to move past them; they are not kept.
  archive.ReadInt();
  archive.ReadBool();
  CEntityKey attributes;
  archive.ReadEntityReference(attributes);
  // With neither database the attributes key is dropped, but it has still been read, so the next
  // reference starts in the right place.
  CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase();
  if (!attributes.IsNull() && database) database->SetAttributesKey(Key(), attributes);
  archive.ReadEntityReference(second);
}

void CGeometryBase::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  ReadAfterVersion(archive, version.Value());
}

void CGeometryBase::ReadAfterVersion(EntityArchive& archive, std::int32_t version) {
  switch (version) {
    // Version 1 carries no references, so both keys keep the values they had.
    case 1:
      CEntityBase::ReadBase(archive);
      return;
    case 2:
      // The version-2 layout has the transformation before the source.
      ReadVersion2(archive, transformReference_);
      archive.ReadEntityReference(sourceReference_);
      return;
    case kGeometryVersion:
      CEntityBase::ReadBase(archive);
      archive.ReadEntityReference(sourceReference_);
      archive.ReadEntityReference(transformReference_);
      return;
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
}
