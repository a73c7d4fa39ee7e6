#pragma once
// The grid surface tessellations of CAD surfaces, made from the surface's net: the untrimmed surface over its
// whole parameter rectangle (5030) and the trimmed surface inside its trimming pcurves (5032, or 5042 when
// the trimming went wrong). Both refine the net's grid until the cells keep to the chordal tolerance.

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

class CEntityDatabase;
class EvaSurface;
class EvaTrimmedSurface;

CEntityKey CreateUntrimmedSurfaceTessellation(CEntityDatabase* database, EvaSurface& surface, CEntityKey netKey,
                                              const CTrimSurfaceSettings& settings);
CEntityKey CreateTrimmedSurfaceTessellation(CEntityDatabase* database, EvaTrimmedSurface& surface, CEntityKey netKey,
                                            const EntityList& pcurveKeys, double convergenceLimit,
                                            const CTrimSurfaceSettings& settings);
// The source entity's attributes (name, number, colour) onto a tessellation made from it; nothing when the
// source has none.
void CopyAttributes(CEntityDatabase* database, CEntityKey from, CEntityKey to);
