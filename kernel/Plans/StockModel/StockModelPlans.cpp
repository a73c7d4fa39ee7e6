/*
 * Declares the inputs, archive record and output shared by both stock model plans; the type number
 * tells them apart.
 */
#include "Plans/StockModel/StockModelPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

CStockModelPlanBase::CStockModelPlanBase(std::int32_t planType) : CMachiningBasePlan(planType) {
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency, {}, true);
  AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency, {}, true);
  DeclareStockParameters(planType);
}

void CStockModelPlanBase::Write(EntityArchive& archive) const {
  // The version precedes the base record, and Read must take them in the same order.
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CStockModelPlanBase::Read(EntityArchive& archive) {
  // Any version other than the current one throws before the base record is touched.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CStockModelPlanBase::CreateOutputs(EvaPlan& evaluator) {
  // The base outputs come first, and a failure there skips this one. The last argument is true
  // only for the slice plan.
  return CMachiningBasePlan::CreateOutputs(evaluator) &&
         AddOutput(ParameterId::Tessellations, CollectionType::Surface, GetTypeNumber() == 5211);
}
