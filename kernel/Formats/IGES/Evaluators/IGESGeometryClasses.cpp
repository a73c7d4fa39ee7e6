#include "IGESGeometry/IGESGeometryClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "IGES/IGESSendingSystem.h"
#include "IGESGeometry/IGESBRepTopology.h"
#include "IGESGeometry/IGESBoundary.h"
#include "IGESGeometry/IGESBoundedSurface.h"
#include "IGESGeometry/IGESCircularArc.h"
#include "IGESGeometry/IGESColorDefinition.h"
#include "IGESGeometry/IGESCompositeCurve.h"
#include "IGESGeometry/IGESConicArc.h"
#include "IGESGeometry/IGESCopiousData.h"
#include "IGESGeometry/IGESCurveEvaluators.h"
#include "IGESGeometry/IGESCurveonaParametricSurface.h"
#include "IGESGeometry/IGESDirection.h"
#include "IGESGeometry/IGESLine.h"
#include "IGESGeometry/IGESManifoldSolidBRepObject.h"
#include "IGESGeometry/IGESNull.h"
#include "IGESGeometry/IGESOffsetCurve.h"
#include "IGESGeometry/IGESParametricSplineCurve.h"
#include "IGESGeometry/IGESElementarySurfaces.h"
#include "IGESGeometry/IGESPlane.h"
#include "IGESGeometry/IGESSplineOffsetSurfaces.h"
#include "IGESGeometry/IGESSweptSurfaces.h"
#include "IGESGeometry/IGESPoint.h"
#include "IGESGeometry/IGESRationalBSplineCurve.h"
#include "IGESGeometry/IGESRationalBSplineSurface.h"
#include "IGESGeometry/IGESSubfigures.h"
#include "IGESGeometry/IGESSurfaceEvaluators.h"
#include "IGESGeometry/IGESTransformationMatrix.h"
#include "IGESGeometry/IGESTrimmedParametricSurface.h"

namespace {

CEntityBase* MakeNull(std::int32_t typeNumber) { return new IGESNull(typeNumber); }

template <typename T>
CEntityBase* Make(std::int32_t) {
  return new T();
}

}  // namespace

void RegisterIGESGeometryClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlaceholderClass(MakeNull);
    RegisterEntityClass(0, MakeNull);
    RegisterEntityClass(100, Make<IGESCircularArc>);
    RegisterEntityClass(102, Make<IGESCompositeCurve>);
    RegisterEntityClass(104, Make<IGESConicArc>);
    RegisterEntityClass(106, Make<IGESCopiousData>);
    RegisterEntityClass(108, Make<IGESPlane>);
    RegisterEntityClass(110, Make<IGESLine>);
    RegisterEntityClass(112, Make<IGESParametricSplineCurve>);
    RegisterEntityClass(114, Make<IGESParametricSplineSurface>);
    RegisterEntityClass(116, Make<IGESPoint>);
    RegisterEntityClass(123, Make<IGESDirection>);
    RegisterEntityClass(118, Make<IGESRuledSurface>);
    RegisterEntityClass(120, Make<IGESSurfaceofRevolution>);
    RegisterEntityClass(122, Make<IGESTabulatedCylinder>);
    RegisterEntityClass(124, Make<IGESTransformationMatrix>);
    RegisterEntityClass(126, Make<IGESRationalBSplineCurve>);
    RegisterEntityClass(128, Make<IGESRationalBSplineSurface>);
    RegisterEntityClass(130, Make<IGESOffsetCurve>);
    RegisterEntityClass(140, Make<IGESOffsetSurface>);
    RegisterEntityClass(141, Make<IGESBoundary>);
    RegisterEntityClass(142, Make<IGESCurveonaParametricSurface>);
    RegisterEntityClass(143, Make<IGESBoundedSurface>);
    RegisterEntityClass(144, Make<IGESTrimmedParametricSurface>);
    RegisterEntityClass(158, Make<IGESSphere>);
    RegisterEntityClass(186, Make<IGESManifoldSolidBRepObject>);
    RegisterEntityClass(190, Make<IGESPlaneSurface>);
    RegisterEntityClass(192, Make<IGESRightCircularCylindricalSurface>);
    RegisterEntityClass(194, Make<IGESRightCircularConicalSurface>);
    RegisterEntityClass(196, Make<IGESSphericalSurface>);
    RegisterEntityClass(198, Make<IGESToroidalSurface>);
    RegisterEntityClass(308, Make<IGESSubfigureDefinition>);
    RegisterEntityClass(314, Make<IGESColorDefinition>);
    RegisterEntityClass(408, Make<IGESSingularSubfigureInstance>);
    RegisterEntityClass(502, Make<IGESVertexList>);
    RegisterEntityClass(504, Make<IGESEdgeList>);
    RegisterEntityClass(508, Make<IGESLoop>);
    RegisterEntityClass(510, Make<IGESFace>);
    RegisterEntityClass(514, Make<IGESShell>);
    RegisterIGESCurveEvaluators();
    RegisterIGESSurfaceEvaluators();
    InstallIGESPolynomialFlagTest();
  });
}
