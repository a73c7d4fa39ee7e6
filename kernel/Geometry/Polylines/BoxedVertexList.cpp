#include "Geometry/Polylines/BoxedVertexList.h"

#include <algorithm>

void WriteBoxRecord(CGeometryArchive& archive, const CBox3f& box) {
  const CBox3fRecord r = box.ToRecord();
  archive.WriteInt(r.version).WriteInt(r.count);
  for (float v : {r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax}) archive.WriteFloat(v);
}

CBox3f ReadBoxRecord(CGeometryArchive& archive) {
  CBox3fRecord r;
  r.version = archive.ReadInt();
  if (r.version != 1 && r.version != 2) ThrowBadGeometryRecord();
  r.count = archive.ReadInt();
  for (float* v : {&r.xmin, &r.xmax, &r.ymin, &r.ymax, &r.zmin, &r.zmax}) *v = archive.ReadFloat();
  return CBox3f::FromRecord(r);
}

CGridVal UpgradeVersionOneVertexWord(CGridVal w) {
  const int kind = GridVal::Kind(w);
  if ((kind & 1) == 0 || (kind & 4) != 0) return w;
  const int marker = GridVal::Marker(w);
  const CGridVal newMarker = marker == 4 ? 0x40000000u : marker == 0 ? 0u : 0x20000000u;
  return (w & GridVal::kIndexMask) | newMarker;
}

CGeometryArchive& operator<<(CGeometryArchive& archive, const CBoxedVertexList& list) {
  archive.WriteInt(2).WriteInt(static_cast<std::int32_t>(list.words.size()));
  for (CGridVal w : list.words) archive.WriteInt(static_cast<std::int32_t>(w));
  archive.WriteInt(list.tag);
  WriteBoxRecord(archive, list.box);
  return archive;
}

CGeometryArchive& operator>>(CGeometryArchive& archive, CBoxedVertexList& list) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != 2) ThrowBadGeometryRecord();
  const std::int32_t n = archive.ReadInt();
  CheckRecordCount(archive, n, sizeof(std::int32_t));
  CBoxedVertexList read;
  read.words.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 1u << 16));
  for (std::int32_t i = 0; i < n; ++i) read.words.push_back(static_cast<CGridVal>(archive.ReadInt()));
  read.tag = archive.ReadInt();
  read.box = ReadBoxRecord(archive);
  if (version == 1)
    for (CGridVal& w : read.words) w = UpgradeVersionOneVertexWord(w);
  list = std::move(read);
  return archive;
}

void CheckVertexListAgainstStore(const CBoxedVertexList& list, int pointCount) {
  for (CGridVal w : list.words)
    if (GridVal::Index(w) >= pointCount) ThrowBadGeometryRecord();
}
