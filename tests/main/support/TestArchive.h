/*
 * Builds an archive in memory from a TArchiveLayout: identification, format, four header words,
 * the properties record, the entries' bytes, and last a checksummed directory. Archive drives it,
 * noting each entry's offset in the directory body as it appends the entry, then going back to
 * fill in the header. The number helpers append little-endian bytes to the buffer they are given,
 * so the order of the calls is the layout itself.
 */
#pragma once
// Entity archive files written byte by byte as the format lays them out, for the tests of the program's
// archive properties: each record is a few stand-in bytes, which the properties never look into.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace test_archive {

// The archive checksum bit by bit, as the format defines it.
inline std::uint32_t BitwiseCrc(const QByteArray& bytes) {
  // Starts at zero with no final inversion, so empty input gives 0.
  std::uint32_t crc = 0;
  for (const char c : bytes) {
    crc ^= std::uint32_t(static_cast<unsigned char>(c)) << 24;
    // Highest bit first: for the single byte 0x01 seven shifts bring the bit to the top, and the
    // eighth drops it and leaves 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Lowest byte first whatever the host's order: 5124 (0x1404) becomes 04 14 00 00.
inline void PutInt32(QByteArray& out, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out.append(char((std::uint32_t(value) >> (8 * i)) & 0xFF));
}
inline void PutInt64(QByteArray& out, std::int64_t value) {
  for (int i = 0; i < 8; ++i) out.append(char((std::uint64_t(value) >> (8 * i)) & 0xFF));
}
inline void PutDouble(QByteArray& out, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  PutInt64(out, std::int64_t(bits));
}
// Overwrites four bytes that must already be there; the size of `out` stays the same.
inline void SetInt32(QByteArray& out, qsizetype at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((std::uint32_t(value) >> (8 * i)) & 0xFF);
}

struct TEntry {
  std::int32_t index;
  std::int32_t type;
};

// An archive as the format lays it out; the tests change one thing at a time.
struct TArchiveLayout {
  QByteArray identification = QByteArray("KESTRUM Archive", 16);  // with its zero byte
  std::int32_t format = 4;
  std::int32_t recordVersion = 4;
  bool wide = true;
  double created = 45000.5;
  QString computerName = "MILL-01";
  QString writerVersion = "1,0,0,0";
  QByteArray narrowComputerName;  // written instead of computerName when the strings are narrow
  QString projectDirectory = "/jobs/a/";
  QString projectComment = "first article";
  std::vector<std::pair<std::int32_t, std::int32_t>> counters = {{5124, 3}};
  std::int32_t directoryVersion = 2;
  std::vector<TEntry> entries;
};

inline void PutString(QByteArray& out, const QString& text, bool wide) {
  // The count is in characters, not bytes: "MILL-01" writes 7, then 14 bytes when wide or 7 when
  // narrow.
  PutInt32(out, std::int32_t(text.size()));
  if (wide) out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  else out.append(text.toLatin1());
}

inline QByteArray PropertiesRecord(const TArchiveLayout& layout) {
  QByteArray r;
  PutInt32(r, layout.recordVersion);
  PutInt32(r, layout.wide ? 1 : 0);
  PutDouble(r, layout.created);
  // Tested for null rather than empty, so a test can still ask for a narrow name of length zero.
  if (!layout.wide && !layout.narrowComputerName.isNull()) {
    PutInt32(r, std::int32_t(layout.narrowComputerName.size()));
    r.append(layout.narrowComputerName);
  } else {
    PutString(r, layout.computerName, layout.wide);
  }
  PutString(r, layout.writerVersion, layout.wide);
  PutInt32(r, 0);
  PutString(r, layout.projectDirectory, layout.wide);
  PutString(r, "PRE", layout.wide);
  PutString(r, "engineer", layout.wide);
  // Only version 4 exactly has these three fields, while the later "profile" string starts at
  // version 3.
  if (layout.recordVersion == 4) {
    PutString(r, "/jobs/a/tapes/", layout.wide);
    PutInt32(r, 7);
    PutDouble(r, 0.25);
  }
  PutString(r, layout.projectComment, layout.wide);
  if (layout.recordVersion >= 3) PutString(r, "profile", layout.wide);
  PutInt32(r, std::int32_t(layout.counters.size()));
  for (const auto& [type, count] : layout.counters) {
    PutInt32(r, type);
    PutInt32(r, count);
  }
  return r;
}

// The whole file.
inline QByteArray Archive(const TArchiveLayout& layout) {
  QByteArray out = layout.identification;
  PutInt32(out, layout.format);
  const qsizetype words = out.size();
  const QByteArray record = PropertiesRecord(layout);
  // Directory position and size are not known yet; zeros hold their place until the end.
  PutInt32(out, 0);
  PutInt32(out, 0);
  PutInt32(out, std::int32_t(record.size()));
  PutInt32(out, std::int32_t(BitwiseCrc(record)));
  out.append(record);
  QByteArray body;
  PutInt32(body, layout.directoryVersion);
  PutInt32(body, std::int32_t(layout.entries.size()));
  for (const TEntry& entry : layout.entries) {
    // An entry of type 0 keeps its directory line but has no bytes: position, size and checksum
    // are all 0.
    const bool vanished = entry.type == 0;
    const QByteArray stored = vanished ? QByteArray() : QByteArray("record") + QByteArray::number(entry.index);
    if (layout.directoryVersion == 2) PutInt32(body, entry.index);
    // Taken before the bytes are appended, so it is the offset where they start.
    PutInt64(body, vanished ? 0 : out.size());
    PutInt64(body, stored.size());
    PutInt32(body, entry.type);
    PutInt32(body, std::int32_t(BitwiseCrc(stored)));
    out.append(stored);
  }
  // The position points at the directory's checksum, but the size written below counts only the
  // body after those four bytes.
  const auto directoryPosition = std::int32_t(out.size());
  PutInt32(out, std::int32_t(BitwiseCrc(body)));
  out.append(body);
  // With the default identification `words` is 16 + 4 = 20, so these land at offsets 20 and 24.
  SetInt32(out, words, directoryPosition);
  SetInt32(out, words + 4, std::int32_t(body.size()));
  return out;
}

// The longer identification moves everything after it; Archive takes its offsets from the buffer's
// size, so they follow.
inline QByteArray OtherProductArchive(std::int32_t format, const TArchiveLayout& layout) {
  TArchiveLayout other = layout;
  other.identification = QByteArray("Pathwright Routewise Archive", 29);
  other.format = format;
  return Archive(other);
}

}  // namespace test_archive
