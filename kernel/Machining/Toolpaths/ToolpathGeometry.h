#pragma once
// Toolpath-level geometry: setting a new toolpath's moves and box, its first and last positions, and the
// joining of its sub-paths into one.

#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Tessellation/Entities/TessBoundary.h"

class CEntityDatabase;

// Sets the first geometry key, the store and one polyline per view, and grows the box by every move.
void SetToolpathGeometry(CTessToolpath& toolpath, const CMsArrayView& store, const CGridCView* polylineViews,
                         int polylineCount, CEntityKey key);
// Grows the box by the moves of one polyline: all of them, or all but the break moves.
void AddPolylineToBox(CBox3f& box, const CMsArrayView& store, const CGridCView& polyline, bool allMoves);

// Sub-path 0 at vertex 0, and the last sub-path at its last vertex (kind unset). The toolpath must have a
// sub-path with a vertex.
SubpathPosition GetFirstPosition(const CTessToolpath& toolpath);
SubpathPosition GetLastPosition(const CTessToolpath& toolpath);
// The first vertex of the first sub-path is the last of the last sub-path.
bool EndsAtStart(const CTessToolpath& toolpath);
// A new toolpath of the same type whose one polyline joins every sub-path of the given one.
CEntityKey JoinToolpathSubpaths(CEntityDatabase* database, CEntityKey toolpathKey);
