/*
 * Works inwards through an archive held in memory: the identification text, a format word, four
 * header words, then the properties record and the directory that those words place. Each block
 * must lie inside the file and match its checksum before a TBlockReader confined to it decodes the
 * contents. The first failure travels up as a TArchiveReadError, and ReadArchiveFileProperties
 * then empties whatever was filled so far. The helpers at the end turn date numbers and errors
 * into something to show.
 */
#include "model/ArchiveFileProperties.h"

#include <array>
#include <cmath>
#include <cstring>

#include "base/MainMessages.h"

namespace {

// The zero byte takes part in the comparison, so a longer text that merely begins with these words
// does not match. With it the own identification is 16 bytes, which puts the format word at 16,
// the header words at 20 and the properties record at 36.
constexpr char kOwnIdentification[] = "KESTRUM Archive";          // 15 characters and the zero byte
constexpr char kOtherIdentification[] = "Pathwright Routewise Archive";  // 28 characters and the zero byte
constexpr std::int32_t kOwnFormat = 4;
// Two 8-byte and two 4-byte fields make 24; version 2 puts a 4-byte index in front.
constexpr std::int32_t kDirectoryEntrySizeV1 = 24;
constexpr std::int32_t kDirectoryEntrySizeV2 = 28;

// Each entry is the remainder one byte leaves after eight shifts. Byte 1 starts as 0x01000000,
// reaches 0x80000000 after seven shifts, and the eighth drops that bit and leaves 0x04C11DB7.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    table[byte] = crc;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Windows-1252 at 0x80..0x9F, where it differs from Latin-1; 0 marks the five unassigned bytes, which are kept
// as their Latin-1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Little-endian reads inside [begin, end) of the file; a read that would pass `end` fails and stays failed.
class TBlockReader {
public:
  // Only a reference is kept, so the bytes must outlive the reader. The caller makes sure that
  // `end` lies within them: reads are checked against `end`, not against the array's size.
  TBlockReader(const QByteArray& bytes, qint64 begin, qint64 end) : bytes_(bytes), at_(begin), end_(end) {}
  bool Ok() const { return ok_; }
  qint64 Remaining() const { return end_ - at_; }

  // A failed read gives 0 rather than stopping, so a caller may read several fields in a row and
  // ask Ok() once, before it uses them.
  std::int32_t Int32() {
    std::uint32_t value = 0;
    Copy(&value, 4);
    return static_cast<std::int32_t>(value);
  }
  std::int64_t Int64() {
    std::uint64_t value = 0;
    Copy(&value, 8);
    return static_cast<std::int64_t>(value);
  }
  double Double() {
    double value = 0;
    Copy(&value, 8);
    return value;
  }
  QString String(bool wide) {
    const std::int32_t count = Int32();
    if (!ok_) return {};
    const qint64 size = wide ? 2 * qint64(count) : qint64(count);
    if (count < 0 || size > Remaining()) {
      ok_ = false;
      return {};
    }
    const char* data = bytes_.constData() + at_;
    // The position moves past the full stored size even when a zero byte ends the text early;
    // otherwise the next field would be read from the leftover bytes.
    at_ += size;
    if (wide) {
      QString text(count, Qt::Uninitialized);
      std::memcpy(text.data(), data, static_cast<std::size_t>(size));
      return text;
    }
    // Narrow strings end at their first zero byte.
    QString text;
    for (qint64 i = 0; i < size && data[i] != 0; ++i) {
      const auto byte = static_cast<unsigned char>(data[i]);
      // 0x80 becomes U+20AC from the table, 0x81 finds 0 there and stays U+0081, and 0xE9 lies
      // outside the table and stays U+00E9.
      const char16_t high = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : 0;
      text.append(QChar(high ? high : char16_t(byte)));
    }
    return text;
  }

private:
  void Copy(void* to, qint64 size) {
    if (!ok_ || size > Remaining()) {
      ok_ = false;
      return;
    }
    std::memcpy(to, bytes_.constData() + at_, static_cast<std::size_t>(size));
    at_ += size;
  }

  const QByteArray& bytes_;
  qint64 at_;
  qint64 end_;
  bool ok_ = true;
};

bool StartsWith(const QByteArray& bytes, const char* identification, qint64 size) {
  return bytes.size() >= size && std::memcmp(bytes.constData(), identification, static_cast<std::size_t>(size)) == 0;
}

// The properties record, versions 2 to 4.
TArchiveReadError ReadHeaderRecord(TBlockReader& in, TArchiveHeader& header) {
  const std::int32_t version = in.Int32();
  if (!in.Ok()) return TArchiveReadError::Corrupt;
  if (version < 2 || version > 4) return TArchiveReadError::NewerOrCorrupt;
  header.WideStrings = in.Int32() != 0;
  const bool wide = header.WideStrings;
  header.Created = in.Double();
  header.ComputerName = in.String(wide);
  header.WriterVersion = in.String(wide);
  in.Int32();  // reserved
  header.ProjectDirectory = in.String(wide);
  header.ProjectPrefix = in.String(wide);
  header.ProjectEngineer = in.String(wide);
  // The fields have no markers between them, so even one that is not kept must be read to bring
  // the next into place.
  if (version == 4) {
    in.String(wide);  // tape directory
    in.Int32();       // tape-number offset
    in.Double();      // spark gap
  }
  header.ProjectComment = in.String(wide);
  if (version >= 3) in.String(wide);  // plan-defaults profile
  const std::int32_t counters = in.Int32();
  // The counters are not read, only checked to fit at 8 bytes each, in 64 bits so that a large
  // count cannot wrap round.
  if (in.Ok() && (counters < 0 || qint64(counters) * 8 > in.Remaining())) return TArchiveReadError::Corrupt;
  return in.Ok() ? TArchiveReadError::None : TArchiveReadError::Corrupt;
}

TArchiveReadError ReadDirectory(TBlockReader& in, std::map<std::int32_t, std::int32_t>& directory) {
  const std::int32_t version = in.Int32();
  const std::int32_t count = in.Int32();
  if (!in.Ok()) return TArchiveReadError::Corrupt;
  if (version != 1 && version != 2) return TArchiveReadError::NewerOrCorrupt;
  const std::int32_t entrySize = version == 1 ? kDirectoryEntrySizeV1 : kDirectoryEntrySizeV2;
  // This bounds the loop before it starts: three version 2 entries need 84 bytes, and a damaged
  // count cannot fill the map with entries the block does not hold.
  if (count < 0 || qint64(count) * entrySize > in.Remaining()) return TArchiveReadError::Corrupt;
  for (std::int32_t i = 0; i < count; ++i) {
    // Version 1 stores no index, so the position supplies it, from 1.
    const std::int32_t index = version == 1 ? i + 1 : in.Int32();
    in.Int64();  // offset
    in.Int64();  // length
    const std::int32_t type = in.Int32();
    in.Int32();  // checksum
    directory.emplace(index, type);  // the first of two equal indexes counts
  }
  return in.Ok() ? TArchiveReadError::None : TArchiveReadError::Corrupt;
}

// The four header words and the two blocks they place, from `at` on.
TArchiveReadError ReadBlocks(const QByteArray& bytes, qint64 at, TArchiveFileProperties& properties) {
  TBlockReader words(bytes, at, bytes.size());
  const std::int32_t directoryPosition = words.Int32();
  const std::int32_t directoryLength = words.Int32();
  const std::int32_t propertiesLength = words.Int32();
  const auto propertiesCrc = static_cast<std::uint32_t>(words.Int32());
  if (!words.Ok()) return TArchiveReadError::TooShort;
  if (directoryPosition < 0 || directoryLength < 0 || propertiesLength < 0) return TArchiveReadError::Corrupt;
  const qint64 propertiesStart = at + 16;
  if (propertiesStart + propertiesLength > bytes.size()) return TArchiveReadError::TooShort;
  if (ArchiveCrc(bytes.constData() + propertiesStart, static_cast<std::size_t>(propertiesLength)) != propertiesCrc)
    return TArchiveReadError::Modified;
  TBlockReader record(bytes, propertiesStart, propertiesStart + propertiesLength);
  if (const TArchiveReadError error = ReadHeaderRecord(record, properties.Header); error != TArchiveReadError::None)
    return error;

  // The directory's checksum stands in the 4 bytes before its body and is not counted in
  // directoryLength. Once this test has passed, reading that word cannot fail, so crcWord is not
  // asked for Ok().
  if (qint64(directoryPosition) + 4 + directoryLength > bytes.size()) return TArchiveReadError::TooShort;
  TBlockReader crcWord(bytes, directoryPosition, directoryPosition + 4);
  const auto directoryCrc = static_cast<std::uint32_t>(crcWord.Int32());
  const qint64 bodyStart = qint64(directoryPosition) + 4;
  if (ArchiveCrc(bytes.constData() + bodyStart, static_cast<std::size_t>(directoryLength)) != directoryCrc)
    return TArchiveReadError::Modified;
  TBlockReader body(bytes, bodyStart, bodyStart + directoryLength);
  return ReadDirectory(body, properties.Directory);
}

// Both identifications lead to the same block layout at different offsets, but each has its own
// list of formats that are read: 3 and 4 for the other product, 4 alone for the own one.
TArchiveReadError Read(const QByteArray& bytes, TArchiveFileProperties& properties) {
  const qint64 otherSize = sizeof kOtherIdentification;  // with the zero byte
  if (StartsWith(bytes, kOtherIdentification, otherSize)) {
    TBlockReader in(bytes, otherSize, bytes.size());
    const std::int32_t format = in.Int32();
    if (!in.Ok()) return TArchiveReadError::TooShort;
    if (format == 1 || format == 2) return TArchiveReadError::OlderOtherProduct;
    if (format != 3 && format != 4) return TArchiveReadError::NewerOrCorrupt;
    return ReadBlocks(bytes, otherSize + 4, properties);
  }
  const qint64 ownSize = sizeof kOwnIdentification;
  if (!StartsWith(bytes, kOwnIdentification, ownSize)) return TArchiveReadError::NotAnArchive;
  TBlockReader in(bytes, ownSize, bytes.size());
  const std::int32_t format = in.Int32();
  if (!in.Ok()) return TArchiveReadError::TooShort;
  if (format != kOwnFormat) return TArchiveReadError::NewerOrCorrupt;
  return ReadBlocks(bytes, ownSize + 4, properties);
}

}  // namespace

// Each byte is folded into the top of the remainder, which selects the table entry. As the start
// is 0, leading zero bytes leave it at 0, and an empty block has checksum 0.
std::uint32_t ArchiveCrc(const char* data, std::size_t size) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i)
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ static_cast<unsigned char>(data[i])) & 0xFFu];
  return crc;
}

std::map<std::int32_t, int> TArchiveFileProperties::CountsByType() const {
  std::map<std::int32_t, int> counts;
  for (const auto& [index, type] : Directory) ++counts[type];
  return counts;
}

TArchiveFileProperties ReadArchiveFileProperties(const QByteArray& bytes) {
  TArchiveFileProperties properties;
  properties.Error = Read(bytes, properties);
  // A failure in the directory comes after the header has been filled, so both are emptied and
  // only the reason remains.
  if (!properties) {
    properties.Header = TArchiveHeader();
    properties.Directory.clear();
  }
  return properties;
}

QDateTime DateTimeOfDateNumber(double date) {
  // Beyond these the calendar arithmetic below would overflow; no archive holds such a date.
  constexpr double kLimit = 1.0e7;
  if (!std::isfinite(date) || std::fabs(date) > kLimit) return {};
  // Before the epoch the whole days count backwards but the fraction is still the time of that day.
  const double whole = std::trunc(date);
  // -1.25 gives the whole day -1 and the fraction 0.25: 29 December 1899 at 06:00.
  qint64 milliseconds = std::llround(std::fabs(date - whole) * 86400000.0);
  qint64 days = static_cast<qint64>(whole);
  // Rounding to milliseconds can reach a full day, which QTime does not accept: 0.999999999999
  // becomes 86400000 and turns into midnight of 31 December 1899.
  if (milliseconds >= 86400000) {
    milliseconds -= 86400000;
    days += date < 0 ? -1 : 1;
  }
  const QDate day = QDate(1899, 12, 30).addDays(days);
  if (!day.isValid()) return {};
  return QDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds)));
}

QString ArchiveReadErrorText(const QString& path, TArchiveReadError error) {
  switch (error) {
    case TArchiveReadError::None: break;
    case TArchiveReadError::NotAnArchive: return MainMessage(TMainMessage::ArchiveNotRecognised).arg(path);
    case TArchiveReadError::OlderOtherProduct: return MainMessage(TMainMessage::ArchiveOlderOtherProduct).arg(path);
    case TArchiveReadError::TooShort: return MainMessage(TMainMessage::ArchiveTooShort).arg(path);
    case TArchiveReadError::Corrupt: return MainMessage(TMainMessage::ArchiveCorrupt).arg(path);
    case TArchiveReadError::Modified: return MainMessage(TMainMessage::ArchiveModified).arg(path);
    case TArchiveReadError::NewerOrCorrupt: return MainMessage(TMainMessage::ArchiveNewerOrCorrupt).arg(path);
  }
  return {};
}
