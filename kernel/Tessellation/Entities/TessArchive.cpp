#include "Tessellation/Entities/TessArchive.h"

#include <cmath>

#include "Database/Archive/EntityGeometryArchive.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Runtime/Exceptions.h"

void ThrowBadTessRecord() { ThrowArchiveException(MessageId::ArchiveNewerVersion); }

void WriteClassVersion(EntityArchive& archive, std::int32_t version) { WriteEntityKey(archive, CEntityKey(version)); }

std::int32_t ReadClassVersion(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  return version.Value();
}

std::int32_t ReadRecordCount(EntityArchive& archive) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowBadTessRecord();
  return count;
}

std::int32_t ReadRecordCount(EntityArchive& archive, std::int64_t bytesEach) {
  const std::int32_t count = ReadRecordCount(archive);
  const std::int64_t left = archive.BytesLeft();
  if (left >= 0 && static_cast<std::int64_t>(count) * bytesEach > left) ThrowBadTessRecord();
  return count;
}

void WriteBox(EntityArchive& archive, const CBox3f& box) {
  CEntityGeometryArchive geometry(archive);
  WriteBoxRecord(geometry, box);
}

CBox3f ReadBox(EntityArchive& archive) {
  CEntityGeometryArchive geometry(archive);
  return ReadBoxRecord(geometry);
}

bool BoxesHoldStrip(const CTessStrip& strip, const CBox3f& outer, const std::vector<CVector3f>& points) {
  bool held = true;
  ForEachStripVisit(strip, [&](int i) {
    const CVector3f& p = points[static_cast<std::size_t>(i)];
    held = held && BoxHoldsPoint(strip.box, p) && BoxHoldsPoint(outer, p);
  });
  return held;
}

void WriteVector3f(EntityArchive& archive, const CVector3f& v) { archive.WriteFloat(v.x).WriteFloat(v.y).WriteFloat(v.z); }

CVector3f ReadVector3f(EntityArchive& archive) {
  CVector3f v;
  archive.ReadFloat(v.x).ReadFloat(v.y).ReadFloat(v.z);
  // Vertices and normals that are not numbers would pass every later test unseen: the record is damaged.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) ThrowBadTessRecord();
  return v;
}
