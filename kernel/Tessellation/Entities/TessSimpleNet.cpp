#include "Tessellation/Entities/TessSimpleNet.h"

#include <algorithm>

#include "Database/Archive/EntityGeometryArchive.h"
#include "Tessellation/Entities/PolylineBox.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

constexpr std::int32_t kNetVersion = 2;
constexpr std::int64_t kPairBytes = 16;
// A vertex list record holds at least its version and its word count.
constexpr std::int64_t kLineBytesAtLeast = 8;

void GrowByLine(CBox3f& box, const CMsArrayView& store, const CBoxedVertexList& line) {
  if (line.words.size() < 2) return;
  CBox3f lineBox;
  const GridC polyline(CGridValSpan{line.words.data(), static_cast<std::int32_t>(line.words.size())});
  ExtendBoxByPolyline(lineBox, store, polyline.View());
  box.AddBox(lineBox);
}

std::vector<CBoxedVertexList> ReadLines(EntityArchive& archive, int pointCount) {
  const std::int32_t n = ReadRecordCount(archive, kLineBytesAtLeast);
  CEntityGeometryArchive geometry(archive);
  std::vector<CBoxedVertexList> lines;
  lines.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) {
    CBoxedVertexList line;
    geometry >> line;
    CheckVertexListAgainstStore(line, pointCount);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void CTessSimpleNet::Assign(const CMsArrayView& store, const CVector2d* uv, std::size_t uvCount,
                            const CBoxedVertexList* uLines, std::size_t uCount, const CBoxedVertexList* vLines,
                            std::size_t vCount, CEntityKey source, bool flag) {
  inexact = flag;
  sourceKey = source;
  points = MsArray(store);
  parameterPairs.assign(uv, uv + uvCount);
  constantULines.assign(uLines, uLines + uCount);
  constantVLines.assign(vLines, vLines + vCount);
  for (const CBoxedVertexList& line : constantULines) GrowByLine(box, points.View(), line);
  for (const CBoxedVertexList& line : constantVLines) GrowByLine(box, points.View(), line);
}

void WriteTessSimpleNet(EntityArchive& archive, const CTessSimpleNet& net) {
  WriteClassVersion(archive, kNetVersion);
  WriteTessLinearBase(archive, net);
  archive.WriteInt(static_cast<std::int32_t>(net.parameterPairs.size()));
  for (const CVector2d& uv : net.parameterPairs) archive.WriteDouble(uv.x).WriteDouble(uv.y);
  CEntityGeometryArchive geometry(archive);
  archive.WriteInt(static_cast<std::int32_t>(net.constantULines.size()));
  for (const CBoxedVertexList& line : net.constantULines) geometry << line;
  archive.WriteInt(static_cast<std::int32_t>(net.constantVLines.size()));
  for (const CBoxedVertexList& line : net.constantVLines) geometry << line;
}

void ReadTessSimpleNet(EntityArchive& archive, CTessSimpleNet& net) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != kNetVersion) ThrowBadTessRecord();
  ReadTessLinearBase(archive, net);
  if (version == 1) {
    CEntityGeometryArchive geometry(archive);
    MsArray store;
    geometry >> store;
    net.points = std::move(store);
  }
  const std::int32_t n = ReadRecordCount(archive, kPairBytes);
  std::vector<CVector2d> pairs;
  pairs.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) {
    CVector2d uv;
    archive.ReadDouble(uv.x).ReadDouble(uv.y);
    pairs.push_back(uv);
  }
  const int pointCount = net.points.Count();
  if (!pairs.empty() && static_cast<int>(pairs.size()) != pointCount) ThrowBadTessRecord();
  net.parameterPairs = std::move(pairs);
  net.constantULines = ReadLines(archive, pointCount);
  net.constantVLines = ReadLines(archive, pointCount);
}

void CTessSimpleNet::Write(EntityArchive& archive) const { WriteTessSimpleNet(archive, *this); }
void CTessSimpleNet::Read(EntityArchive& archive) { ReadTessSimpleNet(archive, *this); }
