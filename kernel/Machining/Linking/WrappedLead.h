#pragma once
// A vertical lead wrapped onto a fragment's track: in plan it follows the fragment's moves, in elevation a
// circle of radius R (height against the horizontal distance along the path). A lead-in comes down the
// circle onto the fragment, a lead-out climbs it; on a closed fragment whole laps may be added.

#include "Geometry/Coordinates.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"

class EvaToolpathFrag;
class ToolpathBuilder;
class ToolpathMoveIterator;

// The lead over the stretch fromEnd..toEnd and `laps` whole laps (before the stretch for a lead-out, after it
// for a lead-in). `offset` is the horizontal distance left to the circle's vertical line at the far end,
// `angleOffset` the lead-in's starting angle below a right angle, `lift` a height added to every point written.
void AddWrappedLead(ToolpathBuilder& builder, const EvaToolpathFrag& frag, const CToolpathFragEnd& fromEnd,
                    const CToolpathFragEnd& toEnd, const CVector3d& start, double R, int laps, bool descending,
                    double offset, double angleOffset, double lift);

// The iterator's moves as lead moves; current, next, centre, run and angle carry the lead from move to move.
void AddWrappedLeadMoves(ToolpathBuilder& builder, ToolpathMoveIterator& iterator, CVector3d& current, CVector3d& next,
                         CVector3d& centre, double R, double& run, double& angle, bool descending, double lift);
