#pragma once
// Replaces the arcs of polylines by chords within a tolerance: every point is copied into a new point store and
// the copy is a compact polyline over consecutive new points, without the input's kind and marker bits. Planar
// arcs (centre kinds 4 and 5) and arcs in a vertical plane (kinds 6 and 7) have their own tolerances.

#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// Appends the linearised polyline to `output` and its points to `outputStore`. An output tag of 0 takes the
// input's tag. A centre vertex at either end of the polyline has no arc to describe and is copied as a point.
void LineariseGridC(CGridCCursor& cursor, const CMsArrayView& inputStore, double planarTolerance,
                    double verticalTolerance, WorkGridC& output, WorkMsArray& outputStore);

// One output polyline per input, in order, all over the one output store.
void LineariseGridCList(const GridC* polylines, int count, const CMsArrayView& inputStore, double planarTolerance,
                        double verticalTolerance, std::vector<WorkGridC>& outputs, WorkMsArray& outputStore);
