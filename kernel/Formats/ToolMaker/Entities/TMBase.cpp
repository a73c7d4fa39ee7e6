#include "Formats/ToolMaker/Entities/TMBase.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {
constexpr std::int32_t kVersion = 1;
constexpr std::int32_t kCircleType = 1008;
}  // namespace

void TMBase::ReadTrailer(TMRecordPtr& record) {
  if (record.IsVersion8996() && GetTypeNumber() == kCircleType) {
    vRange.min = record.ReadReal();
    vRange.max = record.ReadReal();
    record.SkipWords(13);
    return;
  }
  const std::int64_t words = record.RemainingWords();
  if (words == 20) record.SkipWords(5);
  if (words >= 15) record.SkipWords(1);
  if (words >= 14) record.SkipWords(6);
  if (words >= 8) {
    record.SkipWords(2);
    uRange.min = record.ReadReal();
    uRange.max = record.ReadReal();
    vRange.min = record.ReadReal();
    vRange.max = record.ReadReal();
    record.SkipWords(2);
  }
}

void TMBase::WriteHead(EntityArchive& archive) const {
  WriteEntityKey(archive, CEntityKey(kVersion));
  TMBase::Write(archive);
}

void TMBase::ReadHead(EntityArchive& archive) {
  TMArchive::RequireVersion(archive);
  TMBase::Read(archive);
}

void TMBase::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, CEntityKey(kVersion));
  CGeometryBase::Write(archive);
  archive.WriteInt(visible ? 1 : 0);
  archive.WriteDouble(uRange.min);
  archive.WriteDouble(uRange.max);
  archive.WriteDouble(vRange.min);
  archive.WriteDouble(vRange.max);
}

void TMBase::Read(EntityArchive& archive) {
  TMArchive::RequireVersion(archive);
  CGeometryBase::Read(archive);
  visible = archive.ReadInt() != 0;
  archive.ReadDouble(uRange.min);
  archive.ReadDouble(uRange.max);
  archive.ReadDouble(vRange.min);
  archive.ReadDouble(vRange.max);
}

CVector3d ReadRecordPoint(TMRecordPtr& record) {
  CVector3d p;
  p.x = record.ReadReal();
  p.y = record.ReadReal();
  p.z = record.ReadReal();
  return p;
}

namespace TMArchive {

void RequireVersion(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

void WritePoint(EntityArchive& archive, const CVector3d& p) {
  archive.WriteDouble(p.x);
  archive.WriteDouble(p.y);
  archive.WriteDouble(p.z);
}

CVector3d ReadPoint(EntityArchive& archive) {
  CVector3d p;
  archive.ReadDouble(p.x);
  archive.ReadDouble(p.y);
  archive.ReadDouble(p.z);
  return p;
}

void WritePoints(EntityArchive& archive, const std::vector<CVector3d>& points) {
  archive.WriteInt(static_cast<std::int32_t>(points.size()));
  for (const CVector3d& p : points) WritePoint(archive, p);
}

void ReadPoints(EntityArchive& archive, std::vector<CVector3d>& points) {
  points.resize(ReadCount(archive, 24));
  for (CVector3d& p : points) p = ReadPoint(archive);
}

}  // namespace TMArchive
