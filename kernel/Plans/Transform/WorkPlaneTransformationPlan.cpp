#include "Plans/Transform/WorkPlaneTransformationPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Macro/MacroType.h"
#include "PlanFramework/ByName.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/StandInPlans.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/WorkPlaneCopy.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kClassVersion = 1;
constexpr std::int32_t kBoundariesClassVersion = 2;

void WriteVersion(EntityArchive& archive, std::int32_t version) { archive.WriteInt(version); }
void ReadVersion(EntityArchive& archive, std::int32_t version) {
  if (archive.ReadInt() != version) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

// The default that boundary transform plans of the first record version were made with; it calls functions
// the macro language does not have, so it never evaluated.
CString FormerRotationDefault(int index) {
  return ByName<u"GetSinglet(ToolAxisToAB(rTransformVec(ABToToolAxis(EvaluateA(Geometry(), ToolARotation), "
                u"EvaluateA(Geometry(), "
         u"ToolBRotation)), Workplane())), "> +
         CString::FromUtf8(std::to_string(index)) + u")";
}

}  // namespace

CString FormatTransformedRotationDefault(int index) {
  return ByName<u"GetSinglet(rTransformABC(EvaluateA(Geometry(), ToolARotation), EvaluateA(Geometry(), "
                u"ToolBRotation), EvaluateA(Geometry(), "
         u"ToolCRotation), Workplane(), RepeatCount()), "> +
         CString::FromUtf8(std::to_string(index)) + u")";
}

CWorkPlaneTransformationPlan::CWorkPlaneTransformationPlan(std::int32_t planType) : CPlanBase(planType) {
  AddInput(ParameterId::Geometry, PlanLinkKind::Dependency);
  AddParameter(ParameterId::Workplane, CMacroType(CMacroType::Real, 0), QuantityKind::None, u"[r: ]",
               u"(size(%1) %% 5) == 0", u"true", 0);
  AddIntParameter(ParameterId::RepeatCount, 1, u"DDV_MinInt(%1, 1)");
}

void CWorkPlaneTransformationPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kClassVersion);
  CPlanBase::Write(archive);
}

void CWorkPlaneTransformationPlan::Read(EntityArchive& archive) {
  ReadVersion(archive, kClassVersion);
  CPlanBase::Read(archive);
}

std::int32_t CWorkPlaneTransformationPlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::Geometry); }

bool CWorkPlaneTransformationPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool created = CPlanBase::CreateOutputs(evaluator);
  const bool declared = DeclareStandInOutputs(*this, GetDatabase(), GetInputKey(ParameterId::Geometry),
                                              [](std::size_t, ParameterId) { return true; });
  return created && declared;
}

void CTransformSurfaceTessellationPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kClassVersion);
  CWorkPlaneTransformationPlan::Write(archive);
}

void CTransformSurfaceTessellationPlan::Read(EntityArchive& archive) {
  ReadVersion(archive, kClassVersion);
  CWorkPlaneTransformationPlan::Read(archive);
}

void CTransformCurveTessellationPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kClassVersion);
  CWorkPlaneTransformationPlan::Write(archive);
}

void CTransformCurveTessellationPlan::Read(EntityArchive& archive) {
  ReadVersion(archive, kClassVersion);
  CWorkPlaneTransformationPlan::Read(archive);
}

CTransformBoundariesPlan::CTransformBoundariesPlan(std::int32_t planType) : CWorkPlaneTransformationPlan(planType) {
  const ParameterId rotations[] = {ParameterId::ToolARotation, ParameterId::ToolBRotation, ParameterId::ToolCRotation};
  for (int i = 0; i < 3; ++i)
    AddExpressionParameter(rotations[i], CMacroType::Real, QuantityKind::Angle, FormatTransformedRotationDefault(i));
}

void CTransformBoundariesPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kBoundariesClassVersion);
  CPlanBase::Write(archive);
}

void CTransformBoundariesPlan::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != kBoundariesClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
  if (version != 1) return;
  const ParameterId rotations[] = {ParameterId::ToolARotation, ParameterId::ToolBRotation};
  for (int i = 0; i < 2; ++i) {
    if (!HasParameter(rotations[i])) continue;
    CPlanParameter& parameter = FindParameter(rotations[i]);
    if (parameter.defaultExpression == FormerRotationDefault(i))
      parameter.defaultExpression = FormatTransformedRotationDefault(i);
  }
}

void CTransform2DBoundariesPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kClassVersion);
  CTransformBoundariesPlan::Write(archive);
}

void CTransform2DBoundariesPlan::Read(EntityArchive& archive) {
  if (!archive.IsVersion4_0()) ReadVersion(archive, kClassVersion);
  CTransformBoundariesPlan::Read(archive);
}

void CTransform3DBoundariesPlan::Write(EntityArchive& archive) const {
  WriteVersion(archive, kClassVersion);
  CTransformBoundariesPlan::Write(archive);
}

void CTransform3DBoundariesPlan::Read(EntityArchive& archive) {
  if (!archive.IsVersion4_0()) ReadVersion(archive, kClassVersion);
  CTransformBoundariesPlan::Read(archive);
}

void EvaWorkPlaneTransformationPlan::PrepareWorkPlane() {
  if (!workPlaneKey_.IsNull()) return;
  RealList steps;
  GetListParameter(ParameterId::Workplane, steps);
  std::int32_t repeat = 1;
  GetParameter(ParameterId::RepeatCount, repeat);
  workPlaneKey_ = CreateWorkPlaneEntity(GetDatabase(), steps, repeat);
}

bool EvaWorkPlaneTransformationPlan::Execute(CPlanProgress* progress) {
  PrepareWorkPlane();
  if (workPlaneKey_.IsNull()) return false;
  CEntityDatabase* database = GetDatabase();
  const CTypedDtbObjectPtrR<CPlanBase> input(database, Plan().GetInputKey(ParameterId::Geometry), true);
  const CTypedDtbObjectPtrR<CTessCollection> collection(database, input->GetOutputKeyAt(0), true);
  const EntityList members = collection->members;
  for (int i = 0; i < members.GetCount(); ++i) {
    AddKeyToPrimaryOutput(CopyThroughWorkPlane(database, members[i], workPlaneKey_));
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(members.GetCount()));
  }
  return true;
}
