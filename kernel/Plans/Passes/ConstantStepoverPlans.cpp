/*
 * Sets up the constant-stepover plans, stores and restores them, and registers them for creation
 * by type number. Each constructor adds its input links and then declares the parameters of its
 * type. A record is a class version followed by the base plan's data, so reading and writing must
 * keep that order. Outputs are created base first, and the first failure stops the rest. The
 * boundary plans fill in missing drive boundaries before their outputs are created.
 */
#include "Plans/Passes/ConstantStepoverPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

CConstantStepoverPassesFromPassesPlan::CConstantStepoverPassesFromPassesPlan() : CMachiningBasePlan(kTypeNumber) {
  for (const ParameterId input : {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn,
                                  ParameterId::ProtectedSurfaces, ParameterId::WppDriver})
    AddInput(input, PlanLinkKind::Dependency);
  // The surfaces are those of the plan that made the input passes.
  AddExpressionParameter(ParameterId::Surfaces, CMacroType::Entity, QuantityKind::None,
                         u"EvaluateE(" + FormatParameterCall(ParameterId::MachiningPassesIn) + u", " +
                             IntToString(ToInt(ParameterId::Surfaces)) + u")");
  DeclareParameters(kTypeNumber);
}

void CConstantStepoverPassesFromPassesPlan::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, CEntityKey(kClassVersion));
  CMachiningBasePlan::Write(archive);
}

void CConstantStepoverPassesFromPassesPlan::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  // Checked before the base data is read, so a record of another version is refused before its
  // contents are interpreted.
  if (version.Value() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CConstantStepoverPassesFromPassesPlan::CreateOutputs(EvaPlan& evaluator) {
  return CMachiningBasePlan::CreateOutputs(evaluator) &&
         AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true) &&
         AddOutput(ParameterId::Boundaries, CollectionType::Boundary, true);
}

CConstantStepoverPassesFromBoundariesPlan::CConstantStepoverPassesFromBoundariesPlan(std::int32_t planType)
    : CMachiningBasePlan(planType) {
  AddInput(ParameterId::DriveBoundaries, PlanLinkKind::Dependency);
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency);
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  // The type number passed up by the derived constructor decides this: the 2D plan gets the extra
  // input, the 3D plan does not.
  if (planType == CConstantStepoverPassesFrom2DBoundariesPlan::kTypeNumber)
    AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency);
  DeclareParameters(planType);
}

void CConstantStepoverPassesFromBoundariesPlan::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, CEntityKey(kClassVersion));
  CMachiningBasePlan::Write(archive);
}

void CConstantStepoverPassesFromBoundariesPlan::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  // Both versions share the layout read below. Writing uses kClassVersion, so a version 1 plan
  // becomes version 2 when it is saved again.
  if (version.Value() != 1 && version.Value() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
  // Version 1 plans had no drive boundaries of their own.
  if (version.Value() == 1) SetInputKey(ParameterId::DriveBoundaries, GetInputKey(ParameterId::ConstraintBoundaries));
}

// Fills only a null key, so drive boundaries already chosen are kept and repeated calls change
// nothing. The key is stored in the plan: once filled, it no longer follows a later change of the
// constraint boundaries. If both are null, the drive key stays null.
void CConstantStepoverPassesFromBoundariesPlan::DriveByConstraintBoundaries() {
  if (GetInputKey(ParameterId::DriveBoundaries).IsNull())
    SetInputKey(ParameterId::DriveBoundaries, GetInputKey(ParameterId::ConstraintBoundaries));
}

bool CConstantStepoverPassesFromBoundariesPlan::CreateOutputs(EvaPlan& evaluator) {
  // Runs before the base creates its outputs, so they are made with the drive key already filled
  // in.
  DriveByConstraintBoundaries();
  return CMachiningBasePlan::CreateOutputs(evaluator) &&
         AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true);
}

CConstantStepoverPassesFrom2DBoundariesPlan::CConstantStepoverPassesFrom2DBoundariesPlan()
    : CConstantStepoverPassesFromBoundariesPlan(kTypeNumber) {}

CConstantStepoverPassesFrom3DBoundariesPlan::CConstantStepoverPassesFrom3DBoundariesPlan()
    : CConstantStepoverPassesFromBoundariesPlan(kTypeNumber) {}

// The creators ignore the number they receive, since each type has its own class whose constructor
// supplies it. Each returns a new object as a raw pointer.
void RegisterConstantStepoverPlans() {
  RegisterEntityClass(CConstantStepoverPassesFromPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CConstantStepoverPassesFromPassesPlan(); });
  RegisterEntityClass(CConstantStepoverPassesFrom2DBoundariesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CConstantStepoverPassesFrom2DBoundariesPlan(); });
  RegisterEntityClass(CConstantStepoverPassesFrom3DBoundariesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CConstantStepoverPassesFrom3DBoundariesPlan(); });
}
