#pragma once
// The side outline of a cutter from its tool values: the flank from the corner up to the flute length, then a
// shoulder and shank or a plain body up to the body length, then the holder from its (diameter, height)
// pairs. Heights are measured up from the tool tip; the corner arc itself is no segment.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Curves/CutterShape.h"

// Appends the outline to `profile` and sets `cuttingSegmentCount` to the number of cutter segments (2 or 3);
// the holder segments follow them. The holder pairs stand above the body length; an odd last value is ignored.
void BuildCutterProfile(std::vector<CutterProfileSegment>& profile, std::int32_t& cuttingSegmentCount,
                        double shaftRadius, double cornerRadius, double taperAngle, double fluteLength,
                        double shankRadius, std::int32_t fluteBodyState, double bodyLength, const RealList& holder);
