#pragma once
// How large the grid triangulation of a surface will be, judged from a coarse sampling before any of it is
// built: a surface of wild or broken values would otherwise refine for minutes until its grid is full.

#include "Geometry/Interval.h"

class EvaSurface;

struct GridSizeEstimate {
  // Infinite when a sample of the surface is not a finite point.
  double gridPoints = 0.0;
  double triangles = 0.0;
};

// The grid values the tolerance and the cell size ask for over u x v: each sampled step of the surface is cut
// into as many chords as its bend over the tolerance (the square root of their ratio) or its length over
// `maxCellSize` (at most `maxSplitsForCellSize`; no limit when `maxCellSize` is not positive) ask for.
GridSizeEstimate EstimateGridSize(EvaSurface& surface, const CInterval& u, const CInterval& v, double tolerance,
                                  double maxCellSize, int maxSplitsForCellSize);
