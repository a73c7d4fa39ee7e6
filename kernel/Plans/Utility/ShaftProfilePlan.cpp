#include "Plans/Utility/ShaftProfilePlan.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/StandInPlans.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

CString FromSource(ParameterId id) {
  return u"EvaluateE(" + FormatParameterCall(ParameterId::SourcePlan) + u", " + IntToString(ToInt(id)) + u")";
}

}  // namespace

CShaftProfilePlan::CShaftProfilePlan() : CMachiningBasePlan(kTypeNumber) {
  AddInput(ParameterId::SourcePlan, PlanLinkKind::Dependency);
  for (ParameterId id : {ParameterId::Surfaces, ParameterId::ConstraintBoundaries, ParameterId::ProtectedSurfaces})
    AddParameter(id, CMacroType(CMacroType::Entity, CMacroType::Singlet), QuantityKind::None, FromSource(id), u"true",
                 u"true", 0);
  DeclareParameters(kTypeNumber);
}

void CShaftProfilePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CShaftProfilePlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

std::int32_t CShaftProfilePlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::SourcePlan); }

bool CShaftProfilePlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  DeclareStandInOutputs(*this, evaluator.GetDatabase(), GetInputKey(ParameterId::SourcePlan),
                        [](std::size_t index, ParameterId) { return index == 0; });
  return true;
}

bool EvaShaftProfilePlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  const bool shaftProfile = ReadBool(ParameterId::ShaftProfileEnable);
  const double shaft = shaftProfile ? ReadReal(ParameterId::ShaftProfileMaxShaftRadius) : 0.0;
  // The outermost point of the cutter profile.
  const double cutterRadius = cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x;
  const float radius = static_cast<float>(std::max(shaft, cutterRadius));
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.1f);
    BuildMachiningBoxSet(boundaryEvaluator->box, radius, stage);
  }
  EntityList passes;
  CEntityKey adjacency;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, ReadPlanKey(ParameterId::SourcePlan), true);
    const CTypedDtbObjectPtrR<CEntityCollection> output(database, source->GetOutputKeyAt(0), true);
    passes = output->members;
    if (const auto* collection = dynamic_cast<const CMachiningPassesCollection*>(output.get()))
      adjacency = collection->associatedKey1;
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::MainStage, 0.2f);
    LoadTrimBoundaries();
    TrimPassesToBoundaries(passes, stage);
  }
  {
    CTypedDtbObjectPtrW<CMachiningPassesCollection> own(database, Plan().GetOutputKeyAt(0), true);
    own->associatedKey1 = adjacency;
  }
  if (shaftProfile) {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(stage);
  }
  run.SetProgress(1.0f);
  return true;
}
