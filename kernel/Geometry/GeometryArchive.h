#pragma once
// The byte stream that the geometry records are written to and read from. The entity archive implements it;
// values are little-endian, ints 4 bytes, bools as 4-byte 0 or 1, doubles 8 bytes, floats as their 32-bit pattern.

#include <cstddef>
#include <cstdint>

class CGeometryArchive {
public:
  virtual ~CGeometryArchive() = default;
  virtual void WriteBytes(const void* data, std::size_t count) = 0;
  // Fails with the archive's own read error when fewer than `count` bytes are left.
  virtual void ReadBytes(void* data, std::size_t count) = 0;
  // Bytes still to be read, or -1 when the stream cannot tell; lets readers refuse impossible counts early.
  virtual std::int64_t BytesLeft() const { return -1; }

  CGeometryArchive& WriteInt(std::int32_t value);
  CGeometryArchive& WriteBool(bool value);
  CGeometryArchive& WriteDouble(double value);
  CGeometryArchive& WriteFloat(float value);
  std::int32_t ReadInt();
  bool ReadBool();  // any nonzero value reads as true
  double ReadDouble();
  float ReadFloat();
};

// Raises the archive error for a record that is corrupt or from a newer writer (message 8012).
[[noreturn]] void ThrowBadGeometryRecord();
// Checks that `count` elements of `elementSize` bytes can still be read; raises the record error otherwise.
void CheckRecordCount(const CGeometryArchive& archive, std::int64_t count, std::size_t elementSize);
