#pragma once
// The circle of a probing task: an average over circles through spread triples of its points, fitted once to
// the nominal points and once to the measured ones.

#include <vector>

#include "Geometry/Coordinates.h"

struct CCircleTaskFit {
  CVector3d nominalCentre, measuredCentre;
  double nominalRadius = 0.0, measuredRadius = 0.0;
  double centreDistance = 0.0;
  double radiusDifference = 0.0;  // measured minus nominal
};

// Points j, j + g and (j + 2g) mod n for j below (n + 2) / 3, g = (n + 1) / 3; a list whose triples all fail
// fits the centre (0, 0, 0) and radius 0. False, computing nothing, unless both lists hold the same n >= 3.
bool FitCircleTask(const std::vector<CVector3d>& nominal, const std::vector<CVector3d>& measured,
                   CCircleTaskFit& fit);
