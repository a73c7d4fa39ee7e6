/*
 * Ties each toolkit type number to a function that builds its evaluator, so the geometry evaluator
 * factory can go from a stored entity to something that computes points and derivatives. The
 * entity classes are installed first, then the curves, boundary curves and surfaces are entered in
 * turn. One entry point runs this a single time per process; the other repeats it on demand, and
 * the first is only a guard around the second.
 */
#include "Formats/GAXO/GAXOGeometryClasses.h"

#include <mutex>

#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Entities/GAXOEntityClasses.h"
#include "Formats/GAXO/Evaluators/EvaGAXOBSplines.h"
#include "Formats/GAXO/Evaluators/EvaGAXOCompositeCurves.h"
#include "Formats/GAXO/Evaluators/EvaGAXOCurveBoundedSurface.h"
#include "Formats/GAXO/Evaluators/EvaGAXOCurves.h"
#include "Formats/GAXO/Evaluators/EvaGAXOSurfaces.h"

namespace {

// Instantiating this for each evaluator class gives functions of one common signature, which is
// what lets them be passed as table entries. A constructor that refuses its entity throws through
// here, so the result is never null or half built.
template <class T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  return new T(args);
}

}  // namespace

// A direct call doesn't mark the once flag, so a later first call of RegisterGAXOGeometryClasses
// runs all of this again. Direct calls aren't serialised by that flag either.
void InstallGAXOGeometryClasses() {
  InstallGAXOEntityClasses();
  using namespace GeometryEvaluatorInputs;
  RegisterGeometryEvaluator(CGAXOCircle::kTypeNumber, Common, Make<EvaGAXOCircle>);
  RegisterGeometryEvaluator(CGAXOEllipse::kTypeNumber, Common, Make<EvaGAXOEllipse>);
  RegisterGeometryEvaluator(CGAXOHyperbola::kTypeNumber, Common, Make<EvaGAXOHyperbola>);
  RegisterGeometryEvaluator(CGAXOParabola::kTypeNumber, Common, Make<EvaGAXOParabola>);
  RegisterGeometryEvaluator(CGAXOLine::kTypeNumber, Common, Make<EvaGAXOLine>);
  RegisterGeometryEvaluator(CGAXOPolyline::kTypeNumber, Common, Make<EvaGAXOPolyline>);
  RegisterGeometryEvaluator(CGAXOBezierCurve::kTypeNumber, Common, Make<EvaGAXOBezierCurve>);
  RegisterGeometryEvaluator(CGAXOQuasiUniformCurve::kTypeNumber, Common, Make<EvaGAXOQuasiUniformCurve>);
  RegisterGeometryEvaluator(CGAXOBSplineCurveWithKnots::kTypeNumber, Common, Make<EvaGAXOBSplineCurveWithKnots>);
  RegisterGeometryEvaluator(CGAXORationalBSplineCurveWithKnots::kTypeNumber, Common,
                            Make<EvaGAXORationalBSplineCurveWithKnots>);
  RegisterGeometryEvaluator(CGAXOTrimmedCurve::kTypeNumber, Common, Make<EvaGAXOTrimmedCurve>);
  RegisterGeometryEvaluator(CGAXOCompositeCurveSegment::kTypeNumber, Common, Make<EvaGAXOCompositeCurveSegment>);
  RegisterGeometryEvaluator(CGAXOCompositeCurve::kTypeNumber, Common, Make<EvaGAXOCompositeCurve>);
  RegisterGeometryEvaluator(CGAXOBoundaryCurve::kTypeNumber, SurfaceRepresentationParent,
                            Make<EvaGAXOBoundaryCurve>);
  RegisterGeometryEvaluator(CGAXOOuterBoundaryCurve::kTypeNumber, SurfaceRepresentationParent,
                            Make<EvaGAXOOuterBoundaryCurve>);
  // Surfaces ask for the parent because the range can depend on it: a surface of revolution takes
  // its angles from the face it was reached from.
  RegisterGeometryEvaluator(CGAXOPlane::kTypeNumber, Parent, Make<EvaGAXOPlane>);
  RegisterGeometryEvaluator(CGAXOSphericalSurface::kTypeNumber, Parent, Make<EvaGAXOSphericalSurface>);
  RegisterGeometryEvaluator(CGAXOSurfaceOfRevolution::kTypeNumber, Parent, Make<EvaGAXOSurfaceOfRevolution>);
  RegisterGeometryEvaluator(CGAXOOffsetSurface::kTypeNumber, Parent, Make<EvaGAXOOffsetSurface>);
  RegisterGeometryEvaluator(CGAXOUniformSurface::kTypeNumber, Parent, Make<EvaGAXOUniformSurface>);
  RegisterGeometryEvaluator(CGAXOBSplineSurfaceWithKnots::kTypeNumber, Parent,
                            Make<EvaGAXOBSplineSurfaceWithKnots>);
  RegisterGeometryEvaluator(CGAXORationalBSplineSurfaceWithKnots::kTypeNumber, Parent,
                            Make<EvaGAXORationalBSplineSurfaceWithKnots>);
  RegisterGeometryEvaluator(CGAXORectangularTrimmedSurface::kTypeNumber, Parent,
                            Make<EvaGAXORectangularTrimmedSurface>);
  RegisterGeometryEvaluator(CGAXOParametricPatch::kTypeNumber, Parent, Make<EvaGAXOParametricPatch>);
  RegisterGeometryEvaluator(CGAXOParametricSurface::kTypeNumber, Parent, Make<EvaGAXOParametricSurface>);
  RegisterGeometryEvaluator(CGAXOCurveBoundedSurface::kTypeNumber, Representation,
                            Make<EvaGAXOCurveBoundedSurface>);
}

void RegisterGAXOGeometryClasses() {
  static std::once_flag once;
  // Threads arriving during the first run wait until it has finished, so none returns to
  // half-filled tables. If the run throws, the flag stays unset and the next call tries again.
  std::call_once(once, InstallGAXOGeometryClasses);
}
