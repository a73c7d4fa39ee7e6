#pragma once
// Builds archive files byte by byte, the way the format lays them out, so that each test row can hold one
// small file with exactly one thing wrong (or an archive of the other product, which this system never
// writes).

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Compression/ArchiveCrc.h"

namespace collection_testing {

class CByteWriter {
public:
  CByteWriter& Int(std::int32_t value) { return Raw(&value, 4); }
  CByteWriter& Long(std::int64_t value) { return Raw(&value, 8); }
  CByteWriter& Double(double value) { return Raw(&value, 8); }
  CByteWriter& Float(float value) { return Raw(&value, 4); }
  CByteWriter& String(std::u16string_view text) {
    Int(static_cast<std::int32_t>(text.size()));
    return Raw(text.data(), text.size() * 2);
  }
  CByteWriter& Raw(const void* data, std::size_t count) {
    bytes.append(static_cast<const char*>(data), count);
    return *this;
  }
  CByteWriter& Bytes(const std::string& more) {
    bytes += more;
    return *this;
  }
  std::string bytes;
};

struct CFixtureRecord {
  std::int32_t index = 0;
  std::int32_t type = 0;
  // Everything after the stored index and type: the entity's data and, in format 4, its attributes reference.
  std::string payload;
  // Written as the vanished-entity entry instead of a record.
  bool vanished = false;
  // The stored index when it should disagree with the directory.
  std::int32_t storedIndex = 0;
};

class CArchiveFixture {
public:
  std::string identification = std::string("KESTRUM Archive", 16);
  std::int32_t formatVersion = 4;
  std::int32_t propertiesVersion = 4;
  std::u16string writerVersion = u"1,0,0,0";
  std::int32_t directoryVersion = 2;
  // Older writers stored 8-bit strings in the Windows code page.
  bool wideStrings = true;
  std::vector<CFixtureRecord> records;
  // Run on the finished bytes, with the offsets of the parts, to break one thing.
  std::function<void(std::string& file, std::size_t directoryPosition)> damage;

  static std::string OtherProductIdentification() { return std::string("Pathwright Routewise Archive", 29); }

  std::string Properties() const {
    CByteWriter w;
    w.Int(propertiesVersion).Int(wideStrings ? 1 : 0).Double(46000.5);
    if (wideStrings) {
      w.String(u"BENCH").String(writerVersion).Int(0);
      w.String(u"/projects/a").String(u"PX").String(u"R. Miller");
    } else {
      // "M\xFCller" is Windows-1252; the engineer's text ends at its zero byte.
      const std::string narrow[] = {"BENCH", "1,0,0,0", "/projects/a", "PX", std::string("M\xFCller\0xy", 9)};
      for (const std::string& text : narrow) {
        w.Int(static_cast<std::int32_t>(text.size())).Bytes(text);
        if (text == "1,0,0,0") w.Int(0);
      }
      w.Int(0).Int(0);  // comment, profile
      w.Int(0);         // no counters
      return w.bytes;
    }
    if (propertiesVersion >= 4) w.String(u"/tapes").Int(7).Double(0.25);
    w.String(u"comment");
    if (propertiesVersion >= 3) w.String(u"profile");
    w.Int(2).Int(5124).Int(3).Int(5128).Int(1);
    return w.bytes;
  }

  std::string Build() const {
    CByteWriter file;
    file.Bytes(identification).Int(formatVersion);
    const std::size_t placeholder = file.bytes.size();
    file.Int(0).Int(0);
    const std::string properties = Properties();
    file.Int(static_cast<std::int32_t>(properties.size()))
        .Int(static_cast<std::int32_t>(ArchiveCrc::Of(properties.data(), properties.size())))
        .Bytes(properties);
    CByteWriter directory;
    directory.Int(directoryVersion).Int(static_cast<std::int32_t>(records.size()));
    for (const CFixtureRecord& record : records) {
      std::int64_t offset = 0, length = 0;
      std::uint32_t crc = 0;
      std::int32_t type = 0;
      if (!record.vanished) {
        CByteWriter plain;
        plain.Int(record.storedIndex ? record.storedIndex : record.index).Int(record.type).Bytes(record.payload);
        std::string packed(compressBound(plain.bytes.size()), '\0');
        uLongf packedLength = packed.size();
        compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                  reinterpret_cast<const Bytef*>(plain.bytes.data()), plain.bytes.size(), 6);
        packed.resize(packedLength);
        offset = static_cast<std::int64_t>(file.bytes.size());
        length = static_cast<std::int64_t>(packed.size());
        crc = ArchiveCrc::Of(packed.data(), packed.size());
        type = record.type;
        file.Bytes(packed);
      }
      if (directoryVersion == 2) directory.Int(record.index);
      directory.Long(offset).Long(length).Int(type).Int(static_cast<std::int32_t>(crc));
    }
    const std::size_t directoryPosition = file.bytes.size();
    file.Int(static_cast<std::int32_t>(ArchiveCrc::Of(directory.bytes.data(), directory.bytes.size())));
    file.Bytes(directory.bytes);
    std::string bytes = file.bytes;
    const auto position = static_cast<std::int32_t>(directoryPosition);
    const auto length = static_cast<std::int32_t>(directory.bytes.size());
    std::memcpy(bytes.data() + placeholder, &position, 4);
    std::memcpy(bytes.data() + placeholder + 4, &length, 4);
    if (damage) damage(bytes, directoryPosition);
    return bytes;
  }
};

// Overwrites the 32-bit value at `offset`.
inline void PutInt(std::string& bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

inline std::int32_t GetInt(const std::string& bytes, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

}  // namespace collection_testing
