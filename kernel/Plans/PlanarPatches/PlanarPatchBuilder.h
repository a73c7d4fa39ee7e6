#pragma once
// Flat faces the part model does not have: every region of a boundary collection (an outer boundary and its
// holes) becomes a trimmed plane at one height, optionally turned by the tool rotation, made of the IGES
// entities that imported trimmed surfaces use, so tessellation and machining treat them alike.

#include "Database/Lists.h"
#include "Plans/Passes/PlanarPatchPlan.h"

class CEntityDatabase;
class CProgressScope;

// Appends the keys of the trimmed surfaces (IGES 144) to `result`, one per region in region order. On a
// failure every entity made so far is taken out of the database again before the exception passes on.
void BuildPlanarPatches(EntityList& result, CEntityDatabase* database, const CPlanarPatchRequest& request,
                        CProgressScope& progress);
