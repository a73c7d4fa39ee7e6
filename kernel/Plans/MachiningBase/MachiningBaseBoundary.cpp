/*
 * Finds the region a plan machines within and supplies the parameter reads that the plan bases
 * share. The constructor resolves a boundary collection through GetBoundariesKey, builds an
 * evaluator over it and then sets the arc tolerance on that evaluator. For core roughing the
 * collection is a new one made from an enlarged box. Missing answers and missing boundaries end in
 * a CPlanAbortException, so a caller gets either a usable value or no return at all.
 */
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

}  // namespace

// The parameter id is itself looked up as a string resource, so an id passed here needs a string
// of its own for the message to name it.
void AbortUnansweredParameter(ParameterId id) {
  throw CPlanAbortException(FormatResourceString(MessageId::UnansweredParameter, LoadResourceString(id)));
}

void AbortUnavailable(const char16_t* call, const char16_t* from) {
  throw CPlanAbortException(FormatResourceString(MessageId::Unavailable, CString(call), CString(from)));
}

void AbortPlan(MessageId messageId) { throw CPlanAbortException(LoadResourceString(messageId)); }

EvaMachBoundaryBasePlan::EvaMachBoundaryBasePlan(CEntityDatabase* database, const CEntityKey& key,
                                                 const CPlanRecord* record)
    : EvaMachBoundaryBasePlan(database, key, record, false) {}

EvaMachBoundaryBasePlan::EvaMachBoundaryBasePlan(CEntityDatabase* database, const CEntityKey& key,
                                                 const CPlanRecord* record, bool acceptEmpty)
    : EvaPlan(database, key, record) {
  const CEntityKey boundariesKey = GetBoundariesKey(database, key);
  if (boundariesKey.IsNull()) AbortPlan(MessageId::NoBoundariesWereProvidedFor);
  // A fixed quaternion is used here, not the SurfaceRotation that the machining model is built
  // with.
  boundaries.Assign(CreateTessEvaluator(database, boundariesKey, CQuaternion(0, 0, 0, 1), Depth()));
  // This plain pointer refers to the object held by boundaries and must be set again if that
  // holder is ever reassigned.
  boundaryEvaluator = boundaries.get();
  // acceptEmpty forgives only an evaluator without fragments; a null collection key has already
  // ended the plan above.
  if (boundaryEvaluator->frags.empty() && !acceptEmpty) AbortPlan(MessageId::NoBoundariesWereProvidedFor);
  boundaryEvaluator->arcTolerance = ReadReal(ParameterId::MachBoundaryArcTolerance);
}

EvaMachBoundaryBasePlan::~EvaMachBoundaryBasePlan() = default;

// The constraint is read from this object's own parameters; the plan key serves only the type test
// that decides on the enlarged rectangle. A null result is left to the caller to refuse.
CEntityKey EvaMachBoundaryBasePlan::GetBoundariesKey(CEntityDatabase* database, const CEntityKey& plan) {
  const CEntityKey constraint = ReadPlanKey(ParameterId::ConstraintBoundaries);
  if (constraint.IsNull()) return {};
  CEntityKey collection;
  {
    // The inner scope ends this hold on the constraint plan before the collections are opened.
    const CEntityHolderR<CPlanBase> constraintPlan(database, constraint, true);
    collection = constraintPlan->GetOutputKey(ParameterId::Boundaries);
  }
  if (collection.IsNull() || database->GetEntityTypeNumber(plan) != machining_plan_types::CoreRoughingPasses)
    return collection;

  // Core roughing clears around the part as well: the XY extent tripled about its centre.
  const CEntityHolderR<CTessBoundaryCollection> source(database, collection, true);
  const CBox3f box = source->Box();
  // Without boundaries there is no extent to triple: the collection is refused as for any other plan.
  if (box.IsEmpty()) return collection;
  const float w = box.xmax - box.xmin, h = box.ymax - box.ymin;
  CBox3f grown;
  // With x from 10 to 30, w is 20 and the grown box runs from -10 to 50, which is 60 wide. Z keeps
  // its extent.
  grown.AddPoint(CVector3f(box.xmin - w, box.ymin - h, box.zmin));
  grown.AddPoint(CVector3f(box.xmax + w, box.ymax + h, box.zmax));
  const CEntityKey rectangle = BoundaryFromBox(database, grown, false);
  CEntityKey tripled;
  // The key goes in null and is returned as the new collection's key, so this holder has to be
  // constructed first.
  CEntityHolderW<CTessBoundaryCollection> target(database, tripled, CollectionType::Boundary);
  if (!rectangle.IsNull()) target->Add(rectangle);
  target->CopyDataFrom(*source);
  return tripled;
}

// The initial value never reaches the caller: either GetParameter answers or the abort throws. The
// other typed reads follow the same pattern.
bool EvaMachBoundaryBasePlan::ReadBool(ParameterId id) {
  bool value = false;
  if (!GetParameter(id, value)) AbortUnansweredParameter(id);
  return value;
}

std::int32_t EvaMachBoundaryBasePlan::ReadInt(ParameterId id) {
  std::int32_t value = 0;
  if (!GetParameter(id, value)) AbortUnansweredParameter(id);
  return value;
}

double EvaMachBoundaryBasePlan::ReadReal(ParameterId id) {
  double value = 0.0;
  if (!GetParameter(id, value)) AbortUnansweredParameter(id);
  return value;
}

double EvaMachBoundaryBasePlan::ReadAngle(ParameterId id) { return DegreesToRadians(ReadReal(id)); }

RealList EvaMachBoundaryBasePlan::ReadRealList(ParameterId id) {
  RealList value;
  if (!GetListParameter(id, value)) AbortUnansweredParameter(id);
  return value;
}

// The parameter takes precedence over the input. One that exists but cannot be answered ends the
// plan and does not fall back to the input.
CEntityKey EvaMachBoundaryBasePlan::ReadPlanKey(ParameterId id) {
  if (HasParameter(id)) {
    CEntityKey key;
    if (!GetParameter(id, key)) AbortUnansweredParameter(id);
    return key;
  }
  return Plan().HasInput(id) ? Plan().GetInputKey(id) : CEntityKey();
}
