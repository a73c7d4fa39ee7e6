/*
 * Fills the evaluator factory's table: each IGES type number is entered with the kind of input its
 * evaluator takes and a function that makes it. Types 141 and 142 share one evaluator class, while
 * 143 and 144 have one each.
 */
#include "IGESGeometry/IGESSurfaceEvaluators.h"

#include "Evaluator/GeometryEvaluatorFactory.h"
#include "IGESGeometry/EvaIGESCurveonaParametricSurface.h"
#include "IGESGeometry/EvaIGESPlane.h"
#include "IGESGeometry/EvaIGESRationalBSplineSurface.h"
#include "IGESGeometry/EvaIGESTrimmedSurfaces.h"

namespace {

// Gives each evaluator class a plain function to register; the result is a raw pointer from new.
template <typename T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  return new T(args);
}

}  // namespace

void RegisterIGESSurfaceEvaluators() {
  using namespace GeometryEvaluatorInputs;
  RegisterGeometryEvaluator(108, Parent, Make<EvaIGESPlane>);
  RegisterGeometryEvaluator(128, Parent, Make<EvaIGESRationalBSplineSurface>);
  RegisterGeometryEvaluator(141, SurfaceRepresentationParent, Make<EvaIGESCurveonaParametricSurface>);
  RegisterGeometryEvaluator(142, SurfaceRepresentationParent, Make<EvaIGESCurveonaParametricSurface>);
  RegisterGeometryEvaluator(143, Representation, Make<EvaIGESBoundedSurface>);
  RegisterGeometryEvaluator(144, Representation, Make<EvaIGESTrimmedParametricSurface>);
}
