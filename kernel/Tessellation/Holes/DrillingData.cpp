#include "Tessellation/Holes/DrillingData.h"

#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Tessellation/Holes/HoleRecords.h"

void CDrillingData::Set(const CVector3f& position, const CVector3f& direction, const double& depth,
                        const double& diameter, const double& bottomDiameter) {
  position_ = position;
  direction_ = direction;
  depth_ = depth;
  diameter_ = diameter;
  bottomDiameter_ = bottomDiameter;
}

CVector3f CDrillingData::GetBottom() const {
  const float d = static_cast<float>(depth_);
  return {position_.x - d * direction_.x, position_.y - d * direction_.y, position_.z - d * direction_.z};
}

void CDrillingData::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  WriteVector3f(archive, position_);
  WriteVector3f(archive, direction_);
  archive.WriteDouble(depth_).WriteDouble(diameter_).WriteDouble(bottomDiameter_);
}

void CDrillingData::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CTessGeometryBase::Read(archive);
  position_ = ReadVector3f(archive);
  if (version == 1) {
    direction_ = {};
    depth_ = diameter_ = bottomDiameter_ = 0.0;
    return;
  }
  direction_ = ReadVector3f(archive);
  archive.ReadDouble(depth_).ReadDouble(diameter_).ReadDouble(bottomDiameter_);
}
