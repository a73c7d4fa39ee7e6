#pragma once
// The CRC-32 that protects entity archives: polynomial 0x04C11DB7, most significant bit first, no reflection,
// initial value 0, no final exclusive-or. (The gzip CRC is zlib's, see Compression.h.)

#include <cstddef>
#include <cstdint>

class ArchiveCrc {
public:
  ArchiveCrc() = default;
  void Reset() { value_ = 0; }
  void Update(const void* data, std::uint64_t byteCount);
  std::uint32_t Value() const { return value_; }

  // The CRC of one block, for callers that need no running value.
  static std::uint32_t Of(const void* data, std::uint64_t byteCount);

private:
  std::uint32_t value_ = 0;
};

// The ways of computing the same function, each continuing from a running value `crc`. Update takes the fastest
// this processor has; the others stay reachable so that their results can be held against each other.
namespace archive_crc {

// One table lookup per byte.
std::uint32_t UpdateByteTable(std::uint32_t crc, const unsigned char* bytes, std::size_t count);
// Sixteen independent lookups per sixteen bytes.
std::uint32_t UpdateSliced(std::uint32_t crc, const unsigned char* bytes, std::size_t count);
// Carry-less multiplication folding; only where HasCarryLessMultiply() says so.
std::uint32_t UpdateFolded(std::uint32_t crc, const unsigned char* bytes, std::size_t count);
bool HasCarryLessMultiply();
// The same folding four blocks at a time in 512-bit registers; only where HasWideCarryLessMultiply() says so.
std::uint32_t UpdateWideFolded(std::uint32_t crc, const unsigned char* bytes, std::size_t count);
bool HasWideCarryLessMultiply();

}  // namespace archive_crc
