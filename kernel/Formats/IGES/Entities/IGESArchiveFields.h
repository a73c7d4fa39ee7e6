#pragma once
// The archive pieces the IGES entity records share: the class version and counted lists.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

namespace iges_archive {

inline void WriteVersion(EntityArchive& archive, std::int32_t version) { WriteEntityKey(archive, version); }

// The stored version when it is one of `accepted`; anything else is a newer or corrupt record.
inline std::int32_t ReadVersion(EntityArchive& archive, std::initializer_list<std::int32_t> accepted) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  for (std::int32_t value : accepted)
    if (version.Value() == value) return value;
  ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

inline void WriteDoubles(EntityArchive& archive, const std::vector<double>& values) {
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (double value : values) archive.WriteDouble(value);
}

// Elements arrive as they are read, so a corrupt count fails on the short read, not on an allocation.
inline void ReadDoubles(EntityArchive& archive, std::vector<double>& values) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  values.clear();
  for (std::int32_t i = 0; i < count; ++i) values.push_back(archive.ReadDouble());
}

inline void WriteKeys(EntityArchive& archive, const std::vector<CEntityKey>& keys) {
  archive.WriteInt(static_cast<std::int32_t>(keys.size()));
  for (CEntityKey key : keys) archive.WriteEntityReference(key);
}

inline void ReadKeys(EntityArchive& archive, std::vector<CEntityKey>& keys) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  keys.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    CEntityKey key;
    archive.ReadEntityReference(key);
    keys.push_back(key);
  }
}

}  // namespace iges_archive
