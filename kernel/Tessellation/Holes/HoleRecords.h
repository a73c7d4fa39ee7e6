#pragma once
// The vector fields of the drilling and hole records: three floats or three doubles, x, y, z.

#include "Database/Archive/EntityArchive.h"
#include "Geometry/Coordinates.h"

inline void WriteVector3f(EntityArchive& archive, const CVector3f& v) {
  archive.WriteFloat(v.x).WriteFloat(v.y).WriteFloat(v.z);
}
inline CVector3f ReadVector3f(EntityArchive& archive) {
  CVector3f v;
  archive.ReadFloat(v.x).ReadFloat(v.y).ReadFloat(v.z);
  return v;
}
inline void WriteVector3d(EntityArchive& archive, const CVector3d& v) {
  archive.WriteDouble(v.x).WriteDouble(v.y).WriteDouble(v.z);
}
inline CVector3d ReadVector3d(EntityArchive& archive) {
  CVector3d v;
  archive.ReadDouble(v.x).ReadDouble(v.y).ReadDouble(v.z);
  return v;
}
