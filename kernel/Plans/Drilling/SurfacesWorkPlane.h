#pragma once
// The work plane a surfaces plan gives the plans that read its CAD geometry: a surface tessellation plan's own
// Workplane, or for a transformed tessellation its geometry plan's Workplane followed by its own.

#include "Database/EntityKey.h"
#include "Tessellation/Entities/WorkPlane.h"

class CEntityDatabase;

// False when the plan gives none (no such plan type, or its lists are empty).
bool SurfacesPlanTransform(CEntityDatabase* database, CEntityKey surfacesPlan, CWorkPlaneTransform& transform);
