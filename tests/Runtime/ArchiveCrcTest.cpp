#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/ArchiveCrc.h"

namespace {

// Bit-at-a-time definition of the archive CRC, as an oracle for the table-driven code.
std::uint32_t BitwiseCrc(const std::vector<unsigned char>& bytes) {
  std::uint32_t crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= std::uint32_t(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

struct KnownCrc {
  std::string bytes;
  std::uint32_t crc;
};

TEST(ArchiveCrc, KnownValues) {
  const KnownCrc cases[] = {
      {"", 0x00000000u},
      {std::string(1, '\x01'), 0x04C11DB7u},
      {"abc", 0x2C17398Cu},
      {"123456789", 0x89A1897Fu},
  };
  for (const KnownCrc& known : cases) {
    ArchiveCrc crc;
    crc.Update(known.bytes.data(), known.bytes.size());
    EXPECT_EQ(crc.Value(), known.crc) << '"' << known.bytes << '"';
  }
}

TEST(ArchiveCrc, EveryLengthAndSplitMatchesTheBitwiseDefinition) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 80; ++length) {
    std::vector<unsigned char> bytes(length);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    const std::uint32_t expected = BitwiseCrc(bytes);
    EXPECT_EQ(ArchiveCrc::Of(bytes.data(), bytes.size()), expected) << "length " << length;
    // A running value fed in two pieces gives the same result, wherever the cut falls.
    for (std::size_t cut = 0; cut <= length; cut += 3) {
      ArchiveCrc running;
      running.Update(bytes.data(), cut);
      running.Update(bytes.data() + cut, length - cut);
      EXPECT_EQ(running.Value(), expected) << "length " << length << " cut " << cut;
    }
  }
}

TEST(ArchiveCrc, ResetAndCopyKeepTheirOwnValue) {
  ArchiveCrc crc;
  crc.Update("abc", 3);
  ArchiveCrc copy = crc;
  crc.Reset();
  EXPECT_EQ(crc.Value(), 0u);
  EXPECT_EQ(copy.Value(), 0x2C17398Cu);
  crc.Update("123456789", 9);
  EXPECT_EQ(crc.Value(), 0x89A1897Fu);
}

}  // namespace
