/*
 * Compares ArchiveStoredRecord byte for byte with zlib at level 0, and checks that
 * ArchiveStoredReader opens and reads back streams zlib itself made. For the writer, Pieces builds
 * the input, Stored and ZlibStored encode it separately, and the tests compare the two results
 * over chosen and random sizes. For the reader, ZlibFramed makes complete streams that are read
 * back in random steps, or damaged first so that Open has to refuse them.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Database/Archive/ArchiveStoredRecord.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib's level 0 fed as the archive fed it: each write on its own, 1 KiB of room per call, then the finish.
Bytes ZlibStored(const std::vector<Bytes>& pieces) {
  z_stream stream{};
  // Negative window bits ask zlib for raw deflate, so the expected bytes hold neither a zlib
  // header nor a checksum.
  EXPECT_EQ(deflateInit2(&stream, 0, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out;
  auto run = [&](int flush) {
    for (;;) {
      std::uint8_t room[1024];
      stream.next_out = room;
      stream.avail_out = sizeof room;
      const int status = deflate(&stream, flush);
      out.insert(out.end(), room, room + (sizeof room - stream.avail_out));
      // Without a flush, leftover room means zlib has taken the whole piece, while a full buffer
      // may hide more output and needs another round. The finish ends only at Z_STREAM_END. For an
      // empty piece zlib can make no progress and says so in the status, which is ignored here, so
      // the loop just ends.
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_out != 0) break;
    }
  };
  for (const Bytes& piece : pieces) {
    stream.next_in = const_cast<Bytef*>(piece.data());
    stream.avail_in = static_cast<uInt>(piece.size());
    run(Z_NO_FLUSH);
  }
  stream.next_in = nullptr;
  stream.avail_in = 0;
  run(Z_FINISH);
  deflateEnd(&stream);
  return out;
}

Bytes Stored(ArchiveStoredRecord& writer, const std::vector<Bytes>& pieces) {
  Bytes out;
  auto emit = [&](const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + count);
  };
  for (const Bytes& piece : pieces) writer.Write(piece.data(), piece.size(), emit);
  writer.Finish(emit);
  return out;
}

// Pieces of the given sizes filled with counting bytes, so a block cut in the wrong place shows.
std::vector<Bytes> Pieces(const std::vector<std::size_t>& sizes) {
  std::vector<Bytes> pieces;
  // The counter runs on from piece to piece and wraps after 255: sizes {4, 4} give 0 to 3, then 4
  // to 7.
  std::uint8_t next = 0;
  for (std::size_t size : sizes) {
    Bytes piece(size);
    for (auto& byte : piece) byte = next++;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

struct PieceCase {
  const char* name;
  std::vector<std::size_t> sizes;
};

void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class StoredRecordCases : public ::testing::TestWithParam<PieceCase> {};

TEST_P(StoredRecordCases, MakeZlibsBytes) {
  const auto pieces = Pieces(GetParam().sizes);
  ArchiveStoredRecord writer;
  EXPECT_EQ(Stored(writer, pieces), ZlibStored(pieces));
}

std::vector<std::size_t> Repeated(std::size_t size, std::size_t times) { return std::vector<std::size_t>(times, size); }

// Sizes sit on both sides of 32768 and 65536, and the repeated words cross such limits in small
// steps: 8193 writes of 4 bytes make 32772, one word past 32768, and 40000 make 160000, more than
// twice 65536.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredRecordCases,
    ::testing::Values(PieceCase{"nothing", {}}, PieceCase{"one word", {4}}, PieceCase{"point cloud", {4, 4, 4, 12000, 4}},
                      PieceCase{"just below a worthy block", {32767}}, PieceCase{"a worthy block", {32768}},
                      PieceCase{"words across a worthy block", Repeated(4, 8193)},
                      PieceCase{"largest block", {65531}}, PieceCase{"full window", {65536}}, PieceCase{"window and one", {65537}},
                      PieceCase{"one large write", {200000}}, PieceCase{"words past two windows", Repeated(4, 40000)},
                      PieceCase{"writes that slide the window", {30000, 30000, 30000, 30000, 5, 70000, 1}},
                      PieceCase{"a word then a large write", {4, 131072, 4}}));

TEST(StoredRecord, RandomWritesAndSuccessiveRecordsMakeZlibsBytes) {
  std::mt19937 random(3);
  // One writer serves all the records, so anything Finish left behind from one record would show
  // in the next.
  ArchiveStoredRecord writer;
  for (int record = 0; record < 60; ++record) {
    std::vector<std::size_t> sizes;
    // Counts run from 0 to 39, so empty records can occur between full ones. The fixed seed makes
    // a failing record repeatable.
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const unsigned kind = random() % 4;
      sizes.push_back(kind == 0 ? random() % 9 : kind == 1 ? random() % 1500 : kind == 2 ? 4 : random() % 70000);
    }
    const auto pieces = Pieces(sizes);
    ASSERT_EQ(Stored(writer, pieces), ZlibStored(pieces)) << "record " << record;
  }
}

// A zlib stream of the pieces at `level`, with its header and sum.
Bytes ZlibFramed(const Bytes& data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
  out.resize(size);
  return out;
}

Bytes Joined(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

TEST(StoredReader, ReadsWhatZlibStoredInPiecesOfAnySize) {
  const Bytes data = Joined(Pieces({4, 4, 200000, 4}));
  const Bytes record = ZlibFramed(data, 0);
  ArchiveStoredReader reader;
  ASSERT_TRUE(reader.Open(record.data(), record.size()));
  Bytes back;
  std::mt19937 random(9);
  while (back.size() < data.size()) {
    // The cap lets the loop stop exactly at the end of the data. A size of 0 may be drawn, and
    // such a read must succeed too.
    Bytes piece(std::min<std::size_t>(random() % 70000, data.size() - back.size()));
    ASSERT_TRUE(reader.Read(piece.data(), piece.size()));
    back.insert(back.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(back, data);
  std::uint8_t beyond = 0;
  EXPECT_FALSE(reader.Read(&beyond, 1));
}

// Whatever is not plainly stored blocks goes to zlib, which reads it or says what is wrong with it.
TEST(StoredReader, LeavesEverythingElseToZlib) {
  const Bytes data = Joined(Pieces({40000}));
  // The edits below rely on this layout: bytes 0 and 1 are the zlib header, byte 2 starts the
  // first block, 3 and 4 hold its length with the low byte first, and 5 and 6 the complement of
  // that length. A 4-byte sum ends the stream.
  const Bytes stored = ZlibFramed(data, 0);
  auto damaged = [&](std::size_t at, std::uint8_t value) {
    Bytes copy = stored;
    copy[at] = value;
    return copy;
  };
  const Bytes cases[] = {
      ZlibFramed(data, 6),                              // compressed blocks
      Bytes(stored.begin(), stored.end() - 10),         // the final block cut short
      Bytes(stored.begin(), stored.begin() + 2),        // a header alone
      damaged(0, 0x68),                                 // a smaller window
      damaged(1, static_cast<std::uint8_t>(stored[1] | 0x20)),  // a preset dictionary
      damaged(4, static_cast<std::uint8_t>(stored[4] ^ 1)),     // a length that its complement denies
      damaged(2, 0x02),                                 // a block type other than stored
  };
  ArchiveStoredReader reader;
  for (const Bytes& record : cases) EXPECT_FALSE(reader.Open(record.data(), record.size()));
  // Blocks that never say they are the last.
  Bytes unfinished = stored;
  unfinished[2] = 0x00;
  // Steps over 5 header bytes plus the length each time, clearing the mark of the final block.
  // After the last block only the 4 bytes of the sum remain, too few for the at + 5 test, so the
  // sum is not taken for a header.
  for (std::size_t at = 2; at + 5 <= unfinished.size();) {
    const std::size_t length = unfinished[at + 1] | std::size_t(unfinished[at + 2]) << 8;
    unfinished[at] = 0x00;
    at += 5 + length;
  }
  EXPECT_FALSE(reader.Open(unfinished.data(), unfinished.size()));
  // The same reader must still open the intact record after all those refusals.
  EXPECT_TRUE(reader.Open(stored.data(), stored.size()));
}

}  // namespace
