#pragma once
// What an entity archive file (".kra", or an archive of the older Pathwright Routewise product, ".pwa") says
// about itself: its properties record and its directory. The program reads only these two blocks, to show
// them; it never loads the entities, which is the kernel's work. Every count and position is checked against
// the file before it is used, so a damaged file gives a reason and never a read outside the bytes.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>

struct TArchiveHeader {
  bool WideStrings = true;
  // Days since 30 December 1899, the fraction the time of day, in the writer's local time.
  double Created = 0;
  QString ComputerName;
  QString WriterVersion;
  QString ProjectDirectory;
  QString ProjectPrefix;
  QString ProjectEngineer;
  QString ProjectComment;
};

enum class TArchiveReadError {
  None,
  NotAnArchive,       // neither identification text
  OlderOtherProduct,  // a Pathwright Routewise archive of format 1 or 2, which is recognised but not read
  TooShort,           // a block runs past the end of the file
  Corrupt,            // a count or string runs past the end of its block
  Modified,           // a block's checksum disagrees with its bytes
  NewerOrCorrupt,     // an unknown format, properties record or directory version
};

struct TArchiveFileProperties {
  TArchiveReadError Error = TArchiveReadError::None;
  TArchiveHeader Header;
  // Archive index to entity type number; an entity that vanished before it was written has type 0.
  std::map<std::int32_t, std::int32_t> Directory;
  explicit operator bool() const { return Error == TArchiveReadError::None; }
  // How many entries the directory holds of each type number, in ascending type number.
  std::map<std::int32_t, int> CountsByType() const;
};

TArchiveFileProperties ReadArchiveFileProperties(const QByteArray& bytes);

// The archive's checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, starting from 0,
// without a final exclusive-or.
std::uint32_t ArchiveCrc(const char* data, std::size_t size);

// A date number as a local date and time; invalid when it is not finite or out of the calendar's range.
QDateTime DateTimeOfDateNumber(double date);

// The text the user is told when `path` could not be shown, for a read error other than None.
QString ArchiveReadErrorText(const QString& path, TArchiveReadError error);
