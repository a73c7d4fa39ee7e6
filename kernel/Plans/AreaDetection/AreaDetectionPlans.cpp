#include "Plans/AreaDetection/AreaDetectionPlans.h"

#include "Database/Archive/EntityArchive.h"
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

CWaterlinePlusParallelPencilPassesPlan::CWaterlinePlusParallelPencilPassesPlan() : CMachiningBasePlan(kTypeNumber) {
  for (const std::int32_t input : {ids::ConstraintBoundaries, ids::Surfaces, ids::MachiningPassesIn})
    AddInput(input, PlanLinkKind::Dependency);
  using QuantityKind::Angle;
  using QuantityKind::Length;
  AddRealExpressionParameter(7609, Angle, u"37.5", u"DDV_MinMaxReal(%1, 0, 90)");
  AddRealExpressionParameter(7610, Length, u"0.5", u"DDV_MinRealEx(%1, 0)");
  AddRealExpressionParameter(7611, Length, u"0.5", u"DDV_MinRealEx(%1, 0)");
  AddIntParameter(7612, 5, u"DDV_MinInt(%1, 1)");
  AddRealExpressionParameter(7613, Angle, u"5", u"DDV_MinMaxReal(%1,0, 10)");
  AddExpressionParameter(7629, CMacroType::Bool, QuantityKind::None, u"false");
  DeclareParameters(kTypeNumber);
}

bool CWaterlinePlusParallelPencilPassesPlan::CreateOutputs(EvaPlan& evaluator) {
  return CMachiningBasePlan::CreateOutputs(evaluator) && AddOutput(ids::Boundaries, CollectionType::Boundary, true);
}
