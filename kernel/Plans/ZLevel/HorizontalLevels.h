#pragma once
// The heights at which a part has flat faces, for the horizontal area passes: the gentle facets of the
// machining model inside the boundaries' box and the plan's Z range, summed by height range, neighbouring
// ranges merged, and every range with enough flat area kept as a level of tool-tip heights, highest first.

#include <functional>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Interval.h"

class EvaSurfaceCollection;

// One flat-face height range in tool-tip heights.
struct HorizontalLevel {
  double zLo = 0.0;
  double zHi = 0.0;
  bool operator==(const HorizontalLevel&) const = default;
};

struct HorizontalLevelSearch {
  CBox3f boundaryBox;         // the XY box the faces are looked for in, widened by 10 on every side
  double thickness = 0.0;     // the axial thickness between face and tool tip
  double posZLo = 0.0, posZHi = 0.0;  // the searched range in tool-tip heights
  double slopeLimit = 0.0;    // the sine of the steepest slope that still counts as flat
  double flatAreaSize = 0.0;  // the least area a level needs
  // The gap below which two ranges merge; asked for only when some gap is not an overlap.
  std::function<double()> mergeEpsilon;
};

// Merges overlapping ranges and, one at a time, the closest pair of ranges nearer than the epsilon, until
// neither is left. `ranges` ascend by their upper ends; `areas` runs beside them.
void MergeHorizontalRanges(std::vector<CInterval>& ranges, std::vector<double>& areas,
                           const std::function<double()>& mergeEpsilon);

// The levels of the model, highest first; one information line per level found, in face heights.
std::vector<HorizontalLevel> DetectHorizontalLevels(EvaSurfaceCollection& model, const HorizontalLevelSearch& search);
