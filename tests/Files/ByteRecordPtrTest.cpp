/*
 * Checks a cursor that reads little-endian values from a record made of separate pieces of memory.
 * Skips, single steps and counts run across pieces, but one value must lie within one piece, and a
 * read that does not fit fails without moving the cursor. Most tests build their record with a
 * helper that numbers the bytes from 1, so an expected value also tells where in the record it was
 * read.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/ByteRecordPtr.h"

namespace {

// Pieces cut from one buffer, with a guard byte after each that no read may reach.
class Pieces {
public:
  explicit Pieces(std::vector<std::size_t> sizes) {
    std::size_t total = 0;
    for (std::size_t size : sizes) total += size + 1;
    // Sized once, before pointers into it go to the record; a later resize could move the bytes
    // and leave those pointers dangling.
    bytes_.resize(total);
    std::size_t at = 0;
    std::uint8_t value = 1;
    for (std::size_t size : sizes) {
      // Numbering runs on from piece to piece: sizes 6 and 4 hold 1 to 6 and 7 to 10, so the byte
      // at record offset n is n + 1.
      for (std::size_t i = 0; i < size; ++i) bytes_[at + i] = value++;
      bytes_[at + size] = 0xEE;
      // An empty piece still owns its guard byte, so this index is valid even when the last piece
      // has size 0.
      record_.AppendSegment(&bytes_[at], &bytes_[at] + size);
      at += size + 1;
    }
  }
  // The record points into this object's buffer, so the object must outlive every cursor and
  // record copy made from it.
  const CByteRecord& record() const { return record_; }

private:
  std::vector<std::uint8_t> bytes_;
  CByteRecord record_;
};

TEST(ByteRecordPtr, ReadsWordsThenStopsAtTheEndOfThePiece) {
  Pieces pieces({8});
  CByteRecordPtr cursor(pieces.record());
  std::int32_t word = 0;
  ASSERT_TRUE(cursor.ReadInt32(word));
  EXPECT_EQ(word, 0x04030201);
  ASSERT_TRUE(cursor.ReadInt32(word));
  EXPECT_EQ(word, 0x08070605);
  // With the last piece used up the cursor is null; it does not rest on the guard byte.
  EXPECT_EQ(cursor.Cursor(), nullptr);
  std::uint8_t byte = 0;
  EXPECT_FALSE(cursor.ReadByte(byte));
  EXPECT_EQ(byte, 0);
}

TEST(ByteRecordPtr, ValuesNeverSpanTwoPieces) {
  Pieces pieces({6, 4});
  CByteRecordPtr cursor(pieces.record());
  std::uint8_t byte = 0;
  ASSERT_TRUE(cursor.ReadByte(byte));
  ASSERT_TRUE(cursor.ReadByte(byte));
  EXPECT_EQ(byte, 2);
  std::int32_t word = 0;
  // Two of the six bytes are gone, so this word takes exactly the remaining four.
  ASSERT_TRUE(cursor.ReadInt32(word));
  EXPECT_EQ(word, 0x06050403);
  // The read ended at the piece's end, so the cursor is already in the second piece.
  ASSERT_NE(cursor.Cursor(), nullptr);
  EXPECT_EQ(*cursor.Cursor(), 7);
  ASSERT_TRUE(cursor.ReadInt32(word));
  EXPECT_EQ(word, 0x0A090807);
  EXPECT_FALSE(cursor.ReadInt32(word));
  EXPECT_FALSE(cursor.ReadByte(byte));
}

// A read that would end on the byte just past a piece is refused and moves nothing.
TEST(ByteRecordPtr, ReadsThatDoNotFitMoveNothing) {
  struct Row {
    const char* name;
    std::size_t skip;
    std::size_t width;
    bool fits;
  };
  const Row rows[] = {
      {"word filling the piece", 0, 4, true},
      {"word one byte short", 1, 4, false},
      {"double in a four-byte piece", 0, 8, false},
      {"last byte", 3, 1, true},
      {"nothing asked", 2, 0, true},
  };
  // The second piece has nine bytes, enough for any row, so a refusal shows that a read does not
  // look in the next piece for room. After skipping 1, three bytes are left and a four-byte word
  // fails.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pieces pieces({4, 9});
    CByteRecordPtr cursor(pieces.record());
    cursor.Skip(row.skip);
    const std::uint8_t* before = cursor.Cursor();
    std::array<std::uint8_t, 8> out{};
    EXPECT_EQ(cursor.ReadBytes(out.data(), row.width), row.fits);
    if (!row.fits) {
      EXPECT_EQ(cursor.Cursor(), before);
      EXPECT_EQ(out, (std::array<std::uint8_t, 8>{}));
    }
    for (std::size_t i = 0; row.fits && i < row.width; ++i) EXPECT_EQ(out[i], row.skip + i + 1);
  }
}

TEST(ByteRecordPtr, EmptyRecordsReadNothing) {
  const CByteRecord record;
  CByteRecordPtr cursor(record);
  std::uint8_t byte;
  std::int32_t word;
  std::int64_t wide;
  double real;
  EXPECT_FALSE(cursor.ReadByte(byte));
  EXPECT_FALSE(cursor.ReadInt32(word));
  EXPECT_FALSE(cursor.ReadInt64(wide));
  EXPECT_FALSE(cursor.ReadDouble(real));
  // Without a current byte even a read of zero bytes fails, while the same request inside a piece
  // succeeds, as in the "nothing asked" row.
  EXPECT_FALSE(cursor.ReadBytes(&byte, 0));
  cursor.Rewind();
  cursor.Next();
  cursor.Skip(10);
  EXPECT_EQ(cursor.Cursor(), nullptr);
  EXPECT_EQ(cursor.BytesLeft(), 0u);
}

TEST(ByteRecordPtr, EmptyPiecesAreSteppedOver) {
  // Empty pieces stand at the start, in a row in the middle, and at the end; stepping over one
  // wrongly would pick up a guard byte and spoil the string.
  Pieces pieces({0, 2, 0, 0, 1, 0});
  CByteRecordPtr cursor(pieces.record());
  EXPECT_EQ(cursor.BytesLeft(), 3u);
  std::uint8_t byte = 0;
  std::string read;
  while (cursor.ReadByte(byte)) read += static_cast<char>('0' + byte);
  EXPECT_EQ(read, "123");
}

TEST(ByteRecordPtr, SkipAndNextCrossPieces) {
  Pieces pieces({3, 3, 3});
  CByteRecordPtr cursor(pieces.record());
  // Uses up the first piece exactly, so the cursor must already stand on the 4 that begins the
  // second.
  cursor.Skip(3);
  ASSERT_NE(cursor.Cursor(), nullptr);
  EXPECT_EQ(*cursor.Cursor(), 4);
  EXPECT_EQ(cursor.BytesLeftInSegment(), 3u);
  EXPECT_EQ(cursor.BytesLeft(), 6u);
  // Each call moves one byte: from 4 to 5, to 6, then over the boundary to 7.
  cursor.Next();
  cursor.Next();
  cursor.Next();
  EXPECT_EQ(*cursor.Cursor(), 7);
  // A count far beyond the record must stop at its end; added to an offset without a check, it
  // would wrap round to a position behind the cursor.
  cursor.Skip(UINT64_MAX);
  EXPECT_EQ(cursor.Cursor(), nullptr);
  cursor.Rewind();
  EXPECT_EQ(*cursor.Cursor(), 1);
}

TEST(ByteRecordPtr, ReadsLittleEndianValues) {
  const double expected = -1234.5;
  std::uint8_t bytes[20];
  // The lowest and highest bytes both have their top bit set, so a byte that was sign-extended
  // while the value was put together would change the result.
  const std::uint8_t wide[8] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x81};
  std::memcpy(bytes, wide, 8);
  std::uint64_t bits;
  std::memcpy(&bits, &expected, 8);
  // Shifting takes the lowest byte first, which gives little-endian order whatever order the host
  // uses.
  for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  const std::uint8_t negative[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  std::memcpy(bytes + 16, negative, 4);

  CByteRecordPtr cursor;
  cursor.AppendSegment(bytes, bytes + sizeof bytes);
  std::int64_t value = 0;
  ASSERT_TRUE(cursor.ReadInt64(value));
  EXPECT_EQ(static_cast<std::uint64_t>(value), 0x8122334455667788u);
  double real = 0;
  ASSERT_TRUE(cursor.ReadDouble(real));
  EXPECT_EQ(real, expected);
  std::int32_t word = 0;
  ASSERT_TRUE(cursor.ReadInt32(word));
  EXPECT_EQ(word, -2);
}

TEST(ByteRecordPtr, HeadersAreSkippedByMovingThePieceBegin) {
  Pieces pieces({6, 6});
  // The copy has its own list of pieces but shares the bytes, so the Pieces object must stay
  // alive.
  CByteRecord record = pieces.record();
  int context = 0;
  record.SetOwner(&context);
  CByteRecordPtr cursor(record);
  EXPECT_EQ(cursor.Owner(), &context);
  // The cursor stands on 6 here. After the begins are moved it must be on 5, the first byte left
  // in the record, so its old place is not kept.
  cursor.Skip(5);
  cursor.AdvanceSegmentBegin(0, 4);
  cursor.AdvanceSegmentBegin(1, 100);  // never past the piece's end
  cursor.AdvanceSegmentBegin(7, 1);    // no such piece
  EXPECT_EQ(*cursor.Cursor(), 5);
  // The first piece keeps 6 - 4 = 2 bytes, and the second, clamped at its end, keeps none.
  EXPECT_EQ(cursor.BytesLeft(), 2u);
  std::uint8_t byte;
  ASSERT_TRUE(cursor.ReadByte(byte));
  ASSERT_TRUE(cursor.ReadByte(byte));
  EXPECT_EQ(byte, 6);
  EXPECT_FALSE(cursor.ReadByte(byte));
  // The record itself is untouched by the cursor's changes.
  EXPECT_EQ(record.Segments()[0].Size(), 6u);
}

// Counts are checked against the bytes that follow them, across pieces, before anyone sizes a buffer by them.
TEST(ByteRecordPtr, CountsMustFitTheRestOfTheRecord) {
  struct Row {
    std::int32_t count;
    std::size_t itemSize;
    bool accepted;
  };
  // Six bytes follow the count: four in its own piece and two in the next.
  const Row rows[] = {
      {0, 8, true}, {3, 2, true}, {6, 1, true}, {7, 1, false}, {1, 8, false},
      {-1, 1, false}, {0x7FFFFFFF, 4, false}, {5, 0, true},
  };
  // Three items of two bytes fill the six exactly and seven of one byte do not fit. For 0x7FFFFFFF
  // items of four bytes a 32-bit product would wrap to -4 and look small enough. Items of size 0
  // need no room, so a count of 5 passes.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    std::uint8_t bytes[10] = {};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(row.count) >> (8 * i));
    CByteRecordPtr cursor;
    cursor.AppendSegment(bytes, bytes + 8);
    cursor.AppendSegment(bytes + 8, bytes + 10);
    std::int32_t count = -99;
    EXPECT_EQ(cursor.ReadCount(count, row.itemSize), row.accepted);
    EXPECT_EQ(count, row.accepted ? row.count : -99);
    // A refused count is not consumed: all 4 + 6 = 10 bytes are still ahead, and the output keeps
    // its -99.
    EXPECT_EQ(cursor.BytesLeft(), row.accepted ? 6u : 10u);
  }
  CByteRecordPtr shortRecord;
  const std::uint8_t three[3] = {1, 0, 0};
  shortRecord.AppendSegment(three, three + 3);
  std::int32_t count = 0;
  EXPECT_FALSE(shortRecord.ReadCount(count, 1));
  EXPECT_EQ(shortRecord.BytesLeft(), 3u);
}

}  // namespace
