/*
 * Gives both file entities one archived form, a version number followed by the resource base data,
 * and registers factories that build an empty entity by type number.
 */
#include "Post/FileEntities.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kRecordVersion = 2;
constexpr std::int32_t kDeprecatedVersion = 1;

// The one reader of both file entities.
void ReadFileEntity(EntityArchive& archive, CResourceEntity& entity) {
  const std::int32_t version = archive.ReadInt();
  // Version 1 is refused as deprecated and any other number but 2 as newer, so nothing after the
  // version is read from a layout this code can't follow.
  if (version == kDeprecatedVersion) ThrowDeprecatedEntity();
  if (version != kRecordVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  // The qualified call bypasses virtual dispatch; a plain Read would land in the derived Read,
  // which calls back here endlessly.
  entity.CResourceEntity::Read(archive);
}

}  // namespace

void CTapeFileEntity::Write(EntityArchive& archive) const {
  archive.WriteInt(kRecordVersion);
  CResourceEntity::Write(archive);
}

void CTapeFileEntity::Read(EntityArchive& archive) { ReadFileEntity(archive, *this); }

void CCLDFileEntity::Write(EntityArchive& archive) const {
  archive.WriteInt(kRecordVersion);
  CResourceEntity::Write(archive);
}

void CCLDFileEntity::Read(EntityArchive& archive) { ReadFileEntity(archive, *this); }

void RegisterPostFileEntities() {
  RegisterEntityClass(CTapeFileEntity::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CTapeFileEntity(); });
  RegisterEntityClass(CCLDFileEntity::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CCLDFileEntity(); });
}
