#include "Formats/Common/RecordFields.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/GeometryBase.h"
#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kVersion = 1;
}  // namespace

std::size_t RecordFields::Count(std::size_t size, std::int64_t elementBytes) {
  if (writing_) {
    archive_.WriteInt(static_cast<std::int32_t>(size));
    return size;
  }
  const std::int32_t count = archive_.ReadInt();
  const std::int64_t left = lists_ == RecordLists::Sized ? archive_.BytesLeft() : -1;
  if (count < 0 || (left >= 0 && static_cast<std::int64_t>(count) * elementBytes > left))
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  return static_cast<std::size_t>(count);
}

void RecordFields::Version() { Version(kVersion, {kVersion}); }

std::int32_t RecordFields::Version(std::int32_t written, std::initializer_list<std::int32_t> accepted) {
  if (writing_) {
    archive_.WriteInt(written);
    return written;
  }
  const std::int32_t version = archive_.ReadInt();
  for (const std::int32_t value : accepted)
    if (version == value) return version;
  ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

void RecordFields::GeometryBase(CGeometryBase& entity) {
  if (writing_)
    entity.CGeometryBase::WriteBase(archive_);
  else
    entity.CGeometryBase::Read(archive_);
}

void RecordFields::Int(std::int32_t& value) {
  if (writing_)
    archive_.WriteInt(value);
  else
    archive_.ReadInt(value);
}

void RecordFields::Bool(bool& value) {
  if (writing_)
    archive_.WriteBool(value);
  else
    archive_.ReadBool(value);
}

void RecordFields::Real(double& value) {
  if (writing_)
    archive_.WriteDouble(value);
  else
    archive_.ReadDouble(value);
}

void RecordFields::Point(CVector3d& point) {
  Real(point.x);
  Real(point.y);
  Real(point.z);
}

void RecordFields::Ref(CEntityKey& key) {
  if (writing_)
    archive_.WriteEntityReference(key);
  else
    archive_.ReadEntityReference(key);
}

void RecordFields::Text(CString& text) {
  if (writing_)
    archive_.WriteString(text);
  else
    archive_.ReadString(text);
}

void RecordFields::Ints(std::vector<std::int32_t>& values) {
  List(values, 4, [this](std::int32_t& value) { Int(value); });
}

void RecordFields::Reals(std::vector<double>& values) {
  List(values, 8, [this](double& value) { Real(value); });
}

void RecordFields::Keys(std::vector<CEntityKey>& keys) {
  List(keys, 4, [this](CEntityKey& key) { Ref(key); });
}

void RecordFields::Points(std::vector<CVector3d>& points) {
  List(points, 24, [this](CVector3d& point) { Point(point); });
}

void RecordFields::SkipInts(int count) {
  for (int i = 0; i < count; ++i) archive_.ReadInt();
}

void RecordFields::SkipReals(int count) {
  for (int i = 0; i < count; ++i) archive_.ReadDouble();
}

void RecordFields::Flags(std::vector<bool>& flags) {
  const std::size_t count = Count(flags.size(), 4);
  if (writing_) {
    for (const bool flag : flags) archive_.WriteBool(flag);
    return;
  }
  // Added as read in either sizing: a bit vector cannot be sized for a corrupt count first.
  flags.clear();
  for (std::size_t i = 0; i < count; ++i) flags.push_back(archive_.ReadBool());
}

void RecordFields::KeyList(EntityList& list) {
  bool sorted = list.IsSorted();
  std::vector<CEntityKey> keys;
  if (writing_) keys.assign(list.begin(), list.end());
  Bool(sorted);
  Keys(keys);
  if (writing_) return;
  list = EntityList(sorted);
  for (const CEntityKey key : keys) list.Append(key);
}

void RecordFields::RealGrid(std::vector<std::vector<double>>& rows) {
  List(rows, 4, [this](std::vector<double>& row) { Reals(row); });
}

void RecordFields::KeyGrid(std::vector<std::vector<CEntityKey>>& rows) {
  List(rows, 4, [this](std::vector<CEntityKey>& row) { Keys(row); });
}
