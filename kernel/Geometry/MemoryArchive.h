#pragma once
// A geometry archive over a byte buffer in memory: for copying records and for reading records held in memory.

#include <cstdint>
#include <vector>

#include "Geometry/GeometryArchive.h"

class CMemoryGeometryArchive : public CGeometryArchive {
public:
  CMemoryGeometryArchive() = default;
  explicit CMemoryGeometryArchive(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  void WriteBytes(const void* data, std::size_t count) override;
  // A read past the end raises the archive's too-short error (message 8009).
  void ReadBytes(void* data, std::size_t count) override;
  std::int64_t BytesLeft() const override { return static_cast<std::int64_t>(bytes_.size() - readPos_); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  void Rewind() { readPos_ = 0; }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t readPos_ = 0;
};
