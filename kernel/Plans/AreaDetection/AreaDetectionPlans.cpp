#include "Plans/AreaDetection/AreaDetectionPlans.h"

#include "Database/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/Framework/PlanParameter.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace ids = AreaDetectionIds;

CAreaDetectionPlan::CAreaDetectionPlan(std::int32_t planType, std::initializer_list<std::int32_t> inputs)
    : CMachiningBasePlan(planType) {
  for (const std::int32_t input : inputs) AddInput(input, PlanLinkKind::Dependency);
  DeclareParameters(planType);
}

void CAreaDetectionPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CAreaDetectionPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CAreaDetectionPlan::CreateOutputs(EvaPlan& evaluator) {
  return CMachiningBasePlan::CreateOutputs(evaluator) && AddOutput(ids::Boundaries, CollectionType::Boundary, true);
}

CDetectRestAreasPlan::CDetectRestAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ids::ConstraintBoundaries, ids::MachiningPassesIn, ids::Surfaces}) {}

CDetectTheoreticalRestAreasPlan::CDetectTheoreticalRestAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ids::ConstraintBoundaries, ids::Surfaces}) {}

CDetectShallowAreasPlan::CDetectShallowAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ids::ConstraintBoundaries, ids::Surfaces}) {}

CDetectContactAreasPlan::CDetectContactAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ids::ConstraintBoundaries, ids::Surfaces, ids::ProtectedSurfaces}) {}
