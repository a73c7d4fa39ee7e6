#pragma once
// Grows a box over one polyline: segments by their end points, planar and vertical arcs (centre vertices
// between two points) by their extent.

#include "Geometry/Box3f.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// A polyline of fewer than two vertices adds nothing.
void ExtendBoxByPolyline(CBox3f& box, const CMsArrayView& store, const CGridCView& polyline);
