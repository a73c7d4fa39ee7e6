// The stock model's archive record: the current version round-trips byte for byte, older records read from
// hand-made bytes, and damaged records are refused with the archive's errors before they size anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>

#include "Database/EntityFactory.h"
#include "StockModelFixtures.h"
#include "TessTestSupport.h"

using namespace tess_testing;
using namespace stock_testing;

namespace {

// Builds the model that the round-trip, truncation and damage tests share. Samples have to be
// added before Finish: CellOf numbers a new cell by complexCells.size(), while Finish hands out
// further numbers from complexIndexCount, so a CellOf call after it could give two nodes the same
// index.
std::unique_ptr<CStockModel> SampleModel() {
  GridShape shape;
  // BlockBounds turns this into columns {0, 2, 4} and rows {0, 2, 3}, so there are 2 x 2 = 4 draw
  // blocks. The damage cases below rely on these exact values.
  shape.nx = 5, shape.ny = 4, shape.blockSize = 2;
  shape.height = [](float x, float y) { return 0.25f * x - 0.5f * y; };
  shape.tool = [](int i, int j) { return (i + j) % 3 == 0 ? kStockUncutToolId : (i + 2 * j) % 5; };
  auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
  // The first CellOf call makes complex cell 0, which the round-trip test looks up by that number,
  // so this line stays ahead of the next.
  CellOf(m, 2, 1).xEdge = {Sample(0.25f, 3.0f, 2, true), Sample(0.75f, 1.0f, 4, false, true)};
  CellOf(m, 3, 2).yEdge = {Sample(0.5f, -2.0f, 7)};
  m.Node(1, 1).normal[0] = 140;
  m.Node(4, 3).flags |= 0x80;  // bit 7 carries nothing and is kept
  m.toolRotation = CRotationAngles(0.1, -0.2, 0.3);
  Finish(m);
  return mOwned;
}

std::vector<std::uint8_t> Bytes(const CStockModel& m) {
  MemoryEntityArchive out;
  m.Write(out);
  return out.bytes;
}

// The area base part as the writer emits it for a default entity.
std::vector<std::uint8_t> AreaBasePart() {
  MemoryEntityArchive out;
  WriteTessAreaBase(out, CStockModel());
  return out.bytes;
}

// Returns the message number of the archive error, or 0 when the record is accepted. Bytes left
// over after a successful read are not reported.
int ReadError(const std::vector<std::uint8_t>& bytes) {
  CStockModel m;
  MemoryEntityArchive in(bytes);
  try {
    m.Read(in);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}

// A version 2 record over nx x 1 nodes whose listed nodes carry one y-edge sample each.
ByteFixture OldRecord(int nx, const std::vector<int>& flagged) {
  ByteFixture f;
  f.Int(2).Bytes(AreaBasePart());
  f.Int(nx);
  for (int i = 0; i < nx; ++i) f.Float(static_cast<float>(i));
  f.Int(1).Float(0.0f);
  // Two column bounds, 0 and nx - 1, make one block column, but the single row bound below makes
  // no block row, which gives 1 x 0 boxes.
  f.Int(2).Int(0).Int(nx - 1);
  f.Int(1).Int(0);
  f.Int(0);  // no boxes: one block row of nodes has no cells
  f.Int(nx);
  for (int i = 0; i < nx; ++i) {
    // The last integer of a node here is only a mark, 0 or 1, and not an index. The reader has to
    // number the marked nodes itself.
    const bool on = std::find(flagged.begin(), flagged.end(), i) != flagged.end();
    // In little-endian order the packed integer is the bytes 80 80 FF 01: three for the normal,
    // then the flags, which the test reads back as 0x01.
    f.Float(static_cast<float>(i) + 0.5f).Float(-1.0f).Int(static_cast<std::int32_t>(0x01FF8080u)).Int(on ? 1 : 0);
  }
  // Cells follow in ascending node order, so the flagged list must be sorted or the samples would
  // land on the wrong nodes. The low 16 bits of the last integer are the position and the next
  // byte is wallAfter: node 3 gives position 3000. Positions fit 16 bits up to node 65.
  for (int i : flagged) {
    f.Int(1).Float(static_cast<float>(10 * i)).Float(0.0f).Int(0x02808080).Int(0x00010000 | (i * 1000));
    // The second count is the x-edge list, left empty; the y-edge list comes first.
    f.Int(0);
  }
  // The two doubles come back as the first two rotation angles, and the third, which this record
  // does not hold, reads as 0.
  f.Int(17).Int(18).Int(5).Double(0.5).Double(0.25);
  return f;
}

}  // namespace

TEST(StockModelRecords, CurrentRecordRoundTripsByteForByte) {
  const auto writtenOwned = SampleModel();
  const CStockModel& written = *writtenOwned;
  const std::vector<std::uint8_t> bytes = Bytes(written);
  CStockModel read;
  MemoryEntityArchive in(bytes);
  read.Read(in);
  EXPECT_TRUE(in.AtEnd());
  // Writing the copy again compares everything the writer emits. The field checks below also catch
  // a mistake that reading and writing would share.
  EXPECT_EQ(Bytes(read), bytes);
  EXPECT_EQ(read.xs, written.xs);
  EXPECT_EQ(read.blockRows, written.blockRows);
  ASSERT_EQ(read.blockBoxes.size(), 4u);
  EXPECT_EQ(read.blockBoxes, written.blockBoxes);
  EXPECT_EQ(read.box, written.box);
  EXPECT_EQ(read.complexIndexCount, written.complexIndexCount);
  // Finish numbers split cells that have no samples too, so an index may lie beyond the two stored
  // cells. Code that looks up a cell must compare the index with complexCells.size() first.
  EXPECT_GT(read.complexIndexCount, static_cast<std::int32_t>(read.complexCells.size()));
  EXPECT_EQ(read.Node(4, 3).flags & 0x80, 0x80);
  EXPECT_EQ(read.Node(1, 1).normal[0], 140);
  EXPECT_TRUE(read.finished);
  EXPECT_EQ(read.toolRotation, CRotationAngles(0.1, -0.2, 0.3));
  ASSERT_EQ(read.complexCells[0].xEdge.size(), 2u);
  // 0.75 * 65536 = 49152.
  EXPECT_EQ(read.complexCells[0].xEdge[1].position, 49152);
  EXPECT_EQ(read.complexCells[0].xEdge[1].wallBefore, 1);
  // An empty model round-trips too.
  const CStockModel empty;
  CStockModel emptyRead;
  MemoryEntityArchive emptyIn(Bytes(empty));
  emptyRead.Read(emptyIn);
  EXPECT_EQ(Bytes(emptyRead), Bytes(empty));
}

TEST(StockModelRecords, TheFactoryMakesStockModels) {
  RegisterStockModelClass();
  std::unique_ptr<CEntityBase> made(CreateEntityObject(CStockModel::kTypeNumber));
  ASSERT_NE(dynamic_cast<CStockModel*>(made.get()), nullptr);
}

TEST(StockModelRecords, OldRecordsNumberTheirComplexCellsInNodeOrder) {
  struct Case {
    std::vector<int> flagged;
  };
  // No marks, marks with gaps, and a mark on the first node only. With {1, 3, 4} the nodes get
  // indices -1, 0, -1, 1, 2.
  for (const Case& c : {Case{{}}, Case{{1, 3, 4}}, Case{{0}}}) {
    CStockModel m;
    MemoryEntityArchive in = OldRecord(5, c.flagged).Archive();
    m.Read(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(m.complexIndexCount, static_cast<std::int32_t>(c.flagged.size()));
    ASSERT_EQ(m.complexCells.size(), c.flagged.size());
    std::int32_t next = 0;
    for (int i = 0; i < 5; ++i) {
      const bool on = std::find(c.flagged.begin(), c.flagged.end(), i) != c.flagged.end();
      EXPECT_EQ(m.Node(i, 0).complexIndex, on ? next : -1) << i;
      if (on) {
        const CStockComplexCell& cell = m.complexCells[static_cast<std::size_t>(next)];
        ASSERT_EQ(cell.yEdge.size(), 1u);
        EXPECT_EQ(cell.yEdge[0].z, static_cast<float>(10 * i));
        EXPECT_EQ(cell.yEdge[0].position, i * 1000);
        EXPECT_EQ(cell.yEdge[0].wallAfter, 1);
        EXPECT_TRUE(cell.xEdge.empty());
        ++next;
      }
      EXPECT_EQ(m.Node(i, 0).z, static_cast<float>(i) + 0.5f);
      EXPECT_EQ(m.Node(i, 0).flags, 0x01);
    }
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.toolRotation, CRotationAngles(0.5, 0.25, 0.0));
  }
}

TEST(StockModelRecords, UnknownVersionsAreRefusedBeforeTheBasePart) {
  for (std::int32_t version : {0, 1, 3, 5, -4}) {
    ByteFixture f;
    f.Int(version).Bytes(AreaBasePart());
    MemoryEntityArchive in = f.Archive();
    CStockModel m;
    try {
      m.Read(in);
      ADD_FAILURE() << version;
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
      // Four bytes consumed means that only the version was read, so nothing of the base part was
      // interpreted under an unknown layout.
      EXPECT_EQ(in.position, 4u) << version;
    }
  }
}

TEST(StockModelRecords, EveryTruncationIsTooShort) {
  const std::vector<std::uint8_t> bytes = Bytes(*SampleModel());
  // Starts at 4 so that the version is whole, and ends one byte short of the full record. A prefix
  // that was accepted would give 0 and fail the check.
  for (std::size_t n = 4; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    const int error = ReadError(cut);
    // A count cut in its middle may still read as a smaller count whose check then fails.
    EXPECT_TRUE(error == ToInt(MessageId::ArchiveTooShort) || error == ToInt(MessageId::ArchiveNewerVersion))
        << n << " " << error;
  }
}

namespace {

// Offsets of the counted items in the sample record, found by walking it.
struct Layout {
  std::size_t xsCount, ysCount, columnsCount, rowsCount, boxesCount, nodesCount, firstNodeIndex, cellsCount,
      firstSampleCount, indexCount;
};

// Repeats the record's item sizes by hand: 4 bytes per count, line or bound, 32 per box, 16 per
// node and 16 per sample. A change to the written format has to be made here as well.
Layout LayoutOf(const CStockModel& m) {
  Layout l{};
  std::size_t at = 4 + AreaBasePart().size();
  l.xsCount = at;
  at += 4 + 4 * m.xs.size();
  l.ysCount = at;
  at += 4 + 4 * m.ys.size();
  l.columnsCount = at;
  at += 4 + 4 * m.blockColumns.size();
  l.rowsCount = at;
  at += 4 + 4 * m.blockRows.size();
  l.boxesCount = at;
  at += 4 + 32 * m.blockBoxes.size();
  l.nodesCount = at;
  // The index is the last 4 of a node's 16 bytes, so it sits 12 bytes into the first node, after
  // the node count.
  l.firstNodeIndex = at + 4 + 12;
  at += 4 + 16 * m.nodes.size();
  l.cellsCount = at;
  l.firstSampleCount = at + 4;
  at += 4;
  // Each cell has two sample counts, 8 bytes, plus its samples. The sample model's two cells with
  // three samples take 2 * 8 + 3 * 16 = 64 bytes.
  for (const CStockComplexCell& c : m.complexCells) at += 8 + 16 * (c.xEdge.size() + c.yEdge.size());
  l.indexCount = at;
  return l;
}

// Copies bytes because an offset need not be aligned for an integer. The caller keeps at + 4
// within the vector.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }

}  // namespace

TEST(StockModelRecords, DamagedCountsAndInvariantsAreRefused) {
  const auto modelOwned = SampleModel();
  const CStockModel& model = *modelOwned;
  const std::vector<std::uint8_t> good = Bytes(model);
  const Layout l = LayoutOf(model);
  // Stops the test if the offsets no longer match the record, since the damage would then hit
  // other fields. After the index count come 28 more bytes.
  ASSERT_EQ(l.indexCount + 4 + 4 + 24, good.size());
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    int error;
  };
  const int shortRecord = ToInt(MessageId::ArchiveTooShort), bad = ToInt(MessageId::ArchiveNewerVersion);
  // Huge counts must fail against the bytes left before any comparison with other counts:
  // 0x10000000 nodes also differ from 5 * 4 = 20, yet the short-record error is expected. At 16
  // bytes each they make 2^32, which would wrap to 0 in 32-bit arithmetic. Small changes such as
  // 19 nodes still fit the data, so only the consistency checks can refuse them.
  const std::vector<Case> cases = {
      {"huge x count", [&](auto& b) { Put(b, l.xsCount, 0x7fffffff); }, shortRecord},
      {"negative y count", [&](auto& b) { Put(b, l.ysCount, -1); }, bad},
      {"huge node count", [&](auto& b) { Put(b, l.nodesCount, 0x10000000); }, shortRecord},
      {"node count not nx * ny", [&](auto& b) { Put(b, l.nodesCount, 19); }, bad},
      {"huge complex cell count", [&](auto& b) { Put(b, l.cellsCount, 0x40000000); }, shortRecord},
      {"huge sample count", [&](auto& b) { Put(b, l.firstSampleCount, 0x01000000); }, shortRecord},
      {"a box short", [&](auto& b) { Put(b, l.boxesCount, 3); }, bad},
      {"x lines decreasing", [&](auto& b) { PutFloat(b, l.xsCount + 8, -5.0f); }, bad},
      {"x line not a number", [&](auto& b) { PutFloat(b, l.xsCount + 4, std::nanf("")); }, bad},
      {"block columns not from 0", [&](auto& b) { Put(b, l.columnsCount + 4, 1); }, bad},
      {"block rows past the last row", [&](auto& b) { Put(b, l.rowsCount + 12, 4); }, bad},
      {"block columns not increasing", [&](auto& b) { Put(b, l.columnsCount + 8, 0); }, bad},
      {"complex index beyond the count", [&](auto& b) { Put(b, l.firstNodeIndex, 1000); }, bad},
      {"complex index below -1", [&](auto& b) { Put(b, l.firstNodeIndex, -2); }, bad},
      {"index count below the cells", [&](auto& b) { Put(b, l.indexCount, 1); }, bad},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_EQ(ReadError(bytes), c.error) << c.what;
  }
  // The undamaged bytes are accepted, which shows that the errors above come from the damage
  // alone.
  EXPECT_EQ(ReadError(good), 0);
}
