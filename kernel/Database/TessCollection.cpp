#include "Database/TessCollection.h"

#include "Database/CollectionMemberServices.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/MeasureVectorRange.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {
constexpr std::int32_t kTessCollectionVersion = 1;
constexpr std::int32_t kPlainCollectionVersion = 1;
constexpr std::int32_t kOldTessBaseVersion = 1;
constexpr std::int32_t kStockModelType = 5105;

namespace SurfaceVersion {
constexpr std::int32_t OldTessBase = 1;
constexpr std::int32_t WithoutAngles = 2;
constexpr std::int32_t Current = 3;
}  // namespace SurfaceVersion

CVector3f ToFloat(const CVector3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
}  // namespace

EntityArchive& WriteBox3f(EntityArchive& archive, const CBox3f& box) {
  const CBox3fRecord record = box.ToRecord();
  archive.WriteInt(record.version).WriteInt(record.count);
  archive.WriteFloat(record.xmin).WriteFloat(record.xmax);
  archive.WriteFloat(record.ymin).WriteFloat(record.ymax);
  archive.WriteFloat(record.zmin).WriteFloat(record.zmax);
  return archive;
}

EntityArchive& ReadBox3f(EntityArchive& archive, CBox3f& box) {
  CBox3fRecord record;
  archive.ReadInt(record.version).ReadInt(record.count);
  archive.ReadFloat(record.xmin).ReadFloat(record.xmax);
  archive.ReadFloat(record.ymin).ReadFloat(record.ymax);
  archive.ReadFloat(record.zmin).ReadFloat(record.zmax);
  box = CBox3f::FromRecord(record);
  return archive;
}

void CTessCollection::Write(EntityArchive& archive) const { WriteTessCollection(archive, *this); }
void CTessCollection::Read(EntityArchive& archive) { ReadTessCollection(archive, *this); }

EntityArchive& WriteTessCollection(EntityArchive& archive, const CTessCollection& collection) {
  WriteEntityKey(archive, kTessCollectionVersion);
  WriteEntityCollection(archive, collection);
  return WriteBox3f(archive, collection.Box());
}

EntityArchive& ReadTessCollection(EntityArchive& archive, CTessCollection& collection) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kTessCollectionVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadEntityCollection(archive, collection);
  CBox3f box;
  ReadBox3f(archive, box);
  collection.SetStoredBox(box);
  return archive;
}

void CTessCollection::SetStoredBox(const CBox3f& box) {
  ClearBoxCache();
  box_ = box;
}

void CTessCollection::ClearBoxCache() const {
  std::lock_guard lock(boxCacheLock_);
  boxCache_.clear();
}

std::size_t CTessCollection::CachedFrameCount() const {
  std::lock_guard lock(boxCacheLock_);
  return boxCache_.size();
}

void CTessCollection::AddMemberBox(CEntityKey key) {
  ClearBoxCache();
  CTypedDtbObjectPtrR<CEntityBase> member(GetDatabase(), key, true);
  if (!member) return;
  CBox3f memberBox;
  if (CollectionMemberServices()->GetTessellatedBox(*member, memberBox)) box_.AddBox(memberBox);
}

void CTessCollection::RebuildBox() {
  ClearBoxCache();
  box_ = CBox3f();
  for (CEntityKey key : members) AddMemberBox(key);
}

void CTessCollection::Add(CEntityKey key) {
  CEntityCollection::Add(key);
  AddMemberBox(key);
}

void CTessCollection::AddAll(const EntityList& other) {
  const EntityList added = other;
  CEntityCollection::AddAll(added);
  for (CEntityKey key : added) AddMemberBox(key);
}

void CTessCollection::Clear() {
  CEntityCollection::Clear();
  RebuildBox();
}

void CTessCollection::Intersect(const EntityList& other) {
  CEntityCollection::Intersect(other);
  RebuildBox();
}

void CTessCollection::IntersectKey(CEntityKey key) {
  CEntityCollection::IntersectKey(key);
  RebuildBox();
}

void CTessCollection::Subtract(const EntityList& other) {
  CEntityCollection::Subtract(other);
  RebuildBox();
}

void CTessCollection::Remove(CEntityKey key) {
  CEntityCollection::Remove(key);
  RebuildBox();
}

CBox3f CTessCollection::GetBoxInFrame(double a, double b, double c) const {
  const CRotationAngles own(GetRotationA(), GetRotationB(), GetRotationC());
  const CRotationAngles wanted(a, b, c);
  if (own == wanted) return box_;
  {
    std::lock_guard lock(boxCacheLock_);
    const auto found = boxCache_.find(wanted);
    if (found != boxCache_.end()) return found->second;
  }
  // Measured without the lock: two readers may compute the same frame, and the later one is kept.
  const CQuaternion measuring = CQuaternion(own).Conjugate() * CQuaternion(wanted);
  CMeasureVectorRange alongX(ToFloat(measuring.AxisX()));
  CMeasureVectorRange alongY(ToFloat(measuring.AxisY()));
  CMeasureVectorRange alongZ(ToFloat(measuring.AxisZ()));
  CMeasureVectorRange* const measures[] = {&alongX, &alongY, &alongZ};
  CEntityDatabase* database = GetDatabase();
  if (database) {
    for (CEntityKey key : members) CollectionMemberServices()->MeasureMember(*database, key, measures);
  }
  CBox3f result;
  if (alongX.Count() > 0 || alongY.Count() > 0 || alongZ.Count() > 0) {
    result.count = 6;
    result.xmin = alongX.Minimum();
    result.xmax = alongX.Maximum();
    result.ymin = alongY.Minimum();
    result.ymax = alongY.Maximum();
    result.zmin = alongZ.Minimum();
    result.zmax = alongZ.Maximum();
  }
  // Only a collection that is being worked on keeps its frames; a settled one would hold them forever.
  if (database && database->IsEntityChanged(Key())) {
    std::lock_guard lock(boxCacheLock_);
    boxCache_[wanted] = result;
  }
  return result;
}

void CPlainTessCollection::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kPlainCollectionVersion);
  WriteTessCollection(archive, *this);
}

void CPlainTessCollection::Read(EntityArchive& archive) {
  if (tracksChanges_) changed_ = true;
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kPlainCollectionVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadTessCollection(archive, *this);
}

void CTessSurfaceCollection::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, SurfaceVersion::Current);
  WriteTessCollection(archive, *this);
  archive.WriteDouble(rotationA).WriteDouble(rotationB).WriteDouble(rotationC);
}

void CTessSurfaceCollection::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  switch (version.Value()) {
    case SurfaceVersion::Current:
      ReadTessCollection(archive, *this);
      archive.ReadDouble(rotationA).ReadDouble(rotationB).ReadDouble(rotationC);
      return;
    case SurfaceVersion::WithoutAngles: {
      ReadTessCollection(archive, *this);
      rotationA = rotationB = rotationC = 0.0;
      // A surface collection that holds nothing but a stock model is seen in the stock model's frame.
      CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase();
      if (members.GetCount() == 1 && database && database->GetEntityTypeNumber(members[0]) == kStockModelType) {
        CTypedDtbObjectPtrR<CEntityBase> stockModel(database, members[0], true);
        CRotationAngles angles;
        if (stockModel && CollectionMemberServices()->GetStockModelAngles(*stockModel, angles)) {
          rotationA = angles.a;
          rotationB = angles.b;
          rotationC = angles.c;
        }
      }
      return;
    }
    case SurfaceVersion::OldTessBase: {
      CEntityKey baseVersion;
      ReadEntityKey(archive, baseVersion);
      if (baseVersion.Value() != kOldTessBaseVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
      ReadBase(archive);
      archive.ReadBool();
      const std::int32_t count = ReadArchiveCount(archive);
      EntityList keys;
      for (std::int32_t i = 0; i < count; ++i) {
        CEntityKey key;
        archive.ReadEntityReference(key);
        keys.Append(key);
      }
      CBox3f dropped;
      ReadBox3f(archive, dropped);
      // The old record's box is not trusted: it is computed again from the members, which stay unsorted.
      members = EntityList(false);
      SetStoredBox(CBox3f());
      AddAll(keys);
      return;
    }
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
}
