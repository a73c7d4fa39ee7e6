#pragma once
// Binary records whose bytes lie in several pieces of a mapped file (a record and its continuation records),
// and a cursor that reads bytes, 32-bit words and 8-byte values in order, moving from piece to piece. Nothing
// is reported here: a read that does not fit returns false and the caller reports.
//
// A piece is half-open, [begin, end): a read of n bytes is made only when all n lie before the piece's end, so
// no read ever touches a byte outside the pieces it was given, and a value never spans two pieces.

#include <cstddef>
#include <cstdint>
#include <vector>

class CByteRecord {
public:
  struct Segment {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::size_t Size() const { return begin < end ? static_cast<std::size_t>(end - begin) : 0; }
  };

  CByteRecord() = default;

  // Adds the piece [begin, end); `end` is one past the piece's last byte.
  void AppendSegment(const void* begin, const void* end);
  // Moves the start of piece `index` forward by up to `count` bytes (past a header, say), never past its end.
  void AdvanceSegmentBegin(std::size_t index, std::size_t count);

  const std::vector<Segment>& Segments() const { return segments_; }
  // The caller's context (a reader keeps its file here); the cursor only carries it along.
  void* Owner() const { return owner_; }
  void SetOwner(void* owner) { owner_ = owner; }

protected:
  std::vector<Segment> segments_;
  void* owner_ = nullptr;
};

class CByteRecordPtr : public CByteRecord {
public:
  // An empty cursor: every read fails.
  CByteRecordPtr() = default;
  // Copies the record's pieces and owner, positioned at the first byte.
  explicit CByteRecordPtr(const CByteRecord& record);

  // Adds a piece to this cursor's own list, then rewinds.
  void AppendSegment(const void* begin, const void* end);
  // Moves the start of piece `index` forward (never past its end), then rewinds.
  void AdvanceSegmentBegin(std::size_t index, std::size_t count);
  // Back to the first byte of the first piece that has any; null when there is none.
  void Rewind();

  // One byte on; at a piece's end the cursor moves to the next piece, or becomes null after the last.
  void Next();
  // `count` bytes on, with the same rule.
  void Skip(std::uint64_t count);

  [[nodiscard]] bool ReadByte(std::uint8_t& value);
  // Little-endian values, as stored.
  bool ReadInt32(std::int32_t& value);
  bool ReadInt64(std::int64_t& value);
  [[nodiscard]] bool ReadDouble(double& value);
  // `count` bytes into `destination`, all from the current piece.
  [[nodiscard]] bool ReadBytes(void* destination, std::size_t count);
  // A 32-bit count of items of `itemSize` bytes each, accepted only when the rest of the record holds that many:
  // a count taken from a file never sizes anything beyond what the file has. A negative or too large count
  // returns false and moves nothing.
  [[nodiscard]] bool ReadCount(std::int32_t& count, std::size_t itemSize);

  // Null when the record is exhausted or empty.
  const std::uint8_t* Cursor() const { return cursor_; }
  // Bytes left in the current piece: a count read from the record is checked against this before it sizes
  // anything.
  std::size_t BytesLeftInSegment() const;
  // Bytes left in the whole record.
  std::uint64_t BytesLeft() const;

private:
  // The first piece from `index` on that has bytes.
  void EnterSegment(std::size_t index);
  bool Fits(std::size_t count) const { return cursor_ && count <= BytesLeftInSegment(); }

  std::size_t currentSegment_ = 0;
  const std::uint8_t* cursor_ = nullptr;
};
