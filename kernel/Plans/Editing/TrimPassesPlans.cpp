/*
 * Declares the inputs, outputs and record layout of the plans that edit passes; the computation is
 * left to their evaluators. Each class level writes its own version word and then calls the level
 * below, and reading must follow the same nesting. Constructors add the input links first and
 * declare the type's parameters last.
 */
#include "Plans/Editing/TrimPassesPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/StandInPlans.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

void CTrimPassesBasePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CTrimPassesBasePlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, 1);
  CMachiningBasePlan::Read(archive);
}

std::int32_t CTrimPassesBasePlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::MachiningPassesIn); }

bool CTrimPassesBasePlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  // AddOutput stands on the left of && so that the output is added even when the base reports
  // failure.
  return AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true) && base;
}

// Gives both parameters an expression that asks the edited plan for the parameter of the same id,
// so the model follows that plan and is not entered again here.
void CTrimPassesBasePlan::DeclareInheritedModel() {
  const CString source = FormatParameterCall(ParameterId::MachiningPassesIn);
  for (ParameterId id : {ParameterId::ConstraintBoundaries, ParameterId::Surfaces})
    AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None,
                           u"EvaluateE(" + source + u", " + IntToString(ToInt(id)) + u")");
}

CToolpathEditingPlan::CToolpathEditingPlan() : CTrimPassesBasePlan(kTypeNumber) {
  AddInput(ParameterId::TrimBoundaries, PlanLinkKind::Dependency);
  AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency);
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  DeclareInheritedModel();
  DeclareParameters(kTypeNumber);
}

void CToolpathEditingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(1);
  CTrimPassesBasePlan::Write(archive);
}

void CToolpathEditingPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, 1);
  CTrimPassesBasePlan::Read(archive);
}

CTrimPassesPlan::CTrimPassesPlan(std::int32_t type) : CTrimPassesBasePlan(type) {
  AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency);
  DeclareInheritedModel();
}

void CTrimPassesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(1);
  CTrimPassesBasePlan::Write(archive);
}

void CTrimPassesPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, 1);
  CTrimPassesBasePlan::Read(archive);
}

bool CTrimPassesPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CTrimPassesBasePlan::CreateOutputs(evaluator);
  // Adds a second passes collection after the edited one, which the base call has already added.
  return AddOutput(ParameterId::TrimmedOutPasses, CollectionType::MachiningPasses, true) && base;
}

// The qualified call bypasses virtual dispatch. A plain Write(archive) would return to the leaf's
// override, which calls this method again without end. The record opens with three words, for the
// leaf, CTrimPassesPlan and CTrimPassesBasePlan.
void CTrimPassesPlan::WriteLeaf(EntityArchive& archive) const {
  archive.WriteInt(1);
  CTrimPassesPlan::Write(archive);
}

// In a 4.0 archive the first word already belongs to CTrimPassesPlan; taking it as the leaf's
// would shift every later read by one word.
void CTrimPassesPlan::ReadLeaf(EntityArchive& archive) {
  // Software 4.0 wrote these plans without a version word of their own.
  if (!archive.IsVersion4_0()) ReadPlanRecordVersion(archive, 1);
  CTrimPassesPlan::Read(archive);
}

CTrimPassesToSurfacePlan::CTrimPassesToSurfacePlan() : CTrimPassesPlan(kTypeNumber) {
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  // The type number passed here is what separates the parameters of this plan from those of the
  // holder plan, whose constructor is otherwise alike.
  DeclareParameters(kTypeNumber);
}

CTrimPassesToHolderPlan::CTrimPassesToHolderPlan() : CTrimPassesPlan(kTypeNumber) {
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  DeclareParameters(kTypeNumber);
}
