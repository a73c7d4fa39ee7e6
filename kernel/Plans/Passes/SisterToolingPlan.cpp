#include "Plans/Passes/SisterToolingPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kToolpathIn = 6966;
constexpr std::int32_t kProtectedSurfaces = 7288;
constexpr std::int32_t kSurfaces = 6831;
constexpr std::int32_t kConstraintBoundaries = 6977;
constexpr std::int32_t kNumberSisterTools = 7342;
constexpr std::int32_t kIndexSisterTool = 7343;
constexpr std::int32_t kSearchLeadOutDistance = 7345;
constexpr std::int32_t kLinkRampHeightOffset = 6956;
constexpr std::int32_t kMachiningPasses = 6832;
constexpr std::int32_t kToolpath = 6960;

}  // namespace

CToolpathSisterToolingPlan::CToolpathSisterToolingPlan() : CMachiningBasePlan(kTypeNumber) {
  AddInput(kToolpathIn, PlanLinkKind::Dependency);
  AddInput(kProtectedSurfaces, PlanLinkKind::Dependency);
  DeclareParameters(kTypeNumber);
  const auto entity = [this](std::int32_t id, const char16_t* expression) {
    AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None, expression);
  };
  // The surfaces, boundaries and ramp height are those of the plans behind the divided toolpath.
  entity(kSurfaces, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6831)");
  entity(kConstraintBoundaries, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6977)");
  AddIntParameter(kNumberSisterTools, 1, u"DDV_MinInt(%1, 1)");
  AddIntParameter(kIndexSisterTool, 1, u"DDV_MinMaxInt(%1, 1, NumberSisterTools())");
  AddRealParameter(kSearchLeadOutDistance, QuantityKind::Length, 1000.0, u"DDV_MinDistance(%1, 0.)");
  AddRealExpressionParameter(kLinkRampHeightOffset, QuantityKind::Length, u"EvaluateR(ekToolpathIn, 6956)",
                             u"DDV_MinDistance(%1, 0)");
  entity(kMachiningPasses, u"EvaluateE(ekToolpathIn, 6832)");
}

void CToolpathSisterToolingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CToolpathSisterToolingPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CToolpathSisterToolingPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  return AddOutput(kToolpath, CollectionType::Toolpath) && base;
}

void RegisterSisterToolingPlan() {
  RegisterEntityClass(CToolpathSisterToolingPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CToolpathSisterToolingPlan(); });
}
