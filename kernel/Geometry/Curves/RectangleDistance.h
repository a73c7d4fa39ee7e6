#pragma once
// Distances from points and segments to axis-aligned rectangles given by their x and y ranges.

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Geometry/Curves/Segment.h"

// 0 inside or on the rectangle.
double PointRectDistanceSquared(const CInterval& xRange, const CInterval& yRange, const CVector2d& p);
// The parameter along start-end nearest the rectangle and the squared distance; where the segment meets the
// rectangle, the middle of the part inside it with distance 0.
CClosestParam SegmentRectClosestParam(const CInterval& xRange, const CInterval& yRange, const CVector2d& start,
                                      const CVector2d& end);
