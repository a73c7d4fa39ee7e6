#pragma once
// The level step of the horizontal area passes: the next region of the level stack moved to its next flat
// level and cut down to the flat area there. Two slices of the region, just above and just below the flat,
// give the area where the tool stands on the flat; the slices' boundary splits into wall runs (stopped by a
// surface at or above the upper slice) and tip runs (where the flat ends), which are swept with their own
// cutters to keep the area off the walls and to grow or shrink it across the open edges.

#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Plans/ZLevel/HorizontalLevels.h"

class CProgressScope;
class CWeave;
class CZLevelState;

// The plan values the level step reads.
struct FlatRegionSettings {
  double machWeaveResolution = 0.0;
  double slopeLimit = 0.0;  // StepDownInflexionGradient
  double epsilonAbove = 0.0;
  double epsilonBelow = 0.0;
  double wallEdgeOffsetOut = 0.0;
  double tipEdgeOffsetIn = 0.0;
  double thickness = 0.0;           // ToolThicknessZ
  double inflexionTolerance = 0.0;  // the evaluator's, a hundredth of the stepdown's for this plan
  double avoidanceMargin = 0.0;
  bool resolveAmbiguous = false;
};

// The boundary loops of the weave into the builders at height z, each vertex marked where its crossing has a
// cutter contact lower than `limit` above the tool tip (the tip builder) or not (the wall builder). Without a
// wall builder every vertex with a contact is marked in the tip builder, whatever its height.
void WeaveToEdgeBuilders(CWeave& weave, ToolpathBuilder& tip, ToolpathBuilder* wall,
                         const ToolpathBuilderParameters& parameters, double limit, double z);

// Covers the weave's fibres along the polyline's segments and arcs with the weave's cutter; a vertex with the
// break marker starts a new run.
void SweepPolylineIntoWeave(CWeave& weave, const CMsArrayView& store, const CGridCView& polyline);

// Takes the stack's entry with the smallest pocket size, moves it to its next level and cuts its region down
// to that level's flat area, with its pockets built; false (the entry removed) when it has no level left. The
// level builders (tip runs into the first, wall runs into the second) are working storage.
bool HackWeaveAtLevel(CZLevelState& state, const std::vector<HorizontalLevel>& levels,
                      const FlatRegionSettings& settings, ToolpathBuilder (&levelBuilders)[2],
                      const ToolpathBuilderParameters& builderParameters, CProgressScope& progress);
