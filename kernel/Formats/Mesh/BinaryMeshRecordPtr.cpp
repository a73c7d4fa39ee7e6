/*
 * Turns the raw bytes of binary mesh files into integers, floats and text. The DMT cursor decodes
 * by two flags, littleEndian and doubleReals, which its caller must set from the header before
 * reading anything that depends on them. The TTR cursor has no such flags and decodes its floats
 * as little-endian.
 */
#include "Formats/Mesh/BinaryMeshRecordPtr.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Files/MemoryMappedFile.h"
#include "Formats/Mesh/MeshRecordPtr.h"

namespace {

constexpr std::size_t kLongestDMTTitle = 81;

// Shifts build the value, so the host's own byte order does not matter. The bytes 01 00 00 00 give
// 1 when little and 0x01000000 when not.
std::uint32_t Order32(const std::uint8_t* b, bool little) {
  return little ? std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24
                : std::uint32_t{b[3]} | std::uint32_t{b[2]} << 8 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[0]} << 24;
}

std::uint64_t Order64(const std::uint8_t* b, bool little) {
  std::uint64_t word = 0;
  // Bytes go in from the most significant down, so a little-endian word starts at b[7].
  for (int i = 0; i < 8; ++i) word = (word << 8) | b[little ? 7 - i : i];
  return word;
}

}  // namespace

void SetOverFile(CByteRecordPtr& cursor, const CMemoryMappedFile& file) {
  if (file.IsOpen() && file.Size() > 0) cursor.AppendSegment(file.View(), file.View() + file.Size());
}

bool CDMTRecordPtr::ReadRawWord(std::uint16_t& value) {
  std::uint8_t b[2];
  if (!ReadBytes(b, 2)) return false;
  value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool CDMTRecordPtr::ReadInt16(std::int16_t& value) {
  std::uint8_t b[2];
  if (!ReadBytes(b, 2)) return false;
  value = static_cast<std::int16_t>(littleEndian ? b[0] | b[1] << 8 : b[1] | b[0] << 8);
  return true;
}

bool CDMTRecordPtr::ReadInt32(std::int32_t& value) {
  std::uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  value = static_cast<std::int32_t>(Order32(b, littleEndian));
  return true;
}

bool CDMTRecordPtr::ReadReal(float& value) {
  if (!doubleReals) {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    const std::uint32_t bits = Order32(b, littleEndian);
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  std::uint8_t b[8];
  if (!ReadBytes(b, 8)) return false;
  const std::uint64_t bits = Order64(b, littleEndian);
  double read;
  std::memcpy(&read, &bits, sizeof read);
  // A double beyond the float range has no float to round to: it reads as an infinity, which the reader refuses.
  if (std::isnan(read)) value = std::numeric_limits<float>::quiet_NaN();
  else if (std::fabs(read) > static_cast<double>(FLT_MAX)) value = std::numeric_limits<float>::infinity();
  else value = static_cast<float>(read);
  return true;
}

bool CDMTRecordPtr::ReadTitle(CString& title) {
  std::string bytes;
  for (;;) {
    std::uint8_t c = 0;
    if (!ReadByte(c)) return false;
    if (c == 0) break;
    if (c < 32 && c != '\r' && c != '\n') return false;
    // The NUL is tested first, so a title of exactly 81 characters still ends properly.
    if (bytes.size() == kLongestDMTTitle) return false;
    bytes.push_back(static_cast<char>(c));
  }
  title = MeshTextToString(bytes);
  return true;
}

bool CTTRRecordPtr::ReadFixedString(std::size_t count, CString& text) {
  std::string bytes(count, '\0');
  if (!ReadBytes(bytes.data(), count)) return false;
  // c_str() puts a NUL after the last byte, so strlen stops at `count` even when the field is
  // filled to its end.
  bytes.resize(std::strlen(bytes.c_str()));
  text = MeshTextToString(bytes);
  return true;
}

bool CTTRRecordPtr::ReadFloat(float& value) {
  std::uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  const std::uint32_t bits = Order32(b, true);
  std::memcpy(&value, &bits, sizeof value);
  return true;
}
