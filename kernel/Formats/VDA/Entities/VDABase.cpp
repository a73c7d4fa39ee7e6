#include "Formats/VDA/Entities/VDABase.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Formats/VDA/VDARecordPtr.h"

namespace {
constexpr std::int32_t kVersion = 1;
}  // namespace

void CVDABase::WriteBase(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  CGeometryBase::WriteBase(archive);
}

void CVDABase::ReadBase(EntityArchive& archive) {
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CGeometryBase::Read(archive);
}

void CVDABase::WriteHead(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  WriteBase(archive);
}

void CVDABase::ReadHead(EntityArchive& archive) {
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBase(archive);
}

CVDARecordPtr& CVDABase::Cursor(CTextRecordPtr& record) {
  auto* cursor = dynamic_cast<CVDARecordPtr*>(&record);
  if (!cursor) ThrowAtSourceLocation("VDA Geometry\\VDABase", __LINE__, MessageId::BadInputData);
  return *cursor;
}

void AddKeyTo(EntityList& keys, CEntityKey key) { keys.Add(key); }

namespace VDAArchive {

std::size_t ReadCount(EntityArchive& archive, std::int64_t elementBytes) {
  const std::int32_t count = archive.ReadInt();
  const std::int64_t left = archive.BytesLeft();
  if (count < 0 || (left >= 0 && static_cast<std::int64_t>(count) * elementBytes > left))
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  return static_cast<std::size_t>(count);
}

void WriteInts(EntityArchive& archive, const std::vector<std::int32_t>& values) {
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (const std::int32_t value : values) archive.WriteInt(value);
}

void ReadInts(EntityArchive& archive, std::vector<std::int32_t>& values) {
  values.resize(ReadCount(archive, 4));
  for (std::int32_t& value : values) archive.ReadInt(value);
}

void WriteReals(EntityArchive& archive, const std::vector<double>& values) {
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (const double value : values) archive.WriteDouble(value);
}

void ReadReals(EntityArchive& archive, std::vector<double>& values) {
  values.resize(ReadCount(archive, 8));
  for (double& value : values) archive.ReadDouble(value);
}

void WriteKeys(EntityArchive& archive, const std::vector<CEntityKey>& keys) {
  archive.WriteInt(static_cast<std::int32_t>(keys.size()));
  for (const CEntityKey key : keys) archive.WriteEntityReference(key);
}

void ReadKeys(EntityArchive& archive, std::vector<CEntityKey>& keys) {
  keys.resize(ReadCount(archive, 4));
  for (CEntityKey& key : keys) archive.ReadEntityReference(key);
}

void WriteRealLists(EntityArchive& archive, const std::vector<std::vector<double>>& lists) {
  archive.WriteInt(static_cast<std::int32_t>(lists.size()));
  for (const auto& list : lists) WriteReals(archive, list);
}

void ReadRealLists(EntityArchive& archive, std::vector<std::vector<double>>& lists) {
  lists.resize(ReadCount(archive, 4));
  for (auto& list : lists) ReadReals(archive, list);
}

void WriteKeyLists(EntityArchive& archive, const std::vector<std::vector<CEntityKey>>& lists) {
  archive.WriteInt(static_cast<std::int32_t>(lists.size()));
  for (const auto& list : lists) WriteKeys(archive, list);
}

void ReadKeyLists(EntityArchive& archive, std::vector<std::vector<CEntityKey>>& lists) {
  lists.resize(ReadCount(archive, 4));
  for (auto& list : lists) ReadKeys(archive, list);
}

}  // namespace VDAArchive
