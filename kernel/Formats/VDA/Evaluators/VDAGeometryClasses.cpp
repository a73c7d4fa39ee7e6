#include "VDAGeometry/VDAGeometryClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "IGESGeometry/IGESGeometryClasses.h"
#include "VDAGeometry/EvaVDABoundedSurface.h"
#include "VDAGeometry/EvaVDACircularArc.h"
#include "VDAGeometry/EvaVDAClosedCurveSetOnSurface.h"
#include "VDAGeometry/EvaVDACurve.h"
#include "VDAGeometry/EvaVDACurveOnSurface.h"
#include "VDAGeometry/EvaVDASurface.h"
#include "VDAGeometry/VDABoundedSurface.h"
#include "VDAGeometry/VDACircularArc.h"
#include "VDAGeometry/VDAClosedCurveSetOnSurface.h"
#include "VDAGeometry/VDACurve.h"
#include "VDAGeometry/VDACurveOnSurface.h"
#include "VDAGeometry/VDAPoints.h"
#include "VDAGeometry/VDAStructure.h"
#include "VDAGeometry/VDASurface.h"

namespace {

template <class T>
void RegisterClass() {
  RegisterEntityClass(T::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new T(); });
}

template <class T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  return new T(args);
}

}  // namespace

void RegisterVDAGeometryClasses() {
  static std::once_flag once;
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
    RegisterGeometryEvaluator(VDACircularArc::kTypeNumber, Common, Make<EvaVDACircularArc>);
    RegisterGeometryEvaluator(VDACurve::kTypeNumber, Common, Make<EvaVDACurve>);
    RegisterGeometryEvaluator(VDASurface::kTypeNumber, Parent, Make<EvaVDASurface>);
    RegisterGeometryEvaluator(VDACurveOnSurface::kTypeNumber, SurfaceRepresentationParent, Make<EvaVDACurveOnSurface>);
    RegisterGeometryEvaluator(VDAClosedCurveSetOnSurface::kTypeNumber, SurfaceRepresentationParent,
                              Make<EvaVDAClosedCurveSetOnSurface>);
    RegisterGeometryEvaluator(VDABoundedSurface::kTypeNumber, Representation, Make<EvaVDABoundedSurface>);
  });
}
