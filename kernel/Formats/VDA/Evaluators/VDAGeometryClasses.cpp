/*
 * Makes the VDA entity classes and their evaluators known to the two factories, once per process.
 * Small templates supply a creating function for each class, and both registrations of a class use
 * its one type number, which ties the evaluator to the entity.
 */
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Formats/VDA/Evaluators/EvaVDABoundedSurface.h"
#include "Formats/VDA/Evaluators/EvaVDACircularArc.h"
#include "Formats/VDA/Evaluators/EvaVDAClosedCurveSetOnSurface.h"
#include "Formats/VDA/Evaluators/EvaVDACurve.h"
#include "Formats/VDA/Evaluators/EvaVDACurveOnSurface.h"
#include "Formats/VDA/Evaluators/EvaVDASurface.h"
#include "Formats/VDA/Entities/VDABoundedSurface.h"
#include "Formats/VDA/Entities/VDACircularArc.h"
#include "Formats/VDA/Entities/VDAClosedCurveSetOnSurface.h"
#include "Formats/VDA/Entities/VDACurve.h"
#include "Formats/VDA/Entities/VDACurveOnSurface.h"
#include "Formats/VDA/Entities/VDAPoints.h"
#include "Formats/VDA/Entities/VDAStructure.h"
#include "Formats/VDA/Entities/VDASurface.h"

namespace {

template <class T>
void RegisterClass() {
  // The lambda ignores the number it receives, as T already fixes the class, and leaves the new
  // object to whoever called it.
  RegisterEntityClass(T::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new T(); });
}

template <class T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  // A constructor's address cannot be taken, so this wrapper serves as the function to register.
  // What the constructor throws on bad input passes through, and the memory is released.
  return new T(args);
}

}  // namespace

void RegisterVDAGeometryClasses() {
  static std::once_flag once;
  // Simultaneous callers wait until the registration has finished. If it throws, the flag stays
  // unset and the next call tries again.
  std::call_once(once, [] {
    RegisterIGESGeometryClasses();  // TMAT statements become the IGES transformation matrix (type 124)
    RegisterClass<VDACircularArc>();
    RegisterClass<VDAPointSequence>();
    RegisterClass<VDAPointVectorSequence>();
    RegisterClass<VDACurve>();
    RegisterClass<VDASurface>();
    RegisterClass<VDAPoint>();
    RegisterClass<VDATMatrix>();
    RegisterClass<VDAClosedCurveSetOnSurface>();
    RegisterClass<VDACurveOnSurface>();
    RegisterClass<VDABoundedSurface>();
    RegisterClass<VDATList>();
    RegisterClass<VDAGroup>();
    RegisterClass<VDATopSurface>();

    using namespace GeometryEvaluatorInputs;
    // Only six of the thirteen classes above get an evaluator here; points, point sequences,
    // lists, groups, matrices and top surfaces get none.
    RegisterGeometryEvaluator(VDACircularArc::kTypeNumber, Common, Make<EvaVDACircularArc>);
    RegisterGeometryEvaluator(VDACurve::kTypeNumber, Common, Make<EvaVDACurve>);
    RegisterGeometryEvaluator(VDASurface::kTypeNumber, Parent, Make<EvaVDASurface>);
    RegisterGeometryEvaluator(VDACurveOnSurface::kTypeNumber, SurfaceRepresentationParent, Make<EvaVDACurveOnSurface>);
    RegisterGeometryEvaluator(VDAClosedCurveSetOnSurface::kTypeNumber, SurfaceRepresentationParent,
                              Make<EvaVDAClosedCurveSetOnSurface>);
    RegisterGeometryEvaluator(VDABoundedSurface::kTypeNumber, Representation, Make<EvaVDABoundedSurface>);
  });
}
