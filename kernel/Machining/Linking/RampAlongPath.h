#pragma once
// A ramp that enters a fragment on a straight slope along its source toolpath's polyline: walking back from
// the fragment's start the height rises by the slope per unit of XY length until it reaches the ramp's top;
// the tool travels the list the other way, down to the start.

#include <cstdint>
#include <list>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Runtime/Memory/HeapAllocator.h"

class ToolpathBuilder;

struct CRampPoint {
  CRampPoint(const CVector3d& point_, std::int32_t arcMark_) : point(point_), arcMark(arcMark_) {}
  CVector3d point;
  // 0 for a path point; +1 or -1 for the centre of the arc joining its neighbours (-1: clockwise in list order).
  std::int32_t arcMark = 0;
};

struct CRampEnd {
  CRampEnd() = default;
  CRampEnd(const CVector3d& point_, const CVector2d& direction_) : point(point_), direction(direction_) {}
  CVector3d point;
  CVector2d direction;  // not normalised
};

// The ramp's top end first, the fragment's start last.
using RampPointList = std::list<CRampPoint, HeapAllocator<CRampPoint>>;

// Builds the ramp from `start` (its id the vertex index) up to height `top`, walking the sub-path's vertices
// forward or backward and wrapping at both ends. False, with the list emptied, when the walk cannot reach the
// top in a bounded number of laps of the sub-path (no XY progress over a lap, a slope too small for the
// height, a slope that is not positive): the caller then enters with its plain lead.
bool BuildRampAlongPath(CRampEnd& end, RampPointList& list, const CMsArrayView& points, CGridCCursor& codes,
                        const CToolpathFragEnd& start, double top, double slope, bool forward);

// The list as one profile: lines between path points, XY arcs around the centres.
void AddRampPoints(ToolpathBuilder& builder, const RampPointList& list);

// More laps than this of one sub-path are no ramp but a sign of a slope that cannot reach its top.
inline constexpr int kMaxRampLaps = 1000;
