/*
 * Puts a version number ahead of the base part and, on reading, refuses a different number before
 * the base is read.
 */
#include "Macro/ResourceEntity.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kRecordVersion = 1;
}

void CResourceEntity::Write(EntityArchive& archive) const {
  archive.WriteInt(kRecordVersion);
  WriteBase(archive);
}

void CResourceEntity::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kRecordVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBase(archive);
}
