/*
 * Sets up the z-level plan entities, stores and loads their records, and registers their classes
 * for creation by type number. A record is nested: the class's own version comes first and the
 * passes plan record follows, so writing and reading must keep the same order.
 */
#include "Plans/ZLevel/ZProfilePlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

CZProfilePlan::CZProfilePlan(std::int32_t planType) : CPassesPlanEntity(planType) {
  for (ParameterId input : {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces})
    AddInput(input, PlanLinkKind::Dependency, CEntityKey(), true);
  DeclareParameters(planType);
}

// The qualified call bypasses virtual dispatch. A plain Write would land in
// CZProfilePlanClass::Write, which calls this function, and recurse without end.
void WriteZProfilePlan(EntityArchive& archive, const CZProfilePlan& plan) { plan.CPassesPlanEntity::Write(archive); }

void CZProfilePlanClass::Write(EntityArchive& archive) const {
  archive.WriteInt(kOwnClassVersion);
  WriteZProfilePlan(archive, *this);
}

void CZProfilePlanClass::Read(EntityArchive& archive) {
  // Every version but 1 is refused, lower ones too, before the base record is touched.
  if (archive.ReadInt() != kOwnClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPassesPlanEntity::Read(archive);
}

bool CCoreRoughingPassesPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool passes = CZProfilePlanClass::CreateOutputs(evaluator);
  // AddOutput stands before the && so that the boundary output is requested even when the base
  // outputs failed; the result is true only if both succeeded.
  return AddOutput(ParameterId::CoreRoughingTrimBoundaries, CollectionType::Boundary, true) && passes;
}

void RegisterZProfilePlanEntities() {
  RegisterEntityClass(CWaterlinePassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CWaterlinePassesPlan(); });
  RegisterEntityClass(CAreaClearancePassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CAreaClearancePassesPlan(); });
  RegisterEntityClass(CCoreRoughingPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CCoreRoughingPassesPlan(); });
}
