/*
 * Tells the geometry evaluator factory which evaluator to construct for each IGES surface number,
 * and which kind of input that evaluator works from. The work is one table of registrations, run
 * from RegisterIGESGeometryClasses.
 */
#include "Formats/IGES/Evaluators/IGESSurfaceEvaluators.h"

#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/Evaluators/EvaIGESCurveonaParametricSurface.h"
#include "Formats/IGES/Evaluators/EvaIGESElementarySurfaces.h"
#include "Formats/IGES/Evaluators/EvaIGESPlane.h"
#include "Formats/IGES/Evaluators/EvaIGESRationalBSplineSurface.h"
#include "Formats/IGES/Evaluators/EvaIGESSplineOffsetSurfaces.h"
#include "Formats/IGES/Evaluators/EvaIGESSweptSurfaces.h"
#include "Formats/IGES/Evaluators/EvaIGESTrimmedSurfaces.h"

namespace {

// Gives every evaluator class the same function signature; the arguments go unchanged to its
// constructor, and the caller receives a raw owning pointer.
template <typename T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  return new T(args);
}

}  // namespace

void RegisterIGESSurfaceEvaluators() {
  using namespace GeometryEvaluatorInputs;
  RegisterGeometryEvaluator(108, Parent, Make<EvaIGESPlane>);
  RegisterGeometryEvaluator(114, Parent, Make<EvaIGESParametricSplineSurface>);
  RegisterGeometryEvaluator(118, Parent, Make<EvaIGESRuledSurface>);
  RegisterGeometryEvaluator(120, Parent, Make<EvaIGESSurfaceofRevolution>);
  RegisterGeometryEvaluator(122, Parent, Make<EvaIGESTabulatedCylinder>);
  RegisterGeometryEvaluator(128, Parent, Make<EvaIGESRationalBSplineSurface>);
  RegisterGeometryEvaluator(140, Parent, Make<EvaIGESOffsetSurface>);
  // Types 141 and 142 share one evaluator class, so a change to it affects both boundaries and
  // curves on surfaces.
  RegisterGeometryEvaluator(141, SurfaceRepresentationParent, Make<EvaIGESCurveonaParametricSurface>);
  RegisterGeometryEvaluator(142, SurfaceRepresentationParent, Make<EvaIGESCurveonaParametricSurface>);
  // The bounded and trimmed surfaces, 143 and 144, are registered with Representation alone,
  // unlike the plain surfaces around them, which use Parent.
  RegisterGeometryEvaluator(143, Representation, Make<EvaIGESBoundedSurface>);
  RegisterGeometryEvaluator(144, Representation, Make<EvaIGESTrimmedParametricSurface>);
  RegisterGeometryEvaluator(158, Parent, Make<EvaIGESSphere>);
  RegisterGeometryEvaluator(190, Parent, Make<EvaIGESPlaneSurface>);
  RegisterGeometryEvaluator(192, Parent, Make<EvaIGESRightCircularCylindricalSurface>);
  RegisterGeometryEvaluator(194, Parent, Make<EvaIGESRightCircularConicalSurface>);
  RegisterGeometryEvaluator(196, Parent, Make<EvaIGESSphericalSurface>);
  RegisterGeometryEvaluator(198, Parent, Make<EvaIGESToroidalSurface>);
}
