#pragma once
// Which way closed (u, v) loops turn and which of them holds the others. A loop is a list of index words over
// one point list, closed by repeating its first word. Both trimming roads use these to settle a face's
// exterior loop.

#include <span>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/BoxedVertexList.h"

// +1 counter-clockwise, -1 clockwise, -2 when the loop encloses no area.
int LoopOrientation(std::span<const CVector2d> points, const std::vector<CGridVal>& words);

// The first of the first n loops that holds a point inside each other loop; -1 when none does. degenerate is
// set when one of them encloses no area.
int LoopHoldingAllOthers(std::span<const CVector2d> points, std::span<const CBoxedVertexList> loops, int n,
                         bool& degenerate);
