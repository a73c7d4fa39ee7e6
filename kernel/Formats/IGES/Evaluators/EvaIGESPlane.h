#pragma once
// Evaluates a plane (IGES type 108): u and v are lengths along two axes in it, its ranges fitted to the
// curves that lie on it.

#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaIGESPlane : public EvaPlaneCommon {
public:
  explicit EvaIGESPlane(const CGeometryEvaluatorArgs& args);
};
