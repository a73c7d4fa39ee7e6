/*
 * Fills the entity factory with one maker function per IGES type number, so that a number read
 * from a directory entry becomes an object of the matching class. Makers come in two kinds: one
 * hands the number on to a null entity, the other ignores it and default-constructs a fixed class.
 * The single registration function runs its body once, and in that same run also registers the
 * curve and surface evaluators and installs the polynomial flag test.
 */
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Formats/IGES/IGESSendingSystem.h"
#include "Formats/IGES/Entities/Solids/IGESBRepTopology.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundary.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Curves/IGESCircularArc.h"
#include "Formats/IGES/Entities/Structure/IGESColorDefinition.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Curves/IGESConicArc.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Evaluators/IGESCurveEvaluators.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Structure/IGESDirection.h"
#include "Formats/IGES/Entities/Curves/IGESLine.h"
#include "Formats/IGES/Entities/Solids/IGESManifoldSolidBRepObject.h"
#include "Formats/IGES/Entities/Structure/IGESNull.h"
#include "Formats/IGES/Entities/Curves/IGESOffsetCurve.h"
#include "Formats/IGES/Entities/Curves/IGESParametricSplineCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESElementarySurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"
#include "Formats/IGES/Entities/Surfaces/IGESSplineOffsetSurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESSweptSurfaces.h"
#include "Formats/IGES/Entities/Curves/IGESPoint.h"
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESRationalBSplineSurface.h"
#include "Formats/IGES/Entities/Structure/IGESSubfigures.h"
#include "Formats/IGES/Evaluators/IGESSurfaceEvaluators.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"

namespace {

// Hands the requested number to the object, so this one class can stand for many type numbers and
// still know which one it was made for.
CEntityBase* MakeNull(std::int32_t typeNumber) { return new IGESNull(typeNumber); }

// Takes a number only to match the signature the factory expects; the class already implies it.
template <typename T>
CEntityBase* Make(std::int32_t) {
  // A raw owning pointer is returned: whoever calls the maker takes over the object.
  return new T();
}

}  // namespace

void RegisterIGESGeometryClasses() {
  // Threads that arrive during the first run wait until it has ended. If the body throws, the flag
  // stays unset and the next call starts the list again from its top.
  static std::once_flag once;
  std::call_once(once, [] {
    // The placeholder takes numbers that have no line below.
    RegisterPlaceholderClass(MakeNull);
    RegisterEntityClass(0, MakeNull);
    // The nonzero numbers from here on are the same set as kClassTypes in IGESEntityTypes.cpp, and
    // the two must change together. A number added only here is still mapped to 0 by MapIGESType
    // and loads as a null entity; one added only there is counted as a class but made by the
    // placeholder.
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
