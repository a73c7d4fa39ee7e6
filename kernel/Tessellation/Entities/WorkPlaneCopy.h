#pragma once
// Carrying tessellations through a work plane: the plans that do it make one work-plane entity per run from
// their step list and copy each source entity through it into a new entity of the source's type.

#include "Database/EntityKey.h"
#include "Database/Lists.h"

class CEntityDatabase;

// A new work-plane entity holding `steps` (five values per step) `repeat` times over.
CEntityKey CreateWorkPlaneEntity(CEntityDatabase* database, const RealList& steps, int repeat);

// A new entity of the source's type with the source's attributes and its geometry moved through the work plane.
CEntityKey CopyThroughWorkPlane(CEntityDatabase* database, const CEntityKey& source, const CEntityKey& workPlane);
