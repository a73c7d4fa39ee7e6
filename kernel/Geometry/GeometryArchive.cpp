#include "Geometry/GeometryArchive.h"

#include <bit>
#include <cstring>

#include "Runtime/Exceptions.h"

static_assert(std::endian::native == std::endian::little, "archive values are stored in host byte order");

CGeometryArchive& CGeometryArchive::WriteInt(std::int32_t value) {
  WriteBytes(&value, sizeof value);
  return *this;
}

CGeometryArchive& CGeometryArchive::WriteBool(bool value) { return WriteInt(value ? 1 : 0); }

CGeometryArchive& CGeometryArchive::WriteDouble(double value) {
  WriteBytes(&value, sizeof value);
  return *this;
}

CGeometryArchive& CGeometryArchive::WriteFloat(float value) {
  WriteBytes(&value, sizeof value);
  return *this;
}

std::int32_t CGeometryArchive::ReadInt() {
  std::int32_t value = 0;
  ReadBytes(&value, sizeof value);
  return value;
}

bool CGeometryArchive::ReadBool() { return ReadInt() != 0; }

double CGeometryArchive::ReadDouble() {
  double value = 0.0;
  ReadBytes(&value, sizeof value);
  return value;
}

float CGeometryArchive::ReadFloat() {
  float value = 0.0f;
  ReadBytes(&value, sizeof value);
  return value;
}

void ThrowBadGeometryRecord() { ThrowArchiveException(MessageId::ArchiveNewerVersion); }

void CheckRecordCount(const CGeometryArchive& archive, std::int64_t count, std::size_t elementSize) {
  if (count < 0) ThrowBadGeometryRecord();
  const std::int64_t left = archive.BytesLeft();
  if (left >= 0 && count > left / static_cast<std::int64_t>(elementSize)) ThrowBadGeometryRecord();
}
