/*
 * Converts an archive's directory, a map from index to entry, to a flat run of fields and back.
 * Both directions go through one helper per entry, and the two helpers must keep the same field
 * order and widths. Writing produces the current layout, while reading also takes the older one
 * that stores no indexes.
 */
#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveFileProperties.h"
#include "Runtime/Exceptions.h"

namespace {

void WriteEntry(EntityArchive& archive, const ArchiveDirectoryEntry& entry) {
  archive.WriteBytes(&entry.offset, sizeof entry.offset);
  archive.WriteBytes(&entry.length, sizeof entry.length);
  archive.WriteInt(entry.typeNumber);
  archive.WriteInt(static_cast<std::int32_t>(entry.checksum));
}

ArchiveDirectoryEntry ReadEntry(EntityArchive& archive) {
  ArchiveDirectoryEntry entry;
  archive.ReadBytes(&entry.offset, sizeof entry.offset);
  archive.ReadBytes(&entry.length, sizeof entry.length);
  archive.ReadInt(entry.typeNumber);
  // The checksum travels as a signed integer with the same bits: 0xFFFFFFFF is written as -1 and
  // comes back unchanged.
  entry.checksum = static_cast<std::uint32_t>(archive.ReadInt());
  return entry;
}

}  // namespace

void WriteArchiveDirectory(EntityArchive& archive, const ArchiveDirectory& directory) {
  archive.WriteInt(ArchiveDirectoryVersion::Current);
  archive.WriteInt(static_cast<std::int32_t>(directory.size()));
  for (const auto& [index, entry] : directory) {
    archive.WriteInt(index);
    WriteEntry(archive, entry);
  }
}

void ReadArchiveDirectory(EntityArchive& archive, ArchiveDirectory& directory, std::int64_t bodyBytes) {
  const std::int32_t version = archive.ReadInt();
  if (version != ArchiveDirectoryVersion::WithoutIndexes && version != ArchiveDirectoryVersion::Current)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  const std::int32_t count = archive.ReadInt();
  const std::int64_t entryBytes =
      version == ArchiveDirectoryVersion::Current ? kDirectoryEntryBytes : kDirectoryEntryBytesWithoutIndex;
  if (count < 0) ThrowArchiveException(MessageId::ArchiveCorrupt);
  // The 8 is the version and count already read. Widening before multiplying keeps a huge count
  // from overflowing, so it is refused before the loop starts.
  if (static_cast<std::int64_t>(count) * entryBytes > bodyBytes - 8) ThrowArchiveException(MessageId::ArchiveTooShort);
  for (std::int32_t i = 0; i < count; ++i) {
    // Without stored indexes, position decides: the first entry gets index 1.
    const std::int32_t index = version == ArchiveDirectoryVersion::Current ? archive.ReadInt() : i + 1;
    const ArchiveDirectoryEntry entry = ReadEntry(archive);
    if (entry.IsVanished() && !entry.IsVanishedMarker()) ThrowArchiveException(MessageId::ArchiveNewerVersion);
    directory.emplace(index, entry);
  }
}
