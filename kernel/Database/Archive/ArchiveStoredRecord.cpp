#include "Database/Archive/ArchiveStoredRecord.h"

bool ArchiveStoredReader::Open(const std::uint8_t* record, std::size_t length) {
  spans_.clear();
  span_ = offset_ = 0;
  // Deflate with a 32 KiB window, no preset dictionary, check bits right.
  if (length < 2 || record[0] != 0x78 || (record[1] & 0x20) != 0 || (record[0] * 256u + record[1]) % 31 != 0)
    return false;
  std::size_t at = 2;
  for (;;) {
    if (length - at < 5) return false;
    const std::uint8_t kind = record[at];
    // A stored block begins on a byte: its first byte holds only the final flag and block type 0.
    if ((kind & ~1u) != 0) return false;
    const std::size_t blockLength = record[at + 1] | std::size_t(record[at + 2]) << 8;
    const std::size_t complement = record[at + 3] | std::size_t(record[at + 4]) << 8;
    if ((blockLength ^ complement) != 0xFFFF) return false;
    at += 5;
    if (length - at < blockLength) return false;
    if (blockLength > 0) spans_.push_back({record + at, blockLength});
    at += blockLength;
    if (kind & 1) return true;
  }
}

bool ArchiveStoredReader::Read(void* out, std::size_t count) {
  auto* target = static_cast<std::uint8_t*>(out);
  while (count > 0) {
    if (span_ == spans_.size()) return false;
    const Span& span = spans_[span_];
    const std::size_t piece = count < span.length - offset_ ? count : span.length - offset_;
    std::memcpy(target, span.bytes + offset_, piece);
    target += piece;
    count -= piece;
    offset_ += piece;
    if (offset_ == span.length) {
      ++span_;
      offset_ = 0;
    }
  }
  return true;
}
