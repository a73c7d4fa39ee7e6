#include "Runtime/ArchiveCrc.h"

#include <array>

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// tables[0][i] is the CRC register after byte i enters an empty register; tables[k][i] the same followed by k
// zero bytes, so sixteen bytes can be folded in with sixteen independent lookups. Built at compile time, so no
// thread ever sees a half-built table.
constexpr std::size_t kSlices = 16;
using CrcTables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr CrcTables BuildTables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
    tables[0][i] = crc;
  }
  for (std::size_t k = 1; k < kSlices; ++k)
    for (std::size_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
  return tables;
}

constexpr CrcTables kTables = BuildTables();

std::uint32_t BigEndianWord(const unsigned char* bytes) {
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
         std::uint32_t(bytes[3]);
}

}  // namespace

void ArchiveCrc::Update(const void* data, std::uint64_t byteCount) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t crc = value_;
  while (byteCount >= kSlices) {
    // The register meets the first four bytes; the other twelve only need shifting through the tables.
    const std::uint32_t words[4] = {crc ^ BigEndianWord(bytes), BigEndianWord(bytes + 4), BigEndianWord(bytes + 8),
                                    BigEndianWord(bytes + 12)};
    std::uint32_t next = 0;
    for (std::size_t w = 0; w < 4; ++w) {
      const std::size_t table = kSlices - 1 - 4 * w;
      next ^= kTables[table][words[w] >> 24] ^ kTables[table - 1][(words[w] >> 16) & 0xFF] ^
              kTables[table - 2][(words[w] >> 8) & 0xFF] ^ kTables[table - 3][words[w] & 0xFF];
    }
    crc = next;
    bytes += kSlices;
    byteCount -= kSlices;
  }
  while (byteCount-- > 0) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *bytes++];
  value_ = crc;
}

std::uint32_t ArchiveCrc::Of(const void* data, std::uint64_t byteCount) {
  ArchiveCrc crc;
  crc.Update(data, byteCount);
  return crc.Value();
}
