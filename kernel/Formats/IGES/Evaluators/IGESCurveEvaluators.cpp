/*
 * Ties IGES entity type numbers to the functions that build their curve evaluators.
 */
#include "Formats/IGES/Evaluators/IGESCurveEvaluators.h"

#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/Evaluators/EvaIGESCompositeCurve.h"
#include "Formats/IGES/Evaluators/EvaIGESCurve.h"

namespace {

// One template serves the whole table, so each T needs a constructor taking these six arguments in
// this order. The surface evaluators take the argument struct whole and do not fit it. The object
// comes from new and no hold on it is kept here.
template <typename T>
EvaBase* Make(const CGeometryEvaluatorArgs& a) {
  return new T(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent);
}

}  // namespace

void RegisterIGESCurveEvaluators() {
  RegisterGeometryEvaluator(100, GeometryEvaluatorInputs::Common, Make<EvaIGESCircularArc>);
  RegisterGeometryEvaluator(102, GeometryEvaluatorInputs::Common, Make<EvaIGESCompositeCurve>);
  RegisterGeometryEvaluator(104, GeometryEvaluatorInputs::Common, Make<EvaIGESConicArc>);
  RegisterGeometryEvaluator(106, GeometryEvaluatorInputs::Common, Make<EvaIGESCopiousData>);
  RegisterGeometryEvaluator(110, GeometryEvaluatorInputs::Common, Make<EvaIGESLine>);
  RegisterGeometryEvaluator(112, GeometryEvaluatorInputs::Common, Make<EvaIGESParametricSplineCurve>);
  RegisterGeometryEvaluator(116, GeometryEvaluatorInputs::Common, Make<EvaIGESPoint>);
  RegisterGeometryEvaluator(126, GeometryEvaluatorInputs::Common, Make<EvaIGESRationalBSplineCurve>);
}
