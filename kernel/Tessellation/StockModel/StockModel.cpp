/*
 * Stores, loads and prepares a height-field stock model: a grid of nodes, optional samples on the
 * grid edges, and blocks of cells with bounding boxes. Write and Read go through the same fields
 * in the same order, so a change to one needs the matching change in the other and a new class
 * version. Both lean on chunked record helpers that turn 16-byte records into structs and back,
 * and Read checks counts and indices against each other as it goes. ChooseDiagonals and
 * ComputeBlockBoxes then work on the grid in memory, the first through CStockGridCell views, and
 * write their results back into the model.
 */
#include "Tessellation/StockModel/StockModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Database/EntityFactory.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

// Read still accepts this version but Write does not produce it; the two layouts part after the
// node count.
constexpr std::int32_t kOldClassVersion = 2;
// Records are moved through the archive this many at a time.
constexpr std::size_t kRecordChunk = 1u << 14;

[[noreturn]] void ThrowShortRecord() { ThrowArchiveException(MessageId::ArchiveTooShort); }

// A count read from the record: negative is a bad record, one whose elements cannot fit in what is left a short
// one. Archives that cannot tell what is left are grown into as the elements arrive.
std::size_t ReadCount(EntityArchive& archive, std::size_t elementBytes) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowBadTessRecord();
  // A negative value means the archive cannot tell. Otherwise the product is taken in 64 bits, so
  // a large count cannot wrap past the test: 1000 records of 16 bytes need 16000 bytes left.
  const std::int64_t left = archive.BytesLeft();
  if (left >= 0 && static_cast<std::uint64_t>(count) * elementBytes > static_cast<std::uint64_t>(left)) ThrowShortRecord();
  return static_cast<std::size_t>(count);
}

// Reads `count` fixed-size records of `bytes` bytes each into the vector, decoding each with `decode`.
template <class T, class Decode>
void ReadRecords(EntityArchive& archive, std::vector<T>& out, std::size_t count, std::size_t bytes, Decode decode) {
  out.clear();
  // The count is still only a claim here, so the reservation is capped and the vector grows past
  // the cap only as records are read.
  out.reserve(std::min(count, kReadReserveLimit));
  std::vector<std::uint8_t> buffer;
  while (out.size() < count) {
    // With chunks of 16384, a count of 40000 is read as 16384, 16384 and 7232 records; a count of
    // 0 skips the loop and leaves the vector empty.
    const std::size_t n = std::min(count - out.size(), kRecordChunk);
    buffer.resize(n * bytes);
    archive.ReadBytes(buffer.data(), buffer.size());
    for (std::size_t k = 0; k < n; ++k) out.push_back(decode(buffer.data() + k * bytes));
  }
}

// Writes the count and then the records, the form that ReadCount followed by ReadRecords takes
// back. encode must fill all `bytes` bytes of its record, because the buffer is reused and would
// otherwise carry bytes of the chunk before.
template <class T, class Encode>
void WriteRecords(EntityArchive& archive, const std::vector<T>& in, std::size_t bytes, Encode encode) {
  archive.WriteInt(static_cast<std::int32_t>(in.size()));
  std::vector<std::uint8_t> buffer;
  for (std::size_t first = 0; first < in.size(); first += kRecordChunk) {
    const std::size_t n = std::min(in.size() - first, kRecordChunk);
    buffer.resize(n * bytes);
    for (std::size_t k = 0; k < n; ++k) encode(in[first + k], buffer.data() + k * bytes);
    archive.WriteBytes(buffer.data(), buffer.size());
  }
}

// Copies bytes instead of casting the pointer, since p may not be aligned for T. The value is
// taken in the byte order of the host.
template <class T>
T Load(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

// Node and sample records share their first 12 bytes: z, z2, three normal bytes and the flags.
template <class Record>
Record DecodeHead(const std::uint8_t* p) {
  Record r;
  r.z = Load<float>(p);
  r.z2 = Load<float>(p + 4);
  std::memcpy(r.normal, p + 8, 3);
  r.flags = p[11];
  return r;
}

// Leaves complexIndex to the caller, because bytes 12-15 hold an index in the current version and
// a flag in the old one.
CStockNode DecodeNodeHead(const std::uint8_t* p) { return DecodeHead<CStockNode>(p); }

// The tail after the shared head is a 16-bit position at bytes 12-13 and one byte for each wall
// field. EncodeSample must keep the same offsets.
CStockEdgeSample DecodeSample(const std::uint8_t* p) {
  CStockEdgeSample s = DecodeHead<CStockEdgeSample>(p);
  s.position = Load<std::uint16_t>(p + 12);
  s.wallAfter = p[14];
  s.wallBefore = p[15];
  return s;
}

void EncodeSample(const CStockEdgeSample& s, std::uint8_t* p) {
  std::memcpy(p, &s.z, 4);
  std::memcpy(p + 4, &s.z2, 4);
  std::memcpy(p + 8, s.normal, 3);
  p[11] = s.flags;
  std::memcpy(p + 12, &s.position, 2);
  p[14] = s.wallAfter;
  p[15] = s.wallBefore;
}

void ReadFloats(EntityArchive& archive, std::vector<float>& out) {
  const std::size_t count = ReadCount(archive, 4);
  ReadRecords(archive, out, count, 4, [](const std::uint8_t* p) { return Load<float>(p); });
}

void ReadInts(EntityArchive& archive, std::vector<std::int32_t>& out) {
  const std::size_t count = ReadCount(archive, 4);
  ReadRecords(archive, out, count, 4, [](const std::uint8_t* p) { return Load<std::int32_t>(p); });
}

// The struct's size serves as the record size, while the codec handles exactly bytes 0-15. A field
// added to CStockEdgeSample would therefore change the stored format.
void ReadSamples(EntityArchive& archive, std::vector<CStockEdgeSample>& out) {
  const std::size_t count = ReadCount(archive, sizeof(CStockEdgeSample));
  ReadRecords(archive, out, count, sizeof(CStockEdgeSample), DecodeSample);
}

void WriteSamples(EntityArchive& archive, const std::vector<CStockEdgeSample>& samples) {
  WriteRecords(archive, samples, sizeof(CStockEdgeSample), EncodeSample);
}

// Equal neighbours pass, so 0, 1, 1, 2 is accepted and 0, 2, 1 is a bad record. NaN and infinity
// are refused first, which keeps the comparison meaningful.
void CheckGridLines(const std::vector<float>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (!std::isfinite(lines[k]) || (k > 0 && !(lines[k] >= lines[k - 1]))) ThrowBadTessRecord();
}

// Block bounds run from the first node to the last, increasing.
void CheckBlockBounds(const std::vector<std::int32_t>& bounds, std::size_t nodeCount) {
  // No bounds at all is valid and means no blocks. Otherwise, with 11 nodes, 0, 4, 10 passes,
  // while 0, 4, 4, 10 fails because a block would have no width.
  if (bounds.empty()) return;
  if (bounds.front() != 0 || static_cast<std::size_t>(bounds.back()) + 1 != nodeCount) ThrowBadTessRecord();
  for (std::size_t k = 1; k < bounds.size(); ++k)
    if (bounds[k] <= bounds[k - 1]) ThrowBadTessRecord();
}

// Three column bounds and four row bounds give 2 * 3 = 6 blocks. The test for fewer than two
// bounds comes first because size() - 1 on an empty vector would wrap.
std::size_t BlockCount(const CStockModel& m) {
  return m.blockColumns.size() < 2 || m.blockRows.size() < 2 ? 0 : (m.blockColumns.size() - 1) * (m.blockRows.size() - 1);
}

}  // namespace

void CStockModel::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kClassVersion);
  WriteTessAreaBase(archive, *this);
  const auto writeFloat = [](float v, std::uint8_t* p) { std::memcpy(p, &v, 4); };
  const auto writeInt = [](std::int32_t v, std::uint8_t* p) { std::memcpy(p, &v, 4); };
  WriteRecords(archive, xs, 4, writeFloat);
  WriteRecords(archive, ys, 4, writeFloat);
  WriteRecords(archive, blockColumns, 4, writeInt);
  WriteRecords(archive, blockRows, 4, writeInt);
  archive.WriteInt(static_cast<std::int32_t>(blockBoxes.size()));
  for (const CBox3f& b : blockBoxes) WriteBox(archive, b);
  WriteRecords(archive, nodes, 16, [](const CStockNode& n, std::uint8_t* p) {
    std::memcpy(p, &n.z, 4);
    std::memcpy(p + 4, &n.z2, 4);
    std::memcpy(p + 8, n.normal, 3);
    p[11] = n.flags;
    std::memcpy(p + 12, &n.complexIndex, 4);
  });
  // Each cell is two counted sample lists, yEdge before xEdge, and Read depends on that order.
  archive.WriteInt(static_cast<std::int32_t>(complexCells.size()));
  for (const CStockComplexCell& cell : complexCells) {
    WriteSamples(archive, cell.yEdge);
    WriteSamples(archive, cell.xEdge);
  }
  // Stored apart from the number of cells, since the index count may be larger than the list.
  archive.WriteInt(complexIndexCount);
  archive.WriteBool(finished);
  archive.WriteDouble(toolRotation.a).WriteDouble(toolRotation.b).WriteDouble(toolRotation.c);
}

void CStockModel::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != kClassVersion && version != kOldClassVersion) ThrowBadTessRecord();
  ReadTessAreaBase(archive, *this);
  ReadFloats(archive, xs);
  ReadFloats(archive, ys);
  CheckGridLines(xs);
  CheckGridLines(ys);
  ReadInts(archive, blockColumns);
  ReadInts(archive, blockRows);
  // The bounds index the grid lines, so they can be checked only once xs and ys are loaded.
  CheckBlockBounds(blockColumns, xs.size());
  CheckBlockBounds(blockRows, ys.size());
  // A box record is 32 bytes.
  const std::size_t boxCount = ReadCount(archive, 32);
  if (boxCount != BlockCount(*this)) ThrowBadTessRecord();
  blockBoxes.clear();
  blockBoxes.reserve(boxCount);
  for (std::size_t k = 0; k < boxCount; ++k) blockBoxes.push_back(ReadBox(archive));

  const std::size_t nodeCount = ReadCount(archive, 16);
  // There is one node per crossing of grid lines; 5 columns and 4 rows need exactly 20. The
  // product is taken in 64 bits.
  if (static_cast<std::uint64_t>(nodeCount) != static_cast<std::uint64_t>(xs.size()) * ys.size()) ThrowBadTessRecord();
  complexCells.clear();
  if (version == kClassVersion) {
    ReadRecords(archive, nodes, nodeCount, 16, [](const std::uint8_t* p) {
      CStockNode n = DecodeNodeHead(p);
      n.complexIndex = Load<std::int32_t>(p + 12);
      return n;
    });
    // A cell takes at least 8 bytes, the two counts of its sample lists when both are empty.
    const std::size_t cellCount = ReadCount(archive, 8);
    complexCells.reserve(std::min(cellCount, kReadReserveLimit));
    for (std::size_t k = 0; k < cellCount; ++k) {
      CStockComplexCell& cell = complexCells.emplace_back();
      ReadSamples(archive, cell.yEdge);
      ReadSamples(archive, cell.xEdge);
    }
    complexIndexCount = archive.ReadInt();
    if (complexIndexCount < 0 || static_cast<std::size_t>(complexIndexCount) < complexCells.size()) ThrowBadTessRecord();
    // -1 marks a node without samples; other indices must lie below complexIndexCount.
    for (const CStockNode& n : nodes)
      if (n.complexIndex < -1 || n.complexIndex >= complexIndexCount) ThrowBadTessRecord();
    archive.ReadBool(finished);
    archive.ReadDouble(toolRotation.a).ReadDouble(toolRotation.b).ReadDouble(toolRotation.c);
  } else {
    // Older records flag the nodes that carry samples; their cells follow in node order.
    ReadRecords(archive, nodes, nodeCount, 16, [](const std::uint8_t* p) {
      CStockNode n = DecodeNodeHead(p);
      // 0 is only a placeholder for "has samples"; the loop below replaces it with the real index.
      n.complexIndex = Load<std::int32_t>(p + 12) != 0 ? 0 : -1;
      return n;
    });
    std::int32_t next = 0;
    for (CStockNode& n : nodes) {
      if (n.complexIndex < 0) continue;
      // Flags 0, 5, 0, 7 become -1, 0, -1, 0 after decoding and -1, 0, -1, 1 here. The sample
      // lists follow the whole node table, so this has to be a second pass in the same node order.
      n.complexIndex = next++;
      CStockComplexCell& cell = complexCells.emplace_back();
      ReadSamples(archive, cell.yEdge);
      ReadSamples(archive, cell.xEdge);
    }
    complexIndexCount = next;
    // Two integers of the old layout are read and dropped so that the fields after them are read
    // from the right place.
    archive.ReadInt();
    archive.ReadInt();
    archive.ReadBool(finished);
    double a = 0.0, b = 0.0;
    archive.ReadDouble(a).ReadDouble(b);
    // Two rotary angles, A about X and then B about Y.
    toolRotation = CRotationAngles(a, b, 0.0);
  }
  if (!std::isfinite(toolRotation.a) || !std::isfinite(toolRotation.b) || !std::isfinite(toolRotation.c))
    ThrowBadTessRecord();
}

// Measures how well each diagonal's midpoint fits the planes through the corners with their
// normals, as a sum of squared offsets. Negative favours q[0]-q[2], positive q[1]-q[3]. For a
// ridge z = -|x - y| on the unit square, with normals (0,0,1), (-1,1,1), (0,0,1), (1,-1,1), the
// first sum is 0 and the second 4, giving -4: the edge along the ridge wins. Four equal normals
// give 0 apart from rounding, whatever the heights.
float DiagonalDeviation(const CVector3f q[4], const CVector3f n[4]) {
  const auto dot = [](const CVector3f& a, const CVector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const auto mid = [](const CVector3f& a, const CVector3f& b) {
    return a == b ? a : CVector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  };
  const CVector3f m1 = mid(q[0], q[2]), m2 = mid(q[1], q[3]);
  float s1 = 0.0f, s2 = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const float d = dot(n[k], q[k]);
    const float e1 = dot(n[k], m1) - d, e2 = dot(n[k], m2) - d;
    s1 += e1 * e1;
    s2 += e2 * e2;
  }
  return s1 - s2;
}

// Makes a view of the cell or block between the given node columns and rows. It keeps pointers
// into the model's nodes, so it must not outlive them or a reallocation of the node array.
void CStockGridCell::Set(int i0_, int i1_, int j0_, int j1_, const CStockModel& model) {
  i0 = i0_, i1 = i1_, j0 = j0_, j1 = j1_;
  nodeBL = &model.Node(i0, j0);
  nodeTL = &model.Node(i0, j1);
  nodeBR = &model.Node(i1, j0);
  nodeTR = &model.Node(i1, j1);
  const auto x = [&](int i) { return model.xs[static_cast<std::size_t>(i)]; };
  const auto y = [&](int j) { return model.ys[static_cast<std::size_t>(j)]; };
  cornerBL = {x(i0), y(j0), nodeBL->z};
  cornerTL = {x(i0), y(j1), nodeTL->z};
  cornerBR = {x(i1), y(j0), nodeBR->z};
  cornerTR = {x(i1), y(j1), nodeTR->z};
  // A node holds the samples of the edges that end at it from the left (xEdge) and from below
  // (yEdge). The top and right sides thus come from TR, the bottom from BR and the left from TL;
  // BL contributes none.
  const CStockComplexCell* tr = model.ComplexCellOf(*nodeTR);
  const CStockComplexCell* br = model.ComplexCellOf(*nodeBR);
  const CStockComplexCell* tl = model.ComplexCellOf(*nodeTL);
  top = tr && !tr->xEdge.empty();
  right = tr && !tr->yEdge.empty();
  bottom = br && !br->xEdge.empty();
  left = tl && !tl->yEdge.empty();
  // A block wider than one cell has grid nodes inside its top and bottom sides, so these count as
  // divided even without samples; the same goes for left and right when it is taller.
  if (i1 != i0 + 1) top = bottom = true;
  if (j1 != j0 + 1) right = left = true;
}

float CStockGridCell::DiagonalPreference() const {
  const CVector3f q[4] = {cornerBL, cornerTL, cornerTR, cornerBR};
  const CVector3f n[4] = {nodeBL->Normal(), nodeTL->Normal(), nodeTR->Normal(), nodeBR->Normal()};
  return DiagonalDeviation(q, n);
}

// Picks a diagonal for every unsplit cell so that neighbours agree where the geometry is nearly
// indifferent. Clear cells decide for themselves, then their choice spreads to undecided
// neighbours. The result goes into the flag of each cell's upper-right node.
void CStockModel::ChooseDiagonals(CProgressScope& progress) {
  const int nx = NodeColumns(), ny = NodeRows();
  if (nx < 2 || ny < 2) return;
  const std::size_t rows = static_cast<std::size_t>(ny - 1);
  // Cell (i, j), named by its upper-right node, at (i - 1) * rows + (j - 1): the order of the later passes.
  const auto at = [rows](int i, int j) { return static_cast<std::size_t>(i - 1) * rows + static_cast<std::size_t>(j - 1); };
  const std::size_t cells = static_cast<std::size_t>(nx - 1) * rows;
  enum : std::uint8_t { kOpen = 0, kFirst = 1, kSecond = 2, kSplit = 3 };
  std::vector<std::uint8_t> mark(cells, kOpen);
  std::vector<float> value(cells, 0.0f);
  CIntervalF range(kEmptyRangeLoF, kEmptyRangeHiF);
  std::size_t total = 0;
  CStockGridCell view;
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      view.Set(i - 1, i, j - 1, j, *this);
      if (view.IsSplit()) {
        mark[at(i, j)] = kSplit;
        continue;
      }
      const float v = view.DiagonalPreference();
      value[at(i, j)] = v;
      range.Include(v);
      ++total;
    }
  // The smaller of the two extremes sets the scale: values from -4 to 10 give u = 4 and a band of
  // 0.012. If all values share a sign, u is negative and so is the band, and the test in round 0
  // then accepts every cell.
  const float u = range.hi < -range.lo ? range.hi : -range.lo;
  const float band = 0.003f * u;
  std::size_t remaining = total;
  std::vector<std::uint32_t> stack, order;
  std::size_t orderEnd = 0;
  // Each cell is decided once, as callers test for kOpen first. That keeps `remaining` exact, and
  // the push lets the cell pass its mark on.
  const auto decide = [&](std::size_t c, std::uint8_t m) {
    mark[c] = m;
    --remaining;
    stack.push_back(static_cast<std::uint32_t>(c));
  };
  // Round 0 seeds all clear cells at once. Cells still open after its flood have no path to a
  // decided one, for instance when split cells enclose them, so each later round seeds a single
  // cell and floods from it.
  for (int r = 0; remaining > 0; ++r) {
    progress.SetProgress(1.0f - static_cast<float>(remaining) / static_cast<float>(total));
    if (r == 0) {
      for (std::size_t c = 0; c < cells; ++c)
        if (mark[c] == kOpen && (value[c] < -band || value[c] > band)) decide(c, value[c] > 0.0f ? kFirst : kSecond);
    } else {
      if (r == 1) {
        for (std::size_t c = 0; c < cells; ++c)
          if (mark[c] == kOpen) order.push_back(static_cast<std::uint32_t>(c));
        // Ascending by -|v|, then by cell: the back holds the clearest cell.
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
          const float ka = -std::fabs(value[a]), kb = -std::fabs(value[b]);
          return ka < kb || (ka == kb && a < b);
        });
        orderEnd = order.size();
      }
      // orderEnd keeps its place between rounds, and entries that a flood has decided meanwhile
      // are skipped, so the list is walked only once overall.
      while (orderEnd > 0) {
        const std::uint32_t c = order[--orderEnd];
        if (mark[c] != kOpen) continue;
        decide(c, value[c] > 0.0f ? kFirst : kSecond);
        break;
      }
    }
    while (!stack.empty()) {
      const std::uint32_t c = stack.back();
      stack.pop_back();
      const std::uint8_t m = mark[c];
      // Inverts at(): with rows = 3, cell (2, 3) has index 1 * 3 + 2 = 5, and 5 / 3 + 1 = 2, 5 % 3
      // + 1 = 3.
      const int i = static_cast<int>(c / rows) + 1, j = static_cast<int>(c % rows) + 1;
      const auto visit = [&](int a, int b) {
        const std::size_t d = at(a, b);
        // Split cells are not open, so the spreading stops at them.
        if (mark[d] == kOpen) decide(d, m);
      };
      if (i > 1) visit(i - 1, j);
      if (i < nx - 1) visit(i + 1, j);
      if (j > 1) visit(i, j - 1);
      if (j < ny - 1) visit(i, j + 1);
    }
  }
  progress.SetProgress(1.0f);
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      CStockNode& n = Node(i, j);
      // kFirst stands for a positive preference, the TL-BR diagonal. The bit is cleared for all
      // other cells, split ones included, so a repeated run leaves no stale choice.
      n.flags = static_cast<std::uint8_t>(mark[at(i, j)] == kFirst ? n.flags | kStockDiagonalBit : n.flags & ~kStockDiagonalBit);
    }
}

void CStockModel::ComputeBlockBoxes() {
  box = CBox3f();
  // Without blocks the overall box stays empty and blockBoxes is left as it was.
  if (blockColumns.size() < 2 || blockRows.size() < 2) return;
  for (std::size_t a = 1; a < blockColumns.size(); ++a)
    for (std::size_t c = 1; c < blockRows.size(); ++c) {
      CBox3f b;
      const int i0 = blockColumns[a - 1], i1 = blockColumns[a], m0 = blockRows[c - 1], m1 = blockRows[c];
      // Both ends are included, so neighbouring blocks share their border nodes and their boxes
      // meet without a gap.
      for (int i = i0; i <= i1; ++i)
        for (int m = m0; m <= m1; ++m) {
          const CStockNode& n = Node(i, m);
          b.AddPoint({xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(m)], n.z});
          if (const CStockComplexCell* cell = ComplexCellOf(n)) {
            // The samples of a node's yEdge lie between rows m - 1 and m. On the block's first row
            // they belong to the block below and would enlarge this box; the first column is
            // treated likewise for xEdge.
            if (m != m0)
              for (const CStockEdgeSample& s : cell->yEdge) b.AddPoint(YEdgePoint(i, m, s));
            if (i != i0)
              for (const CStockEdgeSample& s : cell->xEdge) b.AddPoint(XEdgePoint(i, m, s));
          }
        }
      // The index takes the number of the block's upper bounds, counted from 1. Entries are
      // assigned, not appended, so blockBoxes must already have one per block.
      blockBoxes[BlockBoxIndex(static_cast<int>(a), static_cast<int>(c))] = b;
      box.AddBox(b);
    }
}

// Lets the entity factory create an empty model for this type number, which Read can then fill.
// The object comes from new, so its receiver has to take ownership.
void RegisterStockModelClass() {
  RegisterEntityClass(CStockModel::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CStockModel(); });
}
