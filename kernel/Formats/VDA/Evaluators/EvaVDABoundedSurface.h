#pragma once
// Evaluates a FACE as a trimmed surface: its surface, its first loop as the outer boundary and the other
// loops as holes, in statement order.

#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaVDABoundedSurface : public EvaTrimmedSurface {
public:
  explicit EvaVDABoundedSurface(const CGeometryEvaluatorArgs& args);
};
