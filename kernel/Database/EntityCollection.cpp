#include "Database/EntityCollection.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kCollectionVersion = 2;
constexpr std::int32_t kCollectionWithTrailingList = 1;
constexpr std::int32_t kPlanCollectionVersion = 1;

void SortAndDropDuplicates(std::vector<CEntityKey>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}
}  // namespace

std::int32_t ReadArchiveCount(EntityArchive& archive) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  return count;
}

void CEntityCollection::Write(EntityArchive& archive) const { WriteEntityCollection(archive, *this); }
void CEntityCollection::Read(EntityArchive& archive) { ReadEntityCollection(archive, *this); }

void CEntityCollection::Clear() { members.Clear(); }

void CEntityCollection::SortUnique() {
  if (members.IsSorted()) return;
  EntityList sorted(true);
  sorted.MutableElements() = members.Elements();
  SortAndDropDuplicates(sorted.MutableElements());
  members = sorted;
}

void CEntityCollection::Add(CEntityKey key) {
  if (members.IsSorted())
    members.InsertSorted(key);
  else
    members.Append(key);
}

void CEntityCollection::AddAll(const EntityList& otherList) {
  if (otherList.IsEmpty()) return;
  // The argument may be this collection's own list.
  const EntityList other = otherList;
  std::vector<CEntityKey>& keys = members.MutableElements();
  if (!members.IsSorted()) {
    keys.insert(keys.end(), other.begin(), other.end());
    return;
  }
  if (other.GetCount() == 1) {
    Add(other[0]);
    return;
  }
  const auto head = static_cast<std::ptrdiff_t>(keys.size());
  for (CEntityKey key : other) {
    const auto end = keys.begin() + head;
    const auto found = std::lower_bound(keys.begin(), end, key);
    if (found == end || *found != key) keys.push_back(key);
  }
  if (static_cast<std::ptrdiff_t>(keys.size()) == head) return;
  if (!other.IsSorted()) {
    std::sort(keys.begin() + head, keys.end());
    keys.erase(std::unique(keys.begin() + head, keys.end()), keys.end());
  }
  std::inplace_merge(keys.begin(), keys.begin() + head, keys.end());
}

void CEntityCollection::Intersect(const EntityList& other) { members.Intersect(other); }

void CEntityCollection::IntersectKey(CEntityKey key) {
  std::erase_if(members.MutableElements(), [key](CEntityKey member) { return member != key; });
}

void CEntityCollection::Subtract(const EntityList& other) { members.Subtract(other); }

void CEntityCollection::Remove(CEntityKey key) {
  if (members.IsSorted())
    members.RemoveSortedEqual(key);
  else
    members.RemoveAllEqual(key);
}

void CEntityCollection::CopyDataFrom(const CEntityCollection&) {}

EntityArchive& WriteEntityCollection(EntityArchive& archive, const CEntityCollection& collection) {
  WriteEntityKey(archive, kCollectionVersion);
  collection.WriteBase(archive);
  archive.WriteBool(collection.members.IsSorted());
  archive.WriteInt(collection.members.GetCount());
  for (CEntityKey key : collection.members) archive.WriteEntityReference(key);
  return archive;
}

EntityArchive& ReadEntityCollection(EntityArchive& archive, CEntityCollection& collection) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kCollectionVersion && version.Value() != kCollectionWithTrailingList)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  collection.ReadBase(archive);
  const bool sorted = archive.ReadBool();
  const std::int32_t count = ReadArchiveCount(archive);
  EntityList members(sorted);
  // Grown as the keys arrive, so a count larger than the record fails on the short read.
  for (std::int32_t i = 0; i < count; ++i) {
    CEntityKey key;
    archive.ReadEntityReference(key);
    members.Append(key);
  }
  if (sorted) SortAndDropDuplicates(members.MutableElements());
  collection.members = members;
  if (version.Value() == kCollectionWithTrailingList) {
    const std::int32_t dropped = ReadArchiveCount(archive);
    for (std::int32_t i = 0; i < dropped; ++i) archive.ReadInt();
  }
  return archive;
}

void CPlanCollection::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kPlanCollectionVersion);
  WriteEntityCollection(archive, *this);
}

void CPlanCollection::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kPlanCollectionVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadEntityCollection(archive, *this);
}
