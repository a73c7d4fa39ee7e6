/*
 * Runs the shallow-area and the cutter-contact detection. Both build the machining boxes first and
 * end in DetectAreas, which also stores the result. The contact run adds a step between: it may
 * adjust the cutter, derives a second cutter from it, and builds a box set over the protected
 * surfaces. That set takes over settings of the machining model, so the model must exist by then.
 */
#include "Database/EntityDatabase.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// The caller owns the silent scope, because the returned reference may be to it and has to outlive
// the stages.
CProgressScope& RunScope(CPlanProgress* progress, CProgressScope& silent) {
  return progress ? static_cast<CProgressScope&>(*progress) : silent;
}

}  // namespace

bool EvaAreaDetectShallowPlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = RunScope(progress, silent);
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.1f);
    // No extra margin is asked for; the widening for cutter and weave is done inside.
    BuildDetectionBoxSet(0.0, stage);
  }
  CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::DetectAreaAndOffsetStage, 1.0f);
  return DetectAreas(stage);
}

EvaAreaDetectCutterContactPlan::EvaAreaDetectCutterContactPlan(CEntityDatabase* database, const CEntityKey& key,
                                                               const CPlanRecord* record)
    : EvaAreaDetectPlan(database, key, record) {
  // Switches on the test against the protected surfaces, whether or not the plan names some.
  constraintCheck = true;
}

bool EvaAreaDetectCutterContactPlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = RunScope(progress, silent);
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.1f);
    BuildDetectionBoxSet(0.0, stage);
  }
  // The cutter changes after the machining boxes are built but before secondCutter is derived, so
  // the protected surfaces are tested with the adjusted shape.
  if (ReadBool(ParameterId::BoundaryOffsetContactEnable)) cutter.SetFlatBulge(ReadReal(ParameterId::FlatBulgeFac));
  const CEntityKey protectedPlan = ReadPlanKey(ParameterId::ProtectedSurfaces);
  // Protected surfaces are optional: without them, or when their plan has no tessellations,
  // detection runs with no protected model.
  if (!protectedPlan.IsNull()) {
    // The clearance wanted from the protected surfaces goes into the cutter, not into the
    // surfaces.
    secondCutter = CCutterShape::ConstructOffset(cutter, 0.0, ReadReal(ParameterId::ConstraintSurfaceThickness), 0.0);
    CEntityKey tessellations;
    {
      const CEntityHolderR<CPlanBase> plan(GetDatabase(), protectedPlan, true);
      tessellations = plan->GetOutputKey(ParameterId::Tessellations);
    }
    if (!tessellations.IsNull()) {
      protectedModel.Assign(CreateTessEvaluator(GetDatabase(), tessellations, SurfaceRotation(), Depth()));
      // The facet flag and floor height are copied from the machining model so that both models
      // are treated alike.
      protectedModel->Grid().facetListFlag = model->Grid().facetListFlag;
      // Grid and model both get the radii of the offset cutter; they have to agree with each other
      // and with secondCutter.
      protectedModel->Grid().cutter = CCutterShape(secondCutter.radius, secondCutter.cornerRadius);
      protectedModel->cutterRadius = secondCutter.radius;
      protectedModel->cornerRadius = secondCutter.cornerRadius;
      protectedModel->Grid().smoothingFlag = false;
      protectedModel->floorHeight = model->floorHeight;
      // The x of the last profile entry, or 0 for a cutter without a profile table, as back()
      // needs an entry.
      const double reach = cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x;
      // With tolerance 0.01, cutter radius 5, weave resolution 1 and no profile, the margin is
      // 0.01 + 2 * (5 + 1) = 12.01 around the boundaries.
      const float margin =
          static_cast<float>(ReadReal(ParameterId::MachFibreEndpointTolerance) +
                             2.0 * (cutter.radius + ReadReal(ParameterId::MachWeaveResolution)) + reach);
      CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.2f);
      BuildProtectedBoxSet(boundaryEvaluator->box, margin, stage);
    }
  }
  CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::DetectAreaAndOffsetStage, 1.0f);
  return DetectAreas(stage);
}
