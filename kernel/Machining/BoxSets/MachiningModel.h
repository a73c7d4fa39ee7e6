#pragma once
// The machining model of a finishing plan over part surfaces: the box set laid over the part with facet lists,
// the model cutter, prepared areas and edge tables, sized from the cutter, and its skip spans.

#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"
#include "Runtime/ProgressScope.h"

class EvaBoxSet;

// The lowest height the model gives a cutter over `partBox`, the start of every drop.
float MachiningFloorHeight(const CBox3f& partBox, const CCutterShape& cutter);
// Builds `set` over the XY box of the part: cells of max(1, R / 5), a margin of two cells, the cutter's reach
// and 0.1, and the heights from below the floor to above the part; no thickness and no smoothing.
void BuildMachiningModel(EvaBoxSet& set, const CCutterShape& cutter, const CBox3f& partBox, CProgressScope& progress);
