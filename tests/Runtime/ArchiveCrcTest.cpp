/*
 * Checks each way of computing the archive CRC by a chain of references. A bit-at-a-time
 * definition proves the plain byte table on short inputs, and the table, being much faster, then
 * serves as the reference for the sliced and folded paths over thousands of lengths and buffers of
 * up to 16 MiB. The ArchiveCrc class is held to known values and to the definition, and also joins
 * the list of paths. All random input comes from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Compression/ArchiveCrc.h"

namespace {

// Bit-at-a-time definition of the archive CRC, as an oracle for the table-driven code.
std::uint32_t BitwiseCrc(const std::vector<unsigned char>& bytes) {
  std::uint32_t crc = 0;
  for (unsigned char byte : bytes) {
    // Bytes enter at the top and bits leave from the top, with a start value of 0 and no final
    // inversion. For the single byte 0x01 the value becomes 0x01000000, seven shifts take it to
    // 0x80000000, and the eighth drops that bit and leaves the polynomial 0x04C11DB7, the known
    // value listed below.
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

// The cuts include 0, so an empty first piece must leave the running value unchanged, and for
// lengths divisible by 3 the second piece is empty too.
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

// Every way of computing the CRC that this processor can run, beside the plain table.
struct CrcPath {
  const char* name;
  // Takes the running value, the bytes and their count, and returns the new value. A plain
  // function pointer is enough because the lambda below captures nothing.
  std::uint32_t (*update)(std::uint32_t, const unsigned char*, std::size_t);
};

// The folded paths are listed only after their processor check, because calling them without the
// instructions would end the program. On a processor without these instructions the tests still
// pass, but cover fewer paths.
std::vector<CrcPath> FastPaths() {
  std::vector<CrcPath> paths = {{"sliced", archive_crc::UpdateSliced},
                                {"running value", [](std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
                                   ArchiveCrc running;
                                   // A lambda of this signature is handed a start value that the
                                   // class cannot take, so a nonzero one is recorded as a failure
                                   // instead of being silently ignored.
                                   if (crc != 0) ADD_FAILURE() << "the class starts from 0";
                                   running.Update(bytes, count);
                                   return running.Value();
                                 }}};
  if (archive_crc::HasCarryLessMultiply()) paths.push_back({"folded", archive_crc::UpdateFolded});
  if (archive_crc::HasWideCarryLessMultiply()) paths.push_back({"wide folded", archive_crc::UpdateWideFolded});
  return paths;
}

std::vector<unsigned char> RandomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

// The later tests trust UpdateByteTable as their reference, so a failure here makes their results
// meaningless and should be looked at first.
TEST(ArchiveCrc, TheByteTableFollowsTheBitwiseDefinition) {
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 64u, 255u, 1000u}) {
    const auto bytes = RandomBytes(length, static_cast<std::uint32_t>(length));
    EXPECT_EQ(archive_crc::UpdateByteTable(0, bytes.data(), bytes.size()), BitwiseCrc(bytes)) << length;
  }
}

// Lengths 0..4096 starting at each of 16 alignments: every tail length, every count of 64-byte rounds and
// every misalignment of the vector loads is met.
TEST(ArchiveCrc, FastPathsEqualTheByteTableForEveryLengthAndAlignment) {
  constexpr std::size_t kMaxLength = 4096, kAlignments = 16;
  // The extra bytes keep the longest run inside the buffer from the last offset: 15 + 4096 is less
  // than 4112.
  const auto bytes = RandomBytes(kMaxLength + kAlignments, 11);
  for (const CrcPath& path : FastPaths()) {
    // Counted for each path over all offsets. After five mismatches the inner loop ends at once
    // for the remaining offsets, so a broken path does not print tens of thousands of failures.
    int mismatches = 0;
    for (std::size_t offset = 0; offset < kAlignments; ++offset)
      for (std::size_t length = 0; length <= kMaxLength && mismatches < 5; ++length) {
        const unsigned char* start = bytes.data() + offset;
        const std::uint32_t expected = archive_crc::UpdateByteTable(0, start, length);
        if (path.update(0, start, length) != expected) {
          ++mismatches;
          ADD_FAILURE() << path.name << ": length " << length << " offset " << offset;
        }
      }
  }
}

// A running value carried into a fast path gives the same as carrying it through the table.
TEST(ArchiveCrc, FastPathsContinueARunningValue) {
  const auto bytes = RandomBytes(1000, 5);
  for (const CrcPath& path : FastPaths()) {
    // This path can only start from 0, and the head value passed below is generally not 0.
    if (std::string(path.name) == "running value") continue;
    // The cuts leave tails from 999 bytes down to a single one.
    for (std::size_t cut : {1u, 3u, 64u, 100u, 999u}) {
      const std::uint32_t head = archive_crc::UpdateByteTable(0, bytes.data(), cut);
      EXPECT_EQ(path.update(head, bytes.data() + cut, bytes.size() - cut),
                archive_crc::UpdateByteTable(head, bytes.data() + cut, bytes.size() - cut))
          << path.name << " cut " << cut;
    }
  }
}

// Large random buffers, up to 16 MiB, of sizes that are no multiple of anything the paths step by.
TEST(ArchiveCrc, FastPathsEqualTheByteTableOnLargeRandomBuffers) {
  std::mt19937 random(23);
  const std::size_t sizes[] = {(1u << 24), (1u << 24) - 1, 5'000'003, 65'537, 1'048'583};
  for (std::size_t size : sizes) {
    const auto bytes = RandomBytes(size, static_cast<std::uint32_t>(random()));
    // The offset is taken off the length as well, so the run ends exactly at the end of the
    // buffer.
    const std::size_t offset = random() % 16;
    const std::uint32_t expected = archive_crc::UpdateByteTable(0, bytes.data() + offset, size - offset);
    for (const CrcPath& path : FastPaths())
      EXPECT_EQ(path.update(0, bytes.data() + offset, size - offset), expected) << path.name << " size " << size;
  }
}

// The copy is taken before the reset and has to keep the CRC of "abc". The reset object must then
// give the plain value of "123456789", with nothing left of its earlier bytes.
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
