/*
 * Stores the placeholder as its own version key, then the whole geometry record with that record's
 * separate version, and last the represented type; reading follows the same order.
 */
#include "Database/NullEntity.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kNullVersion = 1;
}

void CNullEntity::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kNullVersion);
  CGeometryBase::WriteBase(archive);
  archive.WriteInt(representedType_);
}

void CNullEntity::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kNullVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CGeometryBase::Read(archive);
  archive.ReadInt(representedType_);
}
