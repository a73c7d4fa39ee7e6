#pragma once
// Turns a parametric surface into a net of iso-parameter lines through a grid of parameter values, each line
// traced so that its chords keep to the tessellation tolerances; the net keeps the (u, v) of every point.

#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Interval.h"

class CEntityDatabase;
class CTessTolerances;
class EvaSurface;

struct CSimpleNetSettings {
  double minParameterStep = 0.0;
  // 0 for an untrimmed surface, else the number of trimming boundaries.
  int boundaryCount = 0;
  // The node budget of each traced interval.
  int maxNodesPerPatch = 0;
};

// The key of the new CTessSimpleNet (5020); flagged, with warning 305, when a trace ran out of its budget.
CEntityKey CreateSimpleNet(CEntityDatabase* database, EvaSurface& surface, const CTessTolerances& tolerances,
                           const CSimpleNetSettings& settings);

// k < 2 leaves the values; otherwise k - 1 values are interpolated between every two.
void SubdivideParameterSequence(std::vector<double>& values, int k);
// The grid values of one direction: the break points, subdivided when there are at most three, or the
// range ends when the surface reports none.
std::vector<double> NetParameterValues(const std::vector<double>& breaks, int breakCount, const CInterval& range,
                                       int boundaryCount);
