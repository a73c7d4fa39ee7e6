#pragma once
// The class version at the head of a boundary plan's record: anything else is a record this build cannot read.

#include <cstdint>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

inline void ReadPlanRecordVersion(EntityArchive& archive, std::int32_t accepted) {
  if (archive.ReadInt() != accepted) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}
