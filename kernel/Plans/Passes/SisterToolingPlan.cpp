/*
 * Declares the parameters, archive layout and output of the plan that divides a linked toolpath
 * among identical tools. Several parameters are macro expressions that read through the input
 * toolpath plan, so their values follow that plan. The registered factory creates a bare instance,
 * whose constructor has already declared everything before Read fills it.
 */
#include "Plans/Passes/SisterToolingPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

CToolpathSisterToolingPlan::CToolpathSisterToolingPlan() : CMachiningBasePlan(kTypeNumber) {
  AddInput(ParameterId::ToolpathIn, PlanLinkKind::Dependency);
  AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  DeclareParameters(kTypeNumber);
  const auto entity = [this](ParameterId id, const char16_t* expression) {
    AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None, expression);
  };
  // The surfaces, boundaries and ramp height are those of the plans behind the divided toolpath.
  entity(ParameterId::Surfaces, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6831)");
  entity(ParameterId::ConstraintBoundaries, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6977)");
  AddIntParameter(ParameterId::NumberSisterTools, 1, u"DDV_MinInt(%1, 1)");
  // The upper limit is itself a parameter: with NumberSisterTools at 3, indices 1 to 3 pass and 4
  // is refused.
  AddIntParameter(ParameterId::IndexSisterTool, 1, u"DDV_MinMaxInt(%1, 1, NumberSisterTools())");
  AddRealParameter(ParameterId::SearchLeadOutDistance, QuantityKind::Length, 1000.0, u"DDV_MinDistance(%1, 0.)");
  AddRealExpressionParameter(ParameterId::LinkRampHeightOffset, QuantityKind::Length, u"EvaluateR(ekToolpathIn, 6956)",
                             u"DDV_MinDistance(%1, 0)");
  // The surface and boundary expressions above go through this same entity, 6832 of the input
  // plan.
  entity(ParameterId::MachiningPasses, u"EvaluateE(ekToolpathIn, 6832)");
}

void CToolpathSisterToolingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CToolpathSisterToolingPlan::Read(EntityArchive& archive) {
  // The test is for equality, so raising kClassVersion also refuses archives written under the old
  // number.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CToolpathSisterToolingPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  // AddOutput stands left of && so that it runs even when the base call returned false.
  return AddOutput(ParameterId::Toolpath, CollectionType::Toolpath) && base;
}

void RegisterSisterToolingPlan() {
  RegisterEntityClass(CToolpathSisterToolingPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CToolpathSisterToolingPlan(); });
}
