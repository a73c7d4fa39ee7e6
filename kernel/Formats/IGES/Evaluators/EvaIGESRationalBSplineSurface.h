#pragma once
// Evaluates a rational B-spline surface (IGES type 128) by handing its data to the kernel's B-spline
// surface through its setters.

#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaIGESRationalBSplineSurface : public EvaRationalBSplineSurface {
public:
  explicit EvaIGESRationalBSplineSurface(const CGeometryEvaluatorArgs& args);
};
