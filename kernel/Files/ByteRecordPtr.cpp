/*
 * Walks a list of byte pieces as one stream. Each typed read goes through ReadBytes, which checks
 * the fit, copies and then skips; Skip and Rewind place the cursor through EnterSegment. Between
 * calls the cursor is either null or on a readable byte, and a change to the pieces puts it back
 * at the start.
 */
#include "Files/ByteRecordPtr.h"

#include <algorithm>
#include <cstring>

void CByteRecord::AppendSegment(const void* begin, const void* end) {
  segments_.push_back({static_cast<const std::uint8_t*>(begin), static_cast<const std::uint8_t*>(end)});
}

void CByteRecord::AdvanceSegmentBegin(std::size_t index, std::size_t count) {
  if (index >= segments_.size()) return;
  Segment& segment = segments_[index];
  segment.begin += std::min(count, segment.Size());
}

CByteRecordPtr::CByteRecordPtr(const CByteRecord& record) : CByteRecord(record) { Rewind(); }

// Not virtual: a call through a CByteRecord reference would add the piece without the rewind, and
// an empty record's cursor would stay null.
void CByteRecordPtr::AppendSegment(const void* begin, const void* end) {
  CByteRecord::AppendSegment(begin, end);
  Rewind();
}

void CByteRecordPtr::AdvanceSegmentBegin(std::size_t index, std::size_t count) {
  CByteRecord::AdvanceSegmentBegin(index, count);
  // The old cursor could now lie before the piece's new start.
  Rewind();
}

void CByteRecordPtr::Rewind() { EnterSegment(0); }

// Empty pieces are stepped over, so a non-null cursor can be dereferenced.
void CByteRecordPtr::EnterSegment(std::size_t index) {
  while (index < segments_.size() && segments_[index].Size() == 0) ++index;
  currentSegment_ = index;
  cursor_ = index < segments_.size() ? segments_[index].begin : nullptr;
}

std::size_t CByteRecordPtr::BytesLeftInSegment() const {
  return cursor_ ? static_cast<std::size_t>(segments_[currentSegment_].end - cursor_) : 0;
}

std::uint64_t CByteRecordPtr::BytesLeft() const {
  if (!cursor_) return 0;
  std::uint64_t left = BytesLeftInSegment();
  for (std::size_t index = currentSegment_ + 1; index < segments_.size(); ++index) left += segments_[index].Size();
  return left;
}

void CByteRecordPtr::Next() { Skip(1); }

void CByteRecordPtr::Skip(std::uint64_t count) {
  while (cursor_ && count > 0) {
    const std::size_t left = BytesLeftInSegment();
    // Strictly less: using up a piece exactly must move on. With pieces of 3 and 4 bytes, Skip(3)
    // lands on the second piece's first byte and Skip(5) on its third.
    if (count < left) {
      cursor_ += count;
      return;
    }
    count -= left;
    EnterSegment(currentSegment_ + 1);
  }
}

bool CByteRecordPtr::ReadBytes(void* destination, std::size_t count) {
  // A null cursor fails even for zero bytes. On failure nothing is copied or moved.
  if (!Fits(count)) return false;
  if (count > 0) std::memcpy(destination, cursor_, count);
  Skip(count);
  return true;
}

bool CByteRecordPtr::ReadByte(std::uint8_t& value) { return ReadBytes(&value, 1); }

bool CByteRecordPtr::ReadInt64(std::int64_t& value) {
  std::uint8_t bytes[8];
  if (!ReadBytes(bytes, sizeof bytes)) return false;
  std::uint64_t word = 0;
  // Built from the highest byte down, so the result doesn't depend on the machine's byte order.
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  value = static_cast<std::int64_t>(word);
  return true;
}

bool CByteRecordPtr::ReadInt32(std::int32_t& value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(bytes, sizeof bytes)) return false;
  const std::uint32_t word = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                             std::uint32_t{bytes[3]} << 24;
  value = static_cast<std::int32_t>(word);
  return true;
}

bool CByteRecordPtr::ReadDouble(double& value) {
  std::int64_t word;
  if (!ReadInt64(word)) return false;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&value, &word, sizeof value);
  return true;
}

bool CByteRecordPtr::ReadCount(std::int32_t& count, std::size_t itemSize) {
  // Kept because ReadInt32 may already have moved on, even into another piece.
  const std::size_t segment = currentSegment_;
  const std::uint8_t* cursor = cursor_;
  std::int32_t value = 0;
  // BytesLeft is taken after the count itself has been read. Dividing avoids an overflowing
  // product: with 10 bytes left and items of 4, 10 / 4 is 2, so a count of 3 is refused. An item
  // size of 0 leaves just the sign check.
  if (ReadInt32(value) && value >= 0 &&
      (itemSize == 0 || static_cast<std::uint64_t>(value) <= BytesLeft() / itemSize)) {
    count = value;
    return true;
  }
  currentSegment_ = segment;
  cursor_ = cursor;
  return false;
}
