#include "SystemFunctions/FrameWindowEntity.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityFactory.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kClassVersion = 3;
constexpr std::int32_t kWithoutSecondList = 2;
constexpr std::int32_t kRetired = 1;

void WritePlanList(EntityArchive& archive, const EntityList& plans) {
  archive.WriteInt(plans.IsSorted() ? 1 : 0);
  archive.WriteInt(plans.GetCount());
  for (CEntityKey key : plans) archive.WriteEntityReference(key);
}

EntityList ReadPlanList(EntityArchive& archive) {
  EntityList plans(archive.ReadInt() != 0);
  const std::int32_t count = ReadArchiveCount(archive);
  // Grown as the keys arrive, so a count larger than the record fails on the short read.
  for (std::int32_t i = 0; i < count; ++i) {
    CEntityKey key;
    archive.ReadEntityReference(key);
    plans.Append(key);
  }
  // The keys of a load are new: a sorted list is sorted again.
  if (plans.IsSorted()) {
    std::vector<CEntityKey>& keys = plans.MutableElements();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }
  return plans;
}

}  // namespace

void CFrameWindowEntity::SetPlanLists(const EntityList& plans, const EntityList& secondPlans) {
  plans_ = plans;
  secondPlans_ = secondPlans;
}

void CFrameWindowEntity::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBase(archive);
  archive.WriteInt(value_);
  WritePlanList(archive, plans_);
  WritePlanList(archive, secondPlans_);
}

void CFrameWindowEntity::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  // The first records are no longer read: the loader leaves such an entity out without calling it damage.
  if (version == kRetired) ThrowDeprecatedEntity();
  if (version != kClassVersion && version != kWithoutSecondList) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBase(archive);
  const std::int32_t value = archive.ReadInt();
  EntityList plans = ReadPlanList(archive);
  EntityList secondPlans;
  if (version == kWithoutSecondList)
    archive.ReadInt();
  else
    secondPlans = ReadPlanList(archive);
  value_ = value;
  SetPlanLists(plans, secondPlans);
}

void RegisterFrameWindowEntityClass() {
  RegisterEntityClass(CFrameWindowEntity::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CFrameWindowEntity(); });
}
