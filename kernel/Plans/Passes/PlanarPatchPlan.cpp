/*
 * Declares the planar patch plan's parameters, output and archive form, and runs it by passing a
 * request to a builder function installed from outside. Execute resolves the boundary plan's
 * output, fills the request, calls the builder and adds the returned patches to the primary
 * output. The builder has to be installed before a plan with any boundaries is executed, otherwise
 * the run aborts.
 */
#include "Plans/Passes/PlanarPatchPlan.h"

#include <atomic>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr const char16_t* kRotationRange = u"DDV_MinMaxReal(%1, -360, 360)";

// Null until a builder is installed. Being atomic, it can be installed on one thread while a plan
// reads it on another.
std::atomic<PlanarPatchBuilder> installedBuilder{nullptr};

// The rotation parameters are in degrees and the request is in radians: 90 becomes about 1.5708.
double Radians(double degrees) { return degrees * (2.0 * 3.14159265358979323846 / 360.0); }

}  // namespace

CPlanarPatchPlan::CPlanarPatchPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency);
  // The orientation defaults to the boundary plan's.
  AddRealExpressionParameter(ParameterId::ToolARotation, QuantityKind::Angle,
                             u"EvaluateA(ekConstraintBoundaries, 6833)", kRotationRange);
  AddRealExpressionParameter(ParameterId::ToolBRotation, QuantityKind::Angle,
                             u"EvaluateA(ekConstraintBoundaries, 6834)", kRotationRange);
  AddRealExpressionParameter(ParameterId::ToolCRotation, QuantityKind::Angle,
                             u"EvaluateA(ekConstraintBoundaries, 7427)", kRotationRange);
  AddRealParameter(ParameterId::PlanarPatchZHeight, QuantityKind::Length, 0.0);
  AddRealParameter(ParameterId::ArcLinearisationTolerance, QuantityKind::Length, 0.02, u"DDV_MinDistanceEx(%1, 0)");
}

// The class version goes ahead of the base data. Read takes them in the same order, so it can
// refuse a foreign version before it touches the base part.
void CPlanarPatchPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CPlanarPatchPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CPlanarPatchPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CPlanBase::CreateOutputs(evaluator);
  // AddOutput stands before the base result in the condition so that the Geometry output is added
  // even when the base reports failure.
  return AddOutput(ParameterId::Geometry, CollectionType::Entity) && base;
}

void InstallPlanarPatchBuilder(PlanarPatchBuilder builder) { installedBuilder.store(builder); }

bool EvaPlanarPatchPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  // The input key names the boundary plan itself; the boundaries are one of that plan's outputs
  // and are looked up through it.
  const CEntityHolderR<CPlanBase> boundaryPlan(database, Plan().GetInputKey(ParameterId::ConstraintBoundaries), true);
  CPlanarPatchRequest request;
  request.boundaries = boundaryPlan->GetOutputKey(ParameterId::Boundaries);
  {
    const CEntityHolderR<CTessCollection> boundaries(database, request.boundaries, true);
    // This exit comes before the builder is looked up, so an empty collection succeeds even with
    // no builder installed. The braces also close the read holder before the builder runs.
    if (boundaries->members.IsEmpty()) return true;
  }
  // Loaded once, so the pointer tested for null is the same one that is called below.
  const PlanarPatchBuilder builder = installedBuilder.load();
  if (!builder) AbortUnavailable(u"BuildPlanarPatches", u"the planar patch builder");
  double a = 0.0, b = 0.0, c = 0.0;
  GetParameter(ParameterId::ArcLinearisationTolerance, request.arcTolerance);
  GetParameter(ParameterId::PlanarPatchZHeight, request.zHeight);
  GetParameter(ParameterId::ToolCRotation, c);
  GetParameter(ParameterId::ToolBRotation, b);
  GetParameter(ParameterId::ToolARotation, a);
  request.a = Radians(a);
  request.b = Radians(b);
  request.c = Radians(c);
  // Stands in when the caller passes no progress. It is declared outside the expression because
  // the reference below may refer to it until the builder returns.
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  EntityList patches(false);
  builder(patches, database, request, run);
  AddListToPrimaryOutput(patches);
  return true;
}

void RegisterPlanarPatchPlan() {
  RegisterEntityClass(CPlanarPatchPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CPlanarPatchPlan(); });
  RegisterPlanEvaluatorClass<EvaPlanarPatchPlan>(CPlanarPatchPlan::kTypeNumber);
}
