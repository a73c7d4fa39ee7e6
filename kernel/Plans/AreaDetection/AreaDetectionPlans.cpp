/*
 * Builds the plan entities: which inputs they depend on, which parameters they declare, and the
 * boundary collection they give out. The four detection plans differ here only in type number and
 * input list, which they pass to a common base constructor. That base also puts a class version in
 * front of the machining plan's record. The waterline plan derives from the machining plan
 * directly, so it has no such version and sets up its own inputs, parameters and output.
 */
#include "Plans/AreaDetection/AreaDetectionPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

CAreaDetectionPlan::CAreaDetectionPlan(std::int32_t planType, std::initializer_list<ParameterId> inputs)
    : CMachiningBasePlan(planType) {
  // The inputs are added in the order of the list, as dependencies, before the parameters of the
  // type are declared.
  for (const ParameterId input : inputs) AddInput(input, PlanLinkKind::Dependency);
  DeclareParameters(planType);
}

// The version goes first because Read checks it before handing the rest to the base; the two must
// keep the same order.
void CAreaDetectionPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CAreaDetectionPlan::Read(EntityArchive& archive) {
  // The check comes before the base reads, so a refused record leaves the machining plan's part
  // unread.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CAreaDetectionPlan::CreateOutputs(EvaPlan& evaluator) {
  // The boundary output is added only once the base has made its own outputs; a failure of either
  // is the result.
  return CMachiningBasePlan::CreateOutputs(evaluator) &&
         AddOutput(ParameterId::Boundaries, CollectionType::Boundary, true);
}

CDetectRestAreasPlan::CDetectRestAreasPlan()
    : CAreaDetectionPlan(kTypeNumber,
                         {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn, ParameterId::Surfaces}) {}

CDetectTheoreticalRestAreasPlan::CDetectTheoreticalRestAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces}) {}

CDetectShallowAreasPlan::CDetectShallowAreasPlan()
    : CAreaDetectionPlan(kTypeNumber, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces}) {}

CDetectContactAreasPlan::CDetectContactAreasPlan()
    : CAreaDetectionPlan(kTypeNumber,
                         {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}) {}

CWaterlinePlusParallelPencilPassesPlan::CWaterlinePlusParallelPencilPassesPlan() : CMachiningBasePlan(kTypeNumber) {
  for (const ParameterId input :
       {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::MachiningPassesIn})
    AddInput(input, PlanLinkKind::Dependency);
  using QuantityKind::Angle;
  using QuantityKind::Length;
  // Defaults and limits are given as text, with %1 standing for the value in the check: 37.5
  // passes a check with the limits 0 and 90.
  AddRealExpressionParameter(ParameterId::WppTransitionAngle, Angle, u"37.5", u"DDV_MinMaxReal(%1, 0, 90)");
  AddRealExpressionParameter(ParameterId::WppGeneralStepSize, Length, u"0.5", u"DDV_MinRealEx(%1, 0)");
  AddRealExpressionParameter(ParameterId::WppFinalStepSize, Length, u"0.5", u"DDV_MinRealEx(%1, 0)");
  AddIntParameter(ParameterId::WppNumberOfSteps, 5, u"DDV_MinInt(%1, 1)");
  AddRealExpressionParameter(ParameterId::WppTransitionOverlap, Angle, u"5", u"DDV_MinMaxReal(%1,0, 10)");
  AddExpressionParameter(ParameterId::WppHorizAreasReq, CMacroType::Bool, QuantityKind::None, u"false");
  DeclareParameters(kTypeNumber);
}

bool CWaterlinePlusParallelPencilPassesPlan::CreateOutputs(EvaPlan& evaluator) {
  return CMachiningBasePlan::CreateOutputs(evaluator) &&
         AddOutput(ParameterId::Boundaries, CollectionType::Boundary, true);
}
