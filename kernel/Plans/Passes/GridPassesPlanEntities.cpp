/*
 * Declares the inputs, parameters, archive record and output of the passes plans. Each constructor
 * passes its type number to the shared base and again to DeclarePassesPlan, which links the inputs
 * and then declares the parameters of that type. Reading, writing and output creation are common
 * to them all, so the types differ only in their inputs and in one extra parameter.
 */
#include "Plans/Passes/GridPassesPlanEntities.h"

#include <initializer_list>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

// Inputs are added in the order of the list, each as a dependency with no entity yet. The type
// given here must be the one given to the base constructor, or the plan would carry another type's
// parameters.
void DeclarePassesPlan(CPassesPlanEntity& plan, std::int32_t planType, std::initializer_list<ParameterId> inputs) {
  for (const ParameterId input : inputs) plan.AddInput(input, PlanLinkKind::Dependency, CEntityKey(), true);
  plan.DeclareParameters(planType);
}

}  // namespace

void CPassesPlanEntity::Write(EntityArchive& archive) const {
  // Read expects this number first and the base record after it.
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CPassesPlanEntity::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CPassesPlanEntity::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  // AddOutput is evaluated first, so the output is added even if the base reported false.
  return AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true) && base;
}

CRasterPassesPlan::CRasterPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  DeclarePassesPlan(*this, kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces});
}

// Uses the raster type number throughout, not its own 5145, so it has the raster plan's parameters
// and, once stored under that type, comes back as a CRasterPassesPlan.
CPlungeRoughingPassesPlan::CPlungeRoughingPassesPlan() : CPassesPlanEntity(CRasterPassesPlan::kTypeNumber) {
  DeclarePassesPlan(*this, CRasterPassesPlan::kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces});
}

CSpiralPassesPlan::CSpiralPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  DeclarePassesPlan(*this, kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces});
}

CRadialPassesPlan::CRadialPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  DeclarePassesPlan(*this, kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces});
}

CBoundaryPassesPlan::CBoundaryPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  DeclarePassesPlan(*this, kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::DriveBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces});
  // Added on top of the parameters declared for the type; no other constructor here does so.
  AddRealParameter(ParameterId::BoundaryLinearisationTolerance, QuantityKind::Length, 0.01,
                   u"DDV_MinDistanceEx(%1, 0)");
}

CMorphedPassesPlan::CMorphedPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  DeclarePassesPlan(*this, kTypeNumber,
                    {ParameterId::ConstraintBoundaries, ParameterId::TrimBoundaries, ParameterId::DriveBoundaries, ParameterId::Surfaces,
                     ParameterId::ProtectedSurfaces});
}

void RegisterGridPassesPlanEntities() {
  RegisterEntityClass(CRasterPassesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CRasterPassesPlan(); });
  // The factory is keyed by 5145 although the object it creates goes by 5124.
  RegisterEntityClass(CPlungeRoughingPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CPlungeRoughingPassesPlan(); });
  RegisterEntityClass(CSpiralPassesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CSpiralPassesPlan(); });
  RegisterEntityClass(CRadialPassesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CRadialPassesPlan(); });
  RegisterEntityClass(CBoundaryPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CBoundaryPassesPlan(); });
  RegisterEntityClass(CMorphedPassesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CMorphedPassesPlan(); });
}
