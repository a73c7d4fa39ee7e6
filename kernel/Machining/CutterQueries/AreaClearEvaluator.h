#pragma once
// The tessellation evaluator of area-clearance, horizontal-area and core-roughing toolpaths: one level's region
// profiles joined by bridges into faces, with the room beyond each profile corner (the class lives beside the
// other area tool box sets, which its traversal shares).

#include "Machining/CutterQueries/ToolBoxAreaSets.h"

void RegisterAreaClearEvaluators();

// Directions at vertex position a of a closed polyline, not normalised: towards the next distinct vertex (an
// arc's start tangent when the next word is a centre) and towards the previous one (an arc's reversed end
// tangent).
CVector2d ForwardDirectionAt(const CMsArrayView& points, const CGridCView& polyline, int a);
CVector2d BackwardDirectionAt(const CMsArrayView& points, const CGridCView& polyline, int a);
