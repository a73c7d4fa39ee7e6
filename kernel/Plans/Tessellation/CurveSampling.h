#pragma once
// Samples of a curve within a chord tolerance, as the tessellation plans take trim loops: the break
// parameters refined until every chord keeps to the tolerance, a long chord beside a short one softened by a
// point half a tolerance from their junction; for a curve on a surface also its (u, v) and whether it only
// runs round the parameter box.

#include <vector>

#include "Geometry/Coordinates.h"

class EvaCurve;
class EvaPCurve;

struct CurveSample {
  double t = 0.0;
  CVector3f point;
  bool isBreak = false;
};

// Empty when the candidates reach 100,000 parameters.
std::vector<CurveSample> SampleCurveByChordTolerance(EvaCurve& curve, double tolerance);

// Fills uv with the clamped (u, v) of every sample; true when every segment (the closing one too) runs along
// one side of the surface's break box and the loop turns once round it (zeroTurning false) or not at all
// (zeroTurning true).
bool TestParameterBoxEdges(EvaPCurve& curve, const std::vector<CurveSample>& samples, bool& zeroTurning,
                           std::vector<CVector2d>& uv);
