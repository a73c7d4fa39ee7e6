#include "Tessellation/Holes/DatumPoint.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Tessellation/Holes/HoleRecords.h"

double DatumAxisLength() { return KernelSettings::Get().GetRulerLength(); }

void CDatumPoint::Set(const CVector3f& origin_, const CVector3f& x, const CVector3f& y, const CVector3f& z) {
  origin = origin_;
  xAxis = x;
  yAxis = y;
  zAxis = z;
}

CVector3f CDatumPoint::AxisEnd(const CVector3f& axis) const {
  const float length = static_cast<float>(DatumAxisLength());
  const float s = static_cast<float>(scale);
  const auto end = [&](float a, float o) {
    const float along = length * a;
    const float scaled = along * s;
    return scaled + o;
  };
  return {end(axis.x, origin.x), end(axis.y, origin.y), end(axis.z, origin.z)};
}

void CDatumPoint::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  for (const CVector3f* v : {&origin, &xAxis, &yAxis, &zAxis}) WriteVector3f(archive, *v);
  archive.WriteDouble(scale);
}

void CDatumPoint::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CTessGeometryBase::Read(archive);
  for (CVector3f* v : {&origin, &xAxis, &yAxis, &zAxis}) *v = ReadVector3f(archive);
  scale = archive.ReadDouble();
}
