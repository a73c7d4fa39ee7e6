/*
 * Saves and restores the pass pairs; Write and Read must handle the same fields in the same order.
 */
#include "Machining/Toolpaths/FragAdjacency.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Tessellation/Entities/TessArchive.h"

void CFragAdjacency::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kClassVersion);
  WriteBase(archive);
  archive.WriteInt(static_cast<std::int32_t>(pairs.size()));
  for (const PassPair& pair : pairs) archive.WriteInt(pair.first).WriteInt(pair.second);
}

void CFragAdjacency::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kClassVersion) ThrowBadTessRecord();
  ReadBase(archive);
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<PassPair> read;
  // Grown pair by pair: a damaged count ends at the end of the bytes, not in a huge allocation.
  for (std::int32_t i = 0; i < count; ++i) {
    // Read into named values first: as two arguments of one call their order would be unspecified
    // and a pair could come out swapped.
    const std::int32_t first = archive.ReadInt();
    const std::int32_t second = archive.ReadInt();
    read.emplace_back(first, second);
  }
  // Replaced only after the last pair is read, so a failed read leaves the old pairs.
  pairs = std::move(read);
}

void RegisterFragAdjacencyClass() {
  RegisterEntityClass(CFragAdjacency::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CFragAdjacency(); });
}
