#pragma once
// The surfaces a machining plan drops its cutter on, from the plan named as its Surfaces: that plan's
// tessellations; for a plan of plans, those of every plan in it; for a stock model, the stock and the part
// the stock's toolpaths were cut over, so that machining the rest never goes into the part where the stock's
// facets between its nodes dip below it. More than one collection is gathered into a new surface collection.

#include "Database/EntityKey.h"

class CEntityDatabase;

// Null when the plan gives no tessellations.
CEntityKey MachinedSurfaces(CEntityDatabase* database, CEntityKey surfacesPlan);
