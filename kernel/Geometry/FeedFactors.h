#pragma once
// Feed-rate factors: how much a plan's feed rate is scaled where the cutter turns a corner or follows an arc,
// so that the load on the cutter stays even; -1 marks a move too short to say. Waterline linking (plan type
// 5148) follows the cutter's edge on both sides of a bend; the other plans slow down on the inside only.

#include <cstdint>

#include "Geometry/Coordinates.h"

// The factor of a bend of radius R for a tool of radius r; `convex` is the inside of the bend.
double FeedFactorModel(std::int32_t planType, double r, double R, bool convex, double scale);
// An arc from start to end of radius R, its sense given by `largeSweep` (the arc turns against the axis).
double ArcFeedFactor(std::int32_t planType, double r, const CVector3d& start, const CVector3d& end, double R,
                     bool largeSweep, bool reverse, double scale);
// The corner at p1 between the XY edges p0 -> p1 and p1 -> p2.
double CornerFeedFactor(std::int32_t planType, double r, const CVector3d& p0, const CVector3d& p1, const CVector3d& p2,
                        bool reverse, double scale);
