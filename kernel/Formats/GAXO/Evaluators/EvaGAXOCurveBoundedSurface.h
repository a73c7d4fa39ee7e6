#pragma once
// The evaluator of a toolkit face: its basis surface with the first boundary as the outer one and every
// further boundary as an inner one, whatever the boundaries' classes. The boundaries share the basis
// surface's evaluator.

#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaGAXOCurveBoundedSurface : public EvaTrimmedSurface {
public:
  // A face without boundaries is bad input.
  explicit EvaGAXOCurveBoundedSurface(const CGeometryEvaluatorArgs& args);
};
