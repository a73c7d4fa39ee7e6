#include "Geometry/Polylines/PointStore.h"

#include <cmath>

#include <algorithm>

CVector3f CMsArrayView::Get(int i) const {
  if (!planar) {
    const float* p = values + 3 * static_cast<std::ptrdiff_t>(i);
    return {p[0], p[1], p[2]};
  }
  const float* p = values + 2 * static_cast<std::ptrdiff_t>(i);
  if (dirX == 0.0 && dirY == 0.0) return {p[0], p[1], static_cast<float>(offset)};
  const double a = p[0];
  return {static_cast<float>(dirX * a - dirY * offset), static_cast<float>(dirY * a + dirX * offset), p[1]};
}

CVector2f CMsArrayView::Get2d(int i) const {
  const CVector3f p = Get(i);
  return {p.x, p.y};
}

void MsArray::Write(CGeometryArchive& archive) const {
  archive.WriteInt(1).WriteBool(planar);
  for (int i = 0; i < 3; ++i) archive.WriteDouble(0.0);
  if (planar) archive.WriteDouble(dirX).WriteDouble(dirY).WriteDouble(offset);
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (float v : values) archive.WriteFloat(v);
}

void MsArray::Read(CGeometryArchive& archive) {
  if (archive.ReadInt() != 1) ThrowBadGeometryRecord();
  const bool newPlanar = archive.ReadBool();
  for (int i = 0; i < 3; ++i) archive.ReadDouble();
  double newDirX = dirX, newDirY = dirY, newOffset = offset;
  if (newPlanar) {
    newDirX = archive.ReadDouble();
    newDirY = archive.ReadDouble();
    newOffset = archive.ReadDouble();
  }
  const std::int32_t n = archive.ReadInt();
  CheckRecordCount(archive, n, sizeof(float));
  // Grown while read, so a count that the stream cannot back never sizes a huge block up front.
  std::vector<float> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 1u << 16));
  for (std::int32_t i = 0; i < n; ++i) {
    const float value = archive.ReadFloat();
    // A coordinate that is not a number poisons every distance and box made from it: the record is damaged.
    if (!std::isfinite(value)) ThrowBadGeometryRecord();
    read.push_back(value);
  }
  if (!std::isfinite(newDirX) || !std::isfinite(newDirY) || !std::isfinite(newOffset)) ThrowBadGeometryRecord();
  planar = newPlanar;
  dirX = newDirX;
  dirY = newDirY;
  offset = newOffset;
  values.assign(read.begin(), read.end());
}

CGeometryArchive& operator<<(CGeometryArchive& archive, const MsArray& store) {
  store.Write(archive);
  return archive;
}

CGeometryArchive& operator>>(CGeometryArchive& archive, MsArray& store) {
  store.Read(archive);
  return archive;
}
