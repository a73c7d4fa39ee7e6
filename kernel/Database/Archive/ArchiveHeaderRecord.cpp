/*
 * Gathers the facts an archive states about itself and moves them to and from its record. The
 * constructors collect time, computer name and project settings. The write and read functions then
 * pass the fields in one fixed order, which both must share because nothing in the record names a
 * field. Only the reader branches on version, filling in what older records lack.
 */
#include "Database/Archive/ArchiveHeaderRecord.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"

namespace {
// The name buffer holds 16 units including its terminator.
constexpr std::size_t kComputerNameUnits = 15;
// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDateNumber = 25569.0;
}  // namespace

// The zone offset is added to the UTC seconds before dividing, so the fraction is local time of
// day. Noon UTC on 1 January 1970 at offset +3600 gives 25569 + 46800 / 86400, about 25569.54.
double CurrentLocalDateNumber() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
  return kUnixEpochDateNumber + localSeconds / 86400.0;
}

CString LocalComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is withheld from the call and stays zero, so the name is terminated even if it
  // was cut short.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  CString text = CString::FromUtf8(name);
  // A name that does not fit the buffer is not reported at all.
  if (static_cast<std::size_t>(text.GetLength()) > kComputerNameUnits) return {};
  return text;
}

ArchiveHeaderRecord::ArchiveHeaderRecord() : created(CurrentLocalDateNumber()), computerName(LocalComputerName()) {}

// Delegating first sets the time and computer name; the fields not assigned here keep their
// defaults.
ArchiveHeaderRecord::ArchiveHeaderRecord(const CEntityDatabase& database) : ArchiveHeaderRecord() {
  projectDirectory = database.ProjectDirectory();
  projectPrefix = database.ProjectPrefix();
  projectEngineer = database.ProjectEngineer();
  projectTapeDirectory = database.ProjectTapeDirectory();
  projectTapeNumberOffset = database.GetTapeNumberOffset();
  sparkGap = database.GetSparkGap();
  projectComment = database.ProjectComment();
  planDefaultsProfileName = database.PlanDefaultsProfileName();
  planInstanceCounters = database.PlanInstanceCounters();
}

void WriteArchiveHeaderRecord(EntityArchive& archive, const ArchiveHeaderRecord& header) {
  archive.WriteInt(ArchiveHeaderVersion::Current);
  // Written as true whatever header.wideStrings holds, matching the UTF-16 units that
  // EntityArchive::WriteString puts out.
  archive.WriteBool(true);
  archive.WriteDoubleValue(header.created);
  archive.WriteString(header.computerName);
  archive.WriteString(header.writerVersion);
  archive.WriteInt(header.reserved);
  archive.WriteString(header.projectDirectory);
  archive.WriteString(header.projectPrefix);
  archive.WriteString(header.projectEngineer);
  archive.WriteString(header.projectTapeDirectory);
  archive.WriteInt(header.projectTapeNumberOffset);
  archive.WriteDouble(header.sparkGap);
  archive.WriteString(header.projectComment);
  archive.WriteString(header.planDefaultsProfileName);
  archive.WriteInt(static_cast<std::int32_t>(header.planInstanceCounters.size()));
  for (const auto& [typeNumber, count] : header.planInstanceCounters) archive.WriteInt(typeNumber).WriteInt(count);
}

void ReadArchiveHeaderRecord(EntityArchive& archive, ArchiveHeaderRecord& header) {
  const std::int32_t version = archive.ReadInt();
  if (version < ArchiveHeaderVersion::Oldest || version > ArchiveHeaderVersion::Current)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  header.wideStrings = archive.ReadBool();
  archive.ReadDateTime(header.created);
  archive.ReadString(header.computerName);
  archive.ReadString(header.writerVersion);
  archive.ReadInt(header.reserved);
  archive.ReadString(header.projectDirectory);
  archive.ReadString(header.projectPrefix);
  archive.ReadString(header.projectEngineer);
  // Version 4 brought these three fields. For older records the project directory serves as tape
  // directory, while the offset and spark gap keep what the caller's header already held, zero if
  // freshly constructed.
  if (version >= 4) {
    archive.ReadString(header.projectTapeDirectory);
    archive.ReadInt(header.projectTapeNumberOffset);
    archive.ReadDouble(header.sparkGap);
  } else {
    header.projectTapeDirectory = header.projectDirectory;
  }
  archive.ReadString(header.projectComment);
  // A version 2 record goes straight from the comment to the counter count, so reading a name here
  // would misalign the rest.
  if (version >= 3) archive.ReadString(header.planDefaultsProfileName);
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveCorrupt);
  // Pairs are read one by one, so a count larger than the record fails on the short read.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t typeNumber = archive.ReadInt();
    // A repeated type number keeps its last count, and counters already in the header are not
    // cleared first.
    header.planInstanceCounters[typeNumber] = archive.ReadInt();
  }
}
