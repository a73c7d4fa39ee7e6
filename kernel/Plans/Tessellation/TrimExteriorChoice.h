#pragma once
// The exterior loop of a trimmed surface on the parameter-space road, settled as the grid road settles it.
// A bounded surface (143) names no exterior: before its grid is laid out it takes the loop that holds all the
// others (318 when its only loop turns clockwise); when none holds the others every loop is a hole (152) and
// the face is the surface's domain outside them. A named exterior that lies inside another of the loops is
// warned about (151); the regions come from the loops' crossings, so the label changes nothing else. Loops
// that are not curves in parameter space leave everything as it is.

#include <vector>

#include "Geometry/Coordinates.h"

class CEntityDatabase;
struct SurfaceTriangulationJob;

// Once per job: a retry at half the tolerance finds the exterior already taken over by the evaluator.
void SettleBoundedSurfaceExterior(SurfaceTriangulationJob& job, CEntityDatabase* database, double chordTolerance);
// Once per job, over the (u, v) of the linearised loops, the named exterior first.
void CheckNamedExterior(SurfaceTriangulationJob& job, CEntityDatabase* database,
                        const std::vector<const std::vector<CVector2d>*>& loops);
