#include "Plans/Utility/MetaPlan.h"

#include <unordered_set>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/StandInPlans.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// The members of output `outputId` of `plan`: 8018 when the plan has no such output.
EntityList OutputMembers(CEntityDatabase* database, CEntityKey plan, std::int32_t outputId) {
  CEntityKey output;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, plan, true);
    output = source->GetOutputKey(static_cast<ParameterId>(outputId));
  }
  const CTypedDtbObjectPtrR<CEntityCollection> collection(database, output, true);
  return collection->members;
}

}  // namespace

CMetaPlan::CMetaPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::SourcePlan, PlanLinkKind::Dependency);
  AddInput(ParameterId::DeltaPlan, PlanLinkKind::Dependency);
  AddIntParameter(ParameterId::MetaOperation, kAdd, u"true", u"true", 1);
  AddIntParameter(ParameterId::OutputID, 0, u"true", u"true", 1);
  AddIntParameter(ParameterId::DeltaPlanOutputID, 0, u"true", u"true", 1);
  AddParameter(ParameterId::MetaIndices, CMacroType(CMacroType::Int, 0), QuantityKind::None, u"[i: ]", u"true", u"true",
               1);
}

void CMetaPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CMetaPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

std::int32_t CMetaPlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::SourcePlan); }

bool CMetaPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  std::int32_t outputId = 0;
  evaluator.GetParameter(ParameterId::OutputID, outputId);
  DeclareStandInOutputs(*this, evaluator.GetDatabase(), GetInputKeyAt(0),
                        [&](std::size_t, ParameterId id) { return ToInt(id) == outputId; });
  return true;
}

bool EvaMetaPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  std::int32_t outputId = 0;
  GetParameter(ParameterId::OutputID, outputId);
  if (outputId == 0) {
    if (progress) progress->SetProgress(1.0f);
    return true;
  }
  CEntityKey sourceKey, deltaKey;
  GetParameter(ParameterId::SourcePlan, sourceKey);
  CEntityKey sourceOutput;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, sourceKey, true);
    sourceOutput = source->GetOutputKey(static_cast<ParameterId>(outputId));
  }
  const CTypedDtbObjectPtrR<CEntityCollection> collection(database, sourceOutput, true);
  EntityList working = collection->members;

  IntList indices;
  GetListParameter(ParameterId::MetaIndices, indices);
  EntityList selection(false);
  for (std::int32_t index : indices)
    if (index >= 0 && index < working.GetCount()) selection.Add(working[index]);
  GetParameter(ParameterId::DeltaPlan, deltaKey);
  if (!deltaKey.IsNull()) {
    std::int32_t deltaOutputId = 0;
    GetParameter(ParameterId::DeltaPlanOutputID, deltaOutputId);
    selection.Union(OutputMembers(database, deltaKey, deltaOutputId));
  }
  // The selection as a set: sorted, each key once.
  EntityList set(true);
  set.Assign(selection);

  std::int32_t operation = CMetaPlan::kAdd;
  GetParameter(ParameterId::MetaOperation, operation);
  switch (operation) {
    case CMetaPlan::kAdd: {
      // The kernel's union of an unsorted list appends every key; a member already there is not added again.
      std::unordered_set<CEntityKey> present(working.begin(), working.end());
      for (CEntityKey key : set)
        if (present.insert(key).second) working.Append(key);
      break;
    }
    case CMetaPlan::kRemove: working.Subtract(set); break;
    case CMetaPlan::kKeepOnly: working.Intersect(set); break;
    default: break;
  }
  {
    CTypedDtbObjectPtrW<CEntityCollection> output(database, Plan().GetOutputKey(static_cast<ParameterId>(outputId)),
                                                  true);
    output->CopyDataFrom(*collection);
  }
  AddListToOutputCollection(static_cast<ParameterId>(outputId), working);
  if (progress) progress->SetProgress(1.0f);
  return true;
}
