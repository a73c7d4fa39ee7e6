#include "Plans/Utility/CompactMemoryPlan.h"

#include <algorithm>
#include <mutex>

#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveCounter.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/PlanTypeTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr std::int32_t kColourDefinitionType = 5101;

struct SchedulerSlot {
  std::mutex mutex;
  std::shared_ptr<CCompactionScheduler> scheduler;
};

SchedulerSlot& Slot() {
  static SchedulerSlot slot;
  return slot;
}

std::shared_ptr<CCompactionScheduler> Scheduler() {
  SchedulerSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  return slot.scheduler;
}

EntityList CollectionMembers(CEntityDatabase* database, CEntityKey collection) {
  const CTypedDtbObjectPtrR<CEntityCollection> members(database, collection, true);
  return members->members;
}

// Colour definitions, prototype plans, singletons and every plan still to run but this one (a pending plan
// reads its inputs' outputs later, whether or not it is a candidate itself; this one would reach every
// candidate through its own input).
EntityList ExtraRoots(CEntityDatabase& database, CCompactionScheduler* scheduler, CEntityKey self) {
  EntityList roots;
  database.GetKeysOfType(roots, kColourDefinitionType);
  for (std::int32_t type : PlanTypes())
    if (const CEntityKey prototype = database.GetPlanPrototype(type); !prototype.IsNull()) roots.Append(prototype);
  for (const auto& [type, singleton] : database.GetSingletonMap()) roots.Append(singleton);
  if (scheduler)
    for (CEntityKey plan : scheduler->PendingPlans(database))
      if (plan != self) roots.Append(plan);
  return roots;
}

}  // namespace

CString CompactMemoryLogLine(std::uint64_t bytes) {
  return CString(u"Total memory required by entities: ") + CString::FromUtf8(std::to_string(bytes)) +
         u" bytes. " + FormatReal(static_cast<double>(bytes) / 1048576.0, 6, false, u".", true, false) + u" MB";
}

void SetCompactionScheduler(std::shared_ptr<CCompactionScheduler> scheduler) {
  SchedulerSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  slot.scheduler = std::move(scheduler);
}

CCompactMemoryPlan::CCompactMemoryPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::CompactMemoryDeleteFrom, PlanLinkKind::Reference);
  AddInput(ParameterId::CompactMemoryRetain, PlanLinkKind::Reference);
}

void CCompactMemoryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CCompactMemoryPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool EvaCompactMemoryPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;

  CEntityKey deleteFrom, retain;
  GetParameter(ParameterId::CompactMemoryDeleteFrom, deleteFrom);
  GetParameter(ParameterId::CompactMemoryRetain, retain);
  EntityList doomed = CollectionMembers(database, deleteFrom);
  if (!doomed.IsSorted()) {
    EntityList sorted(true);
    sorted.Assign(doomed);
    doomed = sorted;
  }
  const std::shared_ptr<CCompactionScheduler> scheduler = Scheduler();
  const EntityList extra = ExtraRoots(*database, scheduler.get(), Plan().Key());
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::SetUpStage, 0.25f);
    const EntityList retained = CollectionMembers(database, retain);
    EntityArchiveCounter counter(database);
    const float rootCount = static_cast<float>(retained.GetCount() + extra.GetCount());
    float counted = 0;
    for (const EntityList* roots : {&retained, &extra})
      for (CEntityKey root : *roots) {
        counter.WriteEntities(root, true);
        stage.SetProgress(++counted / rootCount);
      }
    std::erase_if(doomed.MutableElements(), [&](CEntityKey key) { return counter.Visited().contains(key); });
    database->LogLine(LogSeverity::Information | LogSeverity::DiagnosticFlag,
                      CompactMemoryLogLine(counter.ByteTotal()));
  }
  const auto finalise = [&] {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::FinaliseStage, 1.0f);
    database->RemoveEntities(doomed);
    stage.SetProgress(1.0f);
  };
  if (scheduler)
    scheduler->DropPlanRecords(*database, doomed, finalise);
  else
    finalise();
  run.SetProgress(1.0f);
  return true;
}
