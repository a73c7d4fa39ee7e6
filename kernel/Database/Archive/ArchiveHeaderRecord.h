#pragma once
// What an archive says about itself: when and where it was written, by which writer, and the project settings
// of the database it came from. Stored as the properties record right behind the file header.

#include <cstdint>
#include <map>

#include "Runtime/KString.h"

class CEntityDatabase;
class EntityArchive;

struct ArchiveHeaderRecord {
  bool wideStrings = true;
  // Local date and time as a date number: days since 30 December 1899, the fraction the time of day.
  double created = 0.0;
  CString computerName;
  CString writerVersion = u"1,0,0,0";
  std::int32_t reserved = 0;
  CString projectDirectory;
  CString projectPrefix;
  CString projectEngineer;
  CString projectTapeDirectory;
  std::int32_t projectTapeNumberOffset = 0;
  double sparkGap = 0.0;
  CString projectComment;
  CString planDefaultsProfileName;
  std::map<std::int32_t, std::int32_t> planInstanceCounters;

  // The current local time and this computer's name.
  ArchiveHeaderRecord();
  // The same, with the project settings and plan counters of the database.
  explicit ArchiveHeaderRecord(const CEntityDatabase& database);
};

namespace ArchiveHeaderVersion {
constexpr std::int32_t Current = 4;
constexpr std::int32_t Oldest = 2;
}  // namespace ArchiveHeaderVersion

// The record in file order; strings after the wide-strings field follow the record's own setting.
void WriteArchiveHeaderRecord(EntityArchive& archive, const ArchiveHeaderRecord& header);
// Versions 2 to 4; any other raises the archive's newer-version error. The wide-strings field is stored into
// `header` before any string is read, so a reader that consults it decodes the strings right.
void ReadArchiveHeaderRecord(EntityArchive& archive, ArchiveHeaderRecord& header);

// The local time now as a date number.
double CurrentLocalDateNumber();
// This computer's name as a 16-unit buffer with its terminator would hold it; empty when it cannot be had.
CString LocalComputerName();
