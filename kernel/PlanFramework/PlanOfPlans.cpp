#include "PlanFramework/PlanOfPlans.h"

#include <algorithm>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// The plans of plans whose members are being gathered on this thread.
thread_local std::vector<CEntityKey> tGathering;

class GatheringGuard {
public:
  explicit GatheringGuard(CEntityKey key) {
    if (std::find(tGathering.begin(), tGathering.end(), key) != tGathering.end())
      ThrowAtSourceLocation("Plans\\PlanOfPlans", 70, MessageId::BadInputData);
    tGathering.push_back(key);
  }
  ~GatheringGuard() { tGathering.pop_back(); }
  GatheringGuard(const GatheringGuard&) = delete;
  GatheringGuard& operator=(const GatheringGuard&) = delete;
};

}  // namespace

CPlanOfPlans::CPlanOfPlans() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::CollectionOfPlansIn, PlanLinkKind::Reference);
  AddBoolParameter(ParameterId::SuppressFail, false);
}

void CPlanOfPlans::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CPlanOfPlans::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != 2) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
  if (version == 2) return;
  // Version 1 grouped the plans in a plain collection: they move into a new plan collection.
  CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase();
  EntityList old;
  {
    const CEntityHolderR<CEntityCollection> collection(database, GetInputKey(ParameterId::CollectionOfPlansIn), true);
    old = collection->members;
  }
  CEntityKey key;
  {
    CEntityHolderW<CPlanCollection> collection(database, key, CPlanCollection::kTypeNumber);
    collection->AddAll(old);
  }
  database->MarkEntityChanged(key);
  SetInputKey(ParameterId::CollectionOfPlansIn, key);
  SetOutputKey(ParameterId::CollectionOfPlansOut, key);
}

EntityList CPlanOfPlans::Members(CEntityDatabase* database) const {
  CEntityHolderR<CPlanCollection> collection(database, GetInputKey(ParameterId::CollectionOfPlansIn), true);
  return collection->members;
}

void CPlanOfPlans::CollectInputs(EntityList& keys) const {
  CPlanBase::CollectInputs(keys);
  const EntityList members = Members(GetDatabase());
  for (CEntityKey key : members) {
    if (keys.IsSorted())
      keys.InsertSorted(key);
    else
      keys.Append(key);
  }
}

bool CPlanOfPlans::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddExistingOutput(ParameterId::CollectionOfPlansOut, GetInputKey(ParameterId::CollectionOfPlansIn));
}

void CPlanOfPlans::AddOwnKey(EntityList& keys) const {
  const GatheringGuard guard(Key());
  for (CEntityKey member : Members(GetDatabase())) {
    CEntityHolderR<CPlanBase> plan(GetDatabase(), member, true);
    plan->AddOwnKey(keys);
  }
}

bool EvaPlanOfPlans::Execute(CPlanProgress*) { return true; }
