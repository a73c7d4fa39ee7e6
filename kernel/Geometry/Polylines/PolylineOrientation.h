#pragma once
// Turn sense of a closed planar polyline with arcs in the XY plane: +1 counter-clockwise, -1 clockwise,
// 2 undecidable (all examined points coincide, or the neighbour search met itself). Arcs are centre vertices
// (kind 4 clockwise, 5 counter-clockwise) between their start and end vertices.

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// Orientation of the whole polyline, decided at its extreme (least x, then least y) vertex.
int PolylineOrientation(const CMsArrayView& store, CGridCCursor& cursor);
// Local turn sense at the vertex at position p; the orientation when p is the extreme vertex.
int PolylineOrientationAt(const CMsArrayView& store, CGridCCursor& cursor, int p);
