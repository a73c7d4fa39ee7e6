#pragma once
// The chords that draw an arc: the sweep halved (at most eight times) until a piece's sagitta lies below the
// tolerance. The points after the start are handed out in order, the end last and exactly as given.

#include <functional>

#include "Geometry/Coordinates.h"

// A horizontal arc seen from +Z whose height runs linearly from start to end; radius from the centre to the end.
void ArcXYChordPoints(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                      double tolerance, const std::function<void(const CVector3f&)>& point);
// An arc in a vertical plane.
void Arc3DChordPoints(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      double tolerance, const std::function<void(const CVector3f&)>& point);
