// Walks arbitrary bytes as a record of pieces: the first byte gives the piece lengths' seed, the rest are the
// pieces; the reads follow the bytes themselves, so every mix of widths, skips and rewinds is tried.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Files/ByteRecordPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Each piece is copied into its own allocation, so a read past a piece is a read past an allocation.
  std::vector<std::vector<std::uint8_t>> pieces;
  CByteRecord record;
  std::size_t at = 1;
  std::size_t seed = data[0];
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(seed % 13, size - at);
    pieces.emplace_back(data + at, data + at + length);
    seed = seed * 31 + 7;
    at += length;
    if (length == 0) at += 1;
  }
  for (auto& piece : pieces) record.AppendSegment(piece.data(), piece.data() + piece.size());
  CByteRecordPtr cursor(record);
  const std::uint64_t total = cursor.BytesLeft();
  for (std::size_t round = 0; round < 2 * size + 4 && cursor.Cursor(); ++round) {
    const std::uint8_t choice = *cursor.Cursor();
    std::uint8_t byte;
    std::int32_t word;
    std::int64_t wide;
    std::uint8_t buffer[16];
    bool read = false;
    switch (choice % 6) {
      case 0: read = cursor.ReadByte(byte); break;
      case 1: read = cursor.ReadInt32(word); break;
      case 2: read = cursor.ReadInt64(wide); break;
      case 3: read = cursor.ReadBytes(buffer, choice % 17); break;
      case 4: cursor.Skip(choice % 5); read = true; break;
      default: cursor.Next(); read = true; break;
    }
    if (!read) cursor.Next();
    if (cursor.BytesLeft() > total) std::abort();
  }
  return 0;
}
