/*
 * Reads Workplane parameter lists from plans and turns them into one transform, choosing by the
 * type of the surfaces plan. A plan without such a list yields an empty one, and if nothing is
 * found the result is false with the caller's transform untouched.
 */
#include "Plans/Drilling/SurfacesWorkPlane.h"

#include "Database/EntityDatabase.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr std::int32_t kSurfaceTessellation = 5156;
constexpr std::int32_t kTransformedGeometry = 5197;

// The Workplane list of a plan; empty when it has none.
RealList WorkplaneOf(CEntityDatabase* database, CEntityKey plan) {
  RealList values;
  // A null key counts as an empty list, so a transformed plan without a geometry plan still uses
  // its own.
  if (plan.IsNull()) return values;
  EvaPlan evaluator(database, plan, 1);
  if (evaluator.HasParameter(ParameterId::Workplane)) evaluator.GetListParameter(ParameterId::Workplane, values);
  return values;
}

}  // namespace

bool SurfacesPlanTransform(CEntityDatabase* database, CEntityKey surfacesPlan, CWorkPlaneTransform& transform) {
  if (surfacesPlan.IsNull()) return false;
  switch (database->GetEntityTypeNumber(surfacesPlan)) {
    case kSurfaceTessellation: {
      const RealList own = WorkplaneOf(database, surfacesPlan);
      if (own.IsEmpty()) return false;
      transform.SetFromRealList(own);
      return true;
    }
    case kTransformedGeometry: {
      CEntityKey geometryPlan;
      {
        const CEntityHolderR<CPlanBase> plan(database, surfacesPlan, true);
        geometryPlan = plan->GetInputKey(ParameterId::Geometry);
      }
      const RealList first = WorkplaneOf(database, geometryPlan);
      const RealList second = WorkplaneOf(database, surfacesPlan);
      if (first.IsEmpty() && second.IsEmpty()) return false;
      if (first.IsEmpty()) {
        transform.SetFromRealList(second);
        return true;
      }
      // The geometry plan's steps come first, because order changes the result: (1,0) turned by 90
      // degrees and then moved 5 along X is (5,1), but moved first it ends at (0,6).
      transform.SetFromRealList(first);
      if (!second.IsEmpty()) {
        CWorkPlaneTransform after;
        after.SetFromRealList(second);
        transform.AppendSteps(after);
      }
      return true;
    }
    default: return false;
  }
}
