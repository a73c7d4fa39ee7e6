#include "Tessellation/Holes/HoleData.h"

#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Tessellation/Holes/HoleRecords.h"

namespace {

CVector3d Normalised(const CVector3d& axis) {
  const double length = std::sqrt(axis.Dot(axis));
  return axis / (length == 0.0 ? 1.0 : length);
}

void RequireVersion(EntityArchive& archive, std::int32_t version) {
  if (archive.ReadInt() != version) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

// Each point and diameter is 32 bytes on file: a count the rest of the record cannot hold is corrupt.
void CheckSectionCount(const EntityArchive& archive, std::int32_t sections) {
  if (sections < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  const std::int64_t left = archive.BytesLeft();
  if (left >= 0 && static_cast<std::int64_t>(sections) * 2 * 32 > left)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

}  // namespace

void CHoleData::Set(const CVector3d& topCentre, const CVector3d& axis, double diameter, double depth, bool through) {
  topCentre_ = topCentre;
  axis_ = Normalised(axis);
  diameter_ = diameter;
  depth_ = depth;
  through_ = through;
}

void CHoleData::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  WriteVector3d(archive, topCentre_);
  WriteVector3d(archive, axis_);
  archive.WriteDouble(diameter_).WriteDouble(depth_);
  archive.WriteInt(through_ ? 1 : 0);
}

void CHoleData::Read(EntityArchive& archive) {
  RequireVersion(archive, kClassVersion);
  CTessGeometryBase::Read(archive);
  topCentre_ = ReadVector3d(archive);
  axis_ = ReadVector3d(archive);
  archive.ReadDouble(diameter_).ReadDouble(depth_);
  through_ = archive.ReadInt() != 0;
}

void CConicalHoleData::Set(const CVector3d& topCentre, const CVector3d& axis, double diameter,
                           double bottomDiameter, double depth, bool through) {
  CHoleData::Set(topCentre, Normalised(axis), diameter, depth, through);
  bottomDiameter_ = bottomDiameter;
}

void CConicalHoleData::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CHoleData::Write(archive);
  archive.WriteDouble(bottomDiameter_);
}

void CConicalHoleData::Read(EntityArchive& archive) {
  RequireVersion(archive, kClassVersion);
  CHoleData::Read(archive);
  archive.ReadDouble(bottomDiameter_);
}

void CCompositeHoleData::AddSection(const CVector3d& start, const CVector3d& end, double startDiameter,
                                    double endDiameter) {
  ++sectionCount_;
  points_.push_back(start);
  points_.push_back(end);
  diameters_.push_back(startDiameter);
  diameters_.push_back(endDiameter);
}

CVector3d CCompositeHoleData::GetFirstPoint() const { return sectionCount_ <= 0 ? CVector3d() : points_.front(); }

CVector3d CCompositeHoleData::GetLastPoint() const {
  return sectionCount_ <= 0 ? CVector3d() : points_[static_cast<std::size_t>(2 * sectionCount_ - 1)];
}

double CCompositeHoleData::GetTotalLength() const {
  double total = 0.0;
  for (std::int32_t i = 0; i < sectionCount_; ++i) {
    const CVector3d d = GetPoint(2 * i + 1) - GetPoint(2 * i);
    total += std::sqrt(d.Dot(d));
  }
  return total;
}

void CCompositeHoleData::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  archive.WriteInt(sectionCount_);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    WriteVector3d(archive, points_[i]);
    archive.WriteDouble(diameters_[i]);
  }
  archive.WriteInt(through_ ? 1 : 0);
}

void CCompositeHoleData::Read(EntityArchive& archive) {
  RequireVersion(archive, kClassVersion);
  CTessGeometryBase::Read(archive);
  const std::int32_t sections = archive.ReadInt();
  CheckSectionCount(archive, sections);
  sectionCount_ = sections;
  points_.clear();
  diameters_.clear();
  for (std::int64_t i = 0; i < 2 * static_cast<std::int64_t>(sections); ++i) {
    points_.push_back(ReadVector3d(archive));
    diameters_.push_back(archive.ReadDouble());
  }
  through_ = archive.ReadInt() != 0;
}
