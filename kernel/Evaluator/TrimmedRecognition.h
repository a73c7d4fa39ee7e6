#pragma once
// Narrows the cylinder or cone found on a base surface to the region its trimming boundary keeps, and tells
// whether that region still covers a full turn.

#include "Evaluator/CylinderConeRecognition.h"
#include "Geometry/Interval.h"

struct CTrimmedRegion {
  CInterval uRange;  // of the base surface
  CInterval vRange;
  // Analytic cylinders and cones of the readers run a fixed 2.5 past their rulings' ends.
  bool shrinkRuling = false;
  // Whether the trimming boundary's (u, v) box is known; without it the base answer stands.
  bool boundaryBoxKnown = false;
  CInterval uBox;
  CInterval vBox;
};

// `kind` and `result` are the base surface's answer; returns the trimmed answer and rewrites `result`.
int NarrowRecognitionToTrimmedRegion(int kind, CCylinderConeResult& result, const CTrimmedRegion& region,
                                     const CSurfacePointFunction& pointAt, double distanceTolerance);
