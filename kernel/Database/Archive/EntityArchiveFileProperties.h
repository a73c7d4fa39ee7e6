#pragma once
// What an archive file holds before any entity is read: its properties record and its directory of records.

#include <cstdint>
#include <map>

#include "Database/Archive/ArchiveHeaderRecord.h"
#include "Files/InputFileProperties.h"

// Where one entity's record lies and what it should check out as. Offset or length 0 (or below) stands for
// an entity that had vanished before it could be written.
struct ArchiveDirectoryEntry {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int32_t typeNumber = 0;
  // The ArchiveCrc of the stored bytes.
  std::uint32_t checksum = 0;

  bool IsVanished() const { return offset <= 0 || length <= 0; }
  // The entry the writer leaves for an entity that was referred to but no longer existed: all zeros. Any
  // other entry without a place in the file is damage.
  bool IsVanishedMarker() const { return offset == 0 && length == 0 && typeNumber == 0 && checksum == 0; }
};

using ArchiveDirectory = std::map<std::int32_t, ArchiveDirectoryEntry>;

class EntityArchiveFileProperties : public CInputFileProperties {
public:
  explicit EntityArchiveFileProperties(CString path) : CInputFileProperties(std::move(path)) {}
  // Shows the archive's property sheet through the shower the interface layer registered; false, as nothing
  // on the sheet can be changed (and without a shower nothing is shown).
  bool ShowProperties() override;

  ArchiveHeaderRecord header;
  ArchiveDirectory directory;
};

// What shows an archive's property sheet: the interface layer registers it, so the database needs no sheets.
using ArchivePropertiesShower = void (*)(const EntityArchiveFileProperties& properties);
void SetArchivePropertiesShower(ArchivePropertiesShower shower);

class EntityArchive;

namespace ArchiveDirectoryVersion {
constexpr std::int32_t WithoutIndexes = 1;
constexpr std::int32_t Current = 2;
}  // namespace ArchiveDirectoryVersion

// Bytes per stored entry of the current directory version, and of the first one (without the index).
constexpr std::int64_t kDirectoryEntryBytes = 28;
constexpr std::int64_t kDirectoryEntryBytesWithoutIndex = 24;

void WriteArchiveDirectory(EntityArchive& archive, const ArchiveDirectory& directory);
// `bodyBytes` is the length of the directory body; a count that cannot fit it is refused before anything is
// stored. An index met twice keeps its first entry.
void ReadArchiveDirectory(EntityArchive& archive, ArchiveDirectory& directory, std::int64_t bodyBytes);
