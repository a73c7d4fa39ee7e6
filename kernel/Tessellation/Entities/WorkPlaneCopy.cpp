#include "Tessellation/Entities/WorkPlaneCopy.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/Entities/WorkPlane.h"

CEntityKey CreateWorkPlaneEntity(CEntityDatabase* database, const RealList& steps, int repeat) {
  CWorkPlaneTransform transform;
  transform.SetFromRealList(steps);
  CEntityKey key;
  {
    CEntityHolderW<CTessWorkPlane> workPlane(database, key, CTessWorkPlane::kTypeNumber);
    workPlane->SetTransformSteps(transform, repeat);
  }
  database->MarkEntityChanged(key);
  return key;
}

CEntityKey CopyThroughWorkPlane(CEntityDatabase* database, const CEntityKey& source, const CEntityKey& workPlane) {
  const CTypedDtbObjectPtrR<CTessGeometryBase> original(database, source, true);
  CEntityKey copy;
  {
    CEntityHolderW<CTessGeometryBase> made(database, copy, database->GetEntityTypeNumber(source));
    made->CopyFrom(*original.get(), &workPlane);
  }
  database->MarkEntityChanged(copy);
  return copy;
}
